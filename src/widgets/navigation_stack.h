#pragma once

#include <QStackedWidget>

// A stack of full pages: the first page is the root, the last one is shown.
// Every section of the shell and every detail pane owns one.
class NavigationStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit NavigationStack(QWidget *root, QWidget *parent = nullptr);

    void push(QWidget *page);
    bool canPop() const { return count() > 1; }
    // Removes the top page (never the root); false when there was none.
    bool pop();
    void popToRoot();
    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }
    QWidget *root() const { return widget(0); }

    // The nearest stack that holds `widget` (not the widget itself when it is one).
    static NavigationStack *of(const QWidget *widget);

signals:
    void changed();

private:
    void removeTop();
};
