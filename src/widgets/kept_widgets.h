#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;

// The widgets of a list's last build, each under a key, so that the next build makes
// only the widgets it has no key for and takes the others over as they are: their
// controls, and the keys one of them holds, stay where they were.
//
// A widget is kept either under a text that names everything it shows and does (it
// is made anew when that changes), or under what it stands for (a reminder, a
// session) together with a function that brings it up to date in place.
class KeptWidgets
{
public:
    // The widget of the last build under `key` (each one is taken once), or a new one
    // from `make`.
    QWidget *take(const QString &key, const std::function<QWidget *()> &make);
    // The same, and a widget taken over is brought up to date by `update`.
    QWidget *take(const QString &key, const std::function<QWidget *()> &make,
                  const std::function<void(QWidget *)> &update);
    // Whether `widget` was taken in the build going on.
    bool holds(const QWidget *widget) const;
    // Ends a build: retires the widgets of the last build that were not taken again.
    void sweep();
    // The next build makes every widget anew (the theme changed, say).
    void forget() { _reuse = false; }

private:
    QWidget *takeOver(const QString &key);

    QMultiHash<QString, QPointer<QWidget>> _previous;
    QMultiHash<QString, QPointer<QWidget>> _current;
    bool _reuse = true;
};

// Puts `widgets` into `layout` in this order from its item `first` on, moving only
// those not already in their place (the others keep their place and the keys), and
// shows them.
void placeInOrder(QBoxLayout *layout, int first, const QList<QWidget *> &widgets);

// Takes `widget` out of its window at once and deletes it once control returns to
// the event loop: it may be delivering the click that asked for the rebuild.
void retire(QWidget *widget);
