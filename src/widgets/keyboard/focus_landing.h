#pragma once

class QWidget;

// Where the keys land when what held them goes away or something new opens: never
// on nothing, on a window or on a frame around controls, but on a control the
// user can type into or press.
class FocusLanding
{
public:
    // Whether `widget` is a control the keys can work: a field, a button, a list,
    // a slider or a custom control that takes Tab; not a window, a scrolled frame
    // or a container that merely holds the focus.
    static bool isControl(const QWidget *widget);
    // The first control of `root` in Tab order that can take the focus now,
    // preferring a field to type into; none when `root` has no such control.
    static QWidget *firstControl(QWidget *root);
    // Whether the keys are lost (nothing focused, a window or a frame focused) or
    // lie inside `part`, which is about to go.
    static bool keysLostOrInside(const QWidget *part);
    // Gives the focus to `root`'s first control once the event loop turns (new
    // pages show their children then), unless `root` has gone or hidden by then,
    // another window took the keys, or `root` holds them on a field already (on
    // any control when it has no field).
    static void focusFirstControlSoon(QWidget *root);
};
