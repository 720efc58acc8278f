#pragma once

#include <QObject>

// A process-wide change-notifying boolean: whether a full-screen page is on
// screen. The walkthrough keeps one (WalkthroughScreen::onScreen); overlays that
// must not cover it (celebrations) wait while it is set.
class OnScreenFlag : public QObject
{
    Q_OBJECT
public:
    bool value() const { return _shown; }
    void set(bool shown);

signals:
    void changed();

private:
    bool _shown = false;
};
