#pragma once

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QLayout;
class QMenu;

// The bar at the top of the results pages: Back (always, and it closes the page
// when its stack can go back), a title and action buttons on the right.
class ResultsAppBar : public QWidget
{
    Q_OBJECT
public:
    explicit ResultsAppBar(const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;
    // An icon-less text action with a tooltip; returns the button.
    QToolButton *addAction(const QString &text, const QString &tooltip, std::function<void()> run);
    // A menu action; the items are added by the caller.
    QMenu *addMenu(const QString &text, const QString &tooltip);

private:
    QLabel *_title;
};

// A card frame in the theme's card style, with a vertical layout.
QFrame *makeResultsCard(QWidget *parent = nullptr);
// Small muted text.
QLabel *makeMutedLabel(const QString &text, QWidget *parent = nullptr);

// A row of checkable buttons of which exactly one is checked.
class ChoiceRow : public QWidget
{
    Q_OBJECT
public:
    ChoiceRow(const QStringList &labels, int checked, const QString &variant, QWidget *parent = nullptr);
    int current() const { return _current; }
    void setCurrent(int index);
    QPushButton *button(int index) const { return _buttons.value(index); }

signals:
    void chosen(int index);

private:
    QList<QPushButton *> _buttons;
    int _current = 0;
};

// Pushes `page` on the navigation stack holding `from`, or shows it as a window.
void pushResultsPage(QWidget *from, QWidget *page);
// Empties a layout for a rebuild: its widgets, also those of nested layouts, leave
// at once and are deleted later.
void clearResultsLayout(QLayout *layout);
// Closes the page holding `widget` when its stack can go back.
void closeResultsPage(QWidget *widget);
