#pragma once

class QStackedWidget;
class QWidget;

// Where the keys go the moment the control holding them hides, is disabled or is
// about to be deleted, before Qt's own fallback throws them to the next control of
// the window's chain (the section rail beside the page, often): onto the same page,
// the control nearest to the one that went; and when the page itself went, onto the
// page shown next, at the control that opened the gone page when there is one.
// Never into a part the keys reach only by hand (the rail).
class FocusFallback
{
public:
    // For the focusNextPrevChild of a page stack: when Qt moves the keys on from a
    // control inside `stack` that no longer shows or works (not a Tab press), puts
    // them on the landing and returns true. `opener` is the control that opened the
    // page the keys were on, when that page went.
    static bool catchThrow(QStackedWidget *stack, QWidget *opener = nullptr);
    // Moves the keys out of `part`, which is about to be deleted, onto a control of
    // the page around it; true when they moved.
    static bool moveOutOf(QWidget *part);
    // The child of `stack` that holds `widget`, if any.
    static QWidget *pageIn(const QStackedWidget *stack, QWidget *widget);
    // Whether Qt is throwing the keys: the control holding them no longer shows or works.
    static bool isThrowing();
};
