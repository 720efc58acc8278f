#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationStack;
class QFrame;
class QHBoxLayout;

// A list with a detail pane beside it when there is room (own width at or above
// `breakpoint`): the master in a `masterWidth` box, a 1 px divider and a detail
// pane with its own navigation stack. Narrower, the master stands alone and
// details open as full pages (an open detail with typed input goes on as one
// when the layout turns narrow). The master widget is never rebuilt, so it keeps
// its scroll position across layout switches.
class MasterDetail : public QWidget
{
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget *()>;

    MasterDetail(QWidget *master, PageBuilder placeholderBuilder, QWidget *parent = nullptr,
                 int breakpoint = 1000, int masterWidth = 400);
    ~MasterDetail() override;

    bool isWide() const { return _detail != nullptr; }
    // The detail pane's stack; none in the narrow form.
    NavigationStack *detailStack() const { return _detail; }
    QWidget *master() const { return _master; }

    // Live master-detail widgets in order of creation.
    static const std::vector<MasterDetail *> &live();

signals:
    // The layout switched between one and two panes.
    void layoutSwitched(bool wide);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);
    // Moves the pages open in the detail pane onto the stack around this widget when
    // the user has typed into one of them; false (nothing moved) otherwise.
    bool movePagesOut();

    QWidget *_master;
    PageBuilder _placeholderBuilder;
    int _breakpoint;
    int _masterWidth;
    QHBoxLayout *_row;
    QFrame *_divider;
    QPointer<NavigationStack> _detail;
};

// Shows `page` as the detail of the nearest master-detail around `from`: in the
// wide form it replaces whatever the pane showed above its placeholder; else it
// is pushed as a full page on the nearest navigation stack. The keys, when they
// were in `from`'s window, go to the page's first field (else its first control).
// Returns false (and deletes the page) when there is nowhere to show it.
bool openDetail(QWidget *from, QWidget *page);

// Closes one page of an open detail pane of a visible master-detail inside
// `stack`; false when there is none. The shell asks this first on "back".
bool popOpenDetail(NavigationStack *stack);

// Marks the placeholder page of a detail pane.
class PaneRoot
{
public:
    static bool isRoot(const QWidget *widget);
    static void mark(QWidget *page);
};

// The usual placeholder content of a detail pane: an icon over a short text.
class PaneHint : public QWidget
{
    Q_OBJECT
public:
    PaneHint(const QIcon &icon, const QString &text, QWidget *parent = nullptr);
};
