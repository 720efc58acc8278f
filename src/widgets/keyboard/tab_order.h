#pragma once

#include <QObject>

class QWidget;

// Tab in the order of the screen. Qt chains the focus in the order widgets joined
// their window, so a page that adds its top bar after its body, or rebuilds one
// part of itself, sends Tab down to the new part and back up. This chains the
// focus in the order of the layouts instead: a layout's items from first to last,
// each widget before what it holds, then the children no layout places (a badge
// put over a picture) in the order they were made. The fields Qt builds from parts
// (spin and combo boxes, text and list views) stay whole; a dialog or popup keeps
// its own chain, and so do Qt's own file, print and message dialogs. Installed, it
// does so for the whole application just before each Tab or Shift+Tab moves the
// focus. One per application, alive as long as its parent.
class TabOrder : public QObject
{
    Q_OBJECT
public:
    explicit TabOrder(QObject *parent = nullptr);
    ~TabOrder() override;

    // Orders the focus chain inside `root` once.
    static void followLayout(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
