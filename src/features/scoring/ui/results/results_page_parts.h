#pragma once

#include "widgets/brand_app_bar.h"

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

// The small drawings before a results page's title.
enum class ResultsGlyph { flag, leaderboard, match };

// The app bar of a results page: the glyph before the title, Back even at the root
// of its stack, and the page's actions at the right.
BrandAppBar *makeResultsBar(const QString &title, ResultsGlyph glyph, const QList<QWidget *> &actions = {},
                            QWidget *parent = nullptr);
// A text action of the bar with a tooltip (also its accessible name).
QToolButton *makeBarAction(const QString &text, const QString &tooltip, std::function<void()> run);
// A menu button of the bar; the caller adds the items to `menu`.
QToolButton *makeBarMenu(const QString &text, const QString &tooltip, QMenu **menu);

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
