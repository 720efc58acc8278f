#pragma once
// Keyboard checks for whole screens: Tab once round a window, cards that open on a
// click but take no focus, and Tab stops that jump back up the screen.

#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace PolishKeys {

struct TabRound
{
    QList<QWidget *> stops; // in the order Tab reached them
    QStringList traps;      // where Tab stayed put or left the focus on nothing
};

// Presses Tab from the focus until it comes back round (at most `maxStops`).
inline TabRound tabRound(QWidget *window, int maxStops = 250)
{
    TabRound round;
    QWidget *start = QApplication::focusWidget();
    QWidget *previous = start;
    for (int i = 0; i < maxStops; ++i) {
        typeKey(window, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget *now = QApplication::focusWidget();
        if (!now) {
            round.traps << QStringLiteral("Tab left the focus on nothing after ")
                               + (previous ? DeskChecks::describe(previous) : QStringLiteral("nothing"));
            break;
        }
        if (now == previous) {
            round.traps << DeskChecks::describe(now) + QStringLiteral(" keeps Tab");
            break;
        }
        if (round.stops.contains(now))
            break; // round without passing its start
        round.stops << now;
        if (now == start)
            break;
        previous = now;
    }
    return round;
}

// The index of the first stop `wanted` accepts; -1 when Tab never reached one.
template <typename Pred>
int stopIndex(const QList<QWidget *> &stops, Pred wanted)
{
    for (int i = 0; i < stops.size(); ++i)
        if (wanted(stops[i]))
            return int(i);
    return -1;
}

// Shown widgets that look clickable (a pointing hand) while neither they nor the
// control holding them take the focus by Tab: cards and rows the keys cannot open.
inline QStringList keylessTapTargets(QWidget *root)
{
    QStringList found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || !w->testAttribute(Qt::WA_SetCursor)
            || w->cursor().shape() != Qt::PointingHandCursor)
            continue;
        bool keyed = false;
        for (QWidget *p = w; p && !keyed && !qobject_cast<QAbstractScrollArea *>(p) && !p->isWindow();
             p = p->parentWidget())
            keyed = (p->focusPolicy() & Qt::TabFocus) || p->focusProxy();
        if (!keyed)
            found << DeskChecks::describe(w);
    }
    return found;
}

// Pairs of stops where Tab goes back up within the same column: the next stop lies
// wholly above the one before and overlaps it sideways (a list before what it holds
// does not count). Tab wraps up once per round.
inline QStringList stopsGoingUp(const QList<QWidget *> &stops)
{
    QStringList found;
    for (int i = 1; i < stops.size(); ++i) {
        const QRect a(stops[i - 1]->mapToGlobal(QPoint(0, 0)), stops[i - 1]->size());
        const QRect b(stops[i]->mapToGlobal(QPoint(0, 0)), stops[i]->size());
        const bool sameColumn = b.left() < a.right() && a.left() < b.right();
        if (stops[i - 1]->isAncestorOf(stops[i]))
            continue; // a scrolled list, then what it holds
        if (sameColumn && b.bottom() < a.top())
            found << DeskChecks::describe(stops[i - 1]) + QStringLiteral(" -> ") + DeskChecks::describe(stops[i]);
    }
    return found;
}

} // namespace PolishKeys
