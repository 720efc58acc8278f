#pragma once

#include <QObject>

// Whether the first-run walkthrough is on screen. The walkthrough page sets it while
// it shows; overlays that must not cover it (celebrations) wait while it is set.
class WalkthroughScreen : public QObject
{
    Q_OBJECT
public:
    static WalkthroughScreen &onScreen();

    bool value() const { return _shown; }
    void set(bool shown);

signals:
    void changed();

private:
    bool _shown = false;
};
