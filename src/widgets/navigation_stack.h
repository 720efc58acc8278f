#pragma once

#include <QPointer>
#include <QStackedWidget>

#include <map>
#include <memory>

class FocusMemory;

// A page that has its say when the user asks to leave it (a back button, Cancel,
// Escape, the platform's back action). It closes itself, e.g. with
// closeCurrentPage, once it agrees; until then it stays.
class BackGuard
{
public:
    virtual ~BackGuard() = default;
    virtual void backRequested() = 0;
};

// A stack of full pages: the first page is the root, the last one is shown.
// Every section of the shell and every detail pane owns one. A page closed while
// it held the keys gives them back to what opened it (the control that had them
// when it was pushed, or the one built again in its place), else to the first
// control of the page shown again, as it closes: they never pass through the
// controls beside the stack. A control of the shown page that hides or is
// disabled while it holds the keys hands them to the control nearest to it.
class NavigationStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit NavigationStack(QWidget *root, QWidget *parent = nullptr);

    void push(QWidget *page);
    bool canPop() const { return count() > 1; }
    // Removes the top page (never the root); false when there was none.
    bool pop();
    // The user asks to leave the top page: a page that is a BackGuard decides,
    // any other is popped. False when there is no page above the root.
    bool requestPop();
    void popToRoot();
    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }
    QWidget *root() const { return widget(0); }

    // The nearest stack that holds `widget` (not the widget itself when it is one).
    static NavigationStack *of(const QWidget *widget);
    // The outermost stack that holds `widget` (the root stack of the window).
    static NavigationStack *outermostOf(const QWidget *widget);

signals:
    void changed();

protected:
    // Qt moves the keys on from a control that hides or is disabled by this call,
    // bubbling up from the control: they stay on the page (see FocusFallback).
    bool focusNextPrevChild(bool next) override;

private:
    // Where the keys were when a page was pushed.
    struct OpenedFrom
    {
        QPointer<QWidget> opener;
        std::shared_ptr<const FocusMemory> memory;
    };

    void removeTop();
    void handKeysBack(const OpenedFrom &from);
    // The control that opened `page`, while it lives.
    QWidget *openerOf(const QWidget *page) const;

    std::map<const QWidget *, OpenedFrom> _openedFrom;
};
