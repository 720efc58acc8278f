#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The widgets of a list's last build, each under a text that names everything it
// shows and does, so that the next build makes only the widgets whose text changed
// and takes the others over as they are.
class KeptWidgets
{
public:
    // The widget of the last build with this text (each one is taken once), or a new
    // one from `make`.
    QWidget *take(const QString &text, const std::function<QWidget *()> &make);
    // Ends a build: deletes the widgets of the last build that were not taken again.
    // Their list must no longer hold them.
    void sweep();
    // The next build makes every widget anew (the theme changed, say).
    void forget() { _reuse = false; }

private:
    QMultiHash<QString, QPointer<QWidget>> _previous;
    QMultiHash<QString, QPointer<QWidget>> _current;
    bool _reuse = true;
};
