#pragma once

#include <QList>
#include <QRect>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// Where the focus sits inside a page that is about to be built again, to give it
// back to the same control of the new build: the control is known by its class,
// object name, "archerId" property and text, and by those of its named ancestors
// (the archer's card it is on), and among alike controls by its order. Anonymous
// containers in between do not count. It also keeps the page the control was on
// (the widget a page stack shows) and the control's place on it, for when no
// control like it comes back. The control itself gets the keys back even when it ends
// something (a "Remove last arrow" pressed again and again), as long as it is known as
// the same one; the places the memory chooses otherwise never end anything.
class FocusMemory
{
public:
    // The focus, when it lies inside `root`; else an empty memory.
    static FocusMemory take(QWidget *root);
    // Where `control` sits inside `root` (a control that has just lost the keys).
    static FocusMemory of(QWidget *control, QWidget *root);

    bool isEmpty() const { return _path.isEmpty(); }
    // Focuses the matching control inside `root`. When it is gone or disabled, the
    // first enabled control of its nearest named ancestor takes the focus instead,
    // so the keys stay on the same card; failing that, the control nearest to its
    // place on the same page, when that page still shows. Returns whether any
    // control took it. Controls inside `leaving` (a part on its way out) are passed over.
    bool restore(QWidget *root, const QWidget *leaving = nullptr) const;
    // The matching control inside `root` when it can take the keys now; else none.
    QWidget *sameControl(QWidget *root) const;
    // The matching control inside `root` that shows but is disabled (at work), if any.
    QWidget *atWork(QWidget *root) const;
    bool waitsEnabled(QWidget *root) const { return atWork(root) != nullptr; }
    // Whether the matching control inside `root` shows only once the loop turns (a
    // page built again this turn), with none that can take the focus now.
    bool awaitsShow(QWidget *root) const;

private:
    // The control nearest to the remembered place, on the page when it still shows
    // (on the part of it under `root`, when `root` lies inside it): one on the same
    // row first (the other step button of a header, not the page's Back above it).
    QWidget *nearestOnPage(QWidget *root, const QWidget *leaving) const;
    // Among `widgets` of `root`: those with the remembered path; those with the
    // remembered path without a named button's text.
    QList<QWidget *> alikeIn(const QList<QWidget *> &widgets, const QWidget *root) const;
    QList<QWidget *> namedAlikeIn(const QList<QWidget *> &widgets, const QWidget *root) const;
    // The control among `widgets` of `root` that is the remembered one, when it can
    // take the keys now.
    QWidget *twinIn(const QList<QWidget *> &widgets, const QWidget *root) const;
    // Whether `control`, one of the controls `alike` the remembered one (by its name
    // alone when `byName`), takes the keys back now.
    bool takesBack(const QWidget *control, const QList<QWidget *> &alike, bool byName = false) const;

    QStringList _path; // outermost named ancestor first, the control last
    QStringList _namedPath; // the same without a named button's text
    bool _byKeyboard = false;
    int _ordinal = 0; // among the controls with the same path, in the order of the page
    int _alikes = 0; // the controls with the same path, the control included
    int _namedAlikes = 0; // the same by `_namedPath`
    int _namedOrdinal = 0; // among the shown controls with `_namedPath`
    QPointer<QWidget> _page;
    QRect _place; // the control's place on `_page`
};
