#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Where the focus sits inside a page that is about to be built again, to give it
// back to the same control of the new build: the control is known by its class,
// object name, "archerId" property and text, and by those of its named ancestors
// (the archer's card it is on), and among alike controls by its order. Anonymous
// containers in between do not count.
class FocusMemory
{
public:
    // The focus, when it lies inside `root`; else an empty memory.
    static FocusMemory take(QWidget *root);

    bool isEmpty() const { return _path.isEmpty(); }
    // Focuses the matching control inside `root`. When it is gone or disabled, the
    // first enabled control of its nearest named ancestor takes the focus instead,
    // so the keys stay on the same card. Returns whether any control took it.
    bool restore(QWidget *root) const;
    // Whether the matching control inside `root` shows only once the loop turns (a
    // page built again this turn), with none that can take the focus now.
    bool awaitsShow(QWidget *root) const;

private:
    QStringList _path; // outermost named ancestor first, the control last
    bool _byKeyboard = false;
    int _ordinal = 0; // among the controls with the same path, in the order of the page
};
