#pragma once

#include <functional>

class QObject;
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
    // Marks `part` (the section rail) as a place the keys reach only by the user's own
    // hand: no landing, first control or nearest control is ever chosen inside it.
    static void reachOnlyByHand(QWidget *part);
    static bool isReachedOnlyByHand(const QWidget *widget);
    // Whether the keys can land on `widget`: a control that shows and works, outside
    // the parts reached only by hand, that ends nothing (DestructiveControls). Every
    // landing below passes over the others: only the user's own move puts the keys there.
    static bool canLandOn(const QWidget *widget);
    // The page `widget` is on: the widget a page stack shows, else its window.
    static QWidget *pageOf(QWidget *widget);
    // The first control of `root` in Tab order that the keys can land on now,
    // preferring a field to type into; none when `root` has no such control.
    static QWidget *firstControl(QWidget *root);
    // Whether the keys are lost (nothing focused, a window or a frame focused) or
    // lie inside `part`, which is about to go.
    static bool keysLostOrInside(const QWidget *part);
    // As keysLostOrInside; and, while a dialog over `part`'s window has the keys,
    // whether that window last held them inside `part` (the button that opened a
    // sheet, with the page rebuilt by what the sheet saved).
    static bool keysLostOrInsideUnderDialog(const QWidget *part);
    // Runs `then` once the turn is over and no modal dialog is open: after the turn
    // when none is, else once the open one has closed and handed the keys back to
    // the window under it. Dropped with `context`.
    static void whenNoDialogOpen(QObject *context, std::function<void()> then);
    // Gives the focus to `root`'s first control once the event loop turns (new
    // pages show their children then), unless `root` has gone or hidden by then,
    // another window took the keys, or `root` holds them on a field already (on
    // any control when it has no field).
    static void focusFirstControlSoon(QWidget *root);
};
