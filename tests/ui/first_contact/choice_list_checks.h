#pragma once
// Whether the choice lists of option pickers are at rest once their sheet shows: a
// list settles in one layout pass, so another pass moves none of its rows and
// neither shows nor hides its scroll bar.

#include "ui/desk/desk_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>

// The choice list `widget` belongs to (the scroll area of an option picker's rows), or none.
inline QScrollArea *choiceListOf(QObject *widget)
{
    for (QObject *up = widget; up; up = up->parent())
        if (auto *area = qobject_cast<QScrollArea *>(up))
            return area->widget()
                           && area->widget()->findChild<QAbstractButton *>(QStringLiteral("optionRow"),
                                                                           Qt::FindDirectChildrenOnly)
                       ? area
                       : nullptr;
    return nullptr;
}

// Every showing or hiding of a choice list's vertical scroll bar, counted while this lives.
class ScrollBarFlips final : public QObject
{
public:
    ScrollBarFlips() { qApp->installEventFilter(this); }
    ~ScrollBarFlips() override { qApp->removeEventFilter(this); }
    ScrollBarFlips(const ScrollBarFlips &) = delete;
    ScrollBarFlips &operator=(const ScrollBarFlips &) = delete;

    int count() const { return _count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *bar = qobject_cast<QScrollBar *>(watched);
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && bar
            && bar->orientation() == Qt::Vertical && choiceListOf(watched))
            ++_count;
        return false;
    }

private:
    int _count = 0;
};

// The choice lists of `sheet` that a further layout pass changes: a row that moves or
// resizes, or a scroll bar that comes or goes.
inline QStringList unsettledChoiceLists(QWidget *sheet)
{
    QStringList problems;
    for (QScrollArea *area : sheet->findChildren<QScrollArea *>()) {
        QWidget *items = area->widget();
        const QList<QAbstractButton *> rows =
            items ? items->findChildren<QAbstractButton *>(QStringLiteral("optionRow"), Qt::FindDirectChildrenOnly)
                  : QList<QAbstractButton *>();
        if (rows.isEmpty() || !items->layout())
            continue;
        const auto look = [&] {
            QList<QRect> places;
            for (const QAbstractButton *row : rows)
                places << row->geometry();
            return std::make_pair(places, area->verticalScrollBar()->isVisible());
        };
        const auto before = look();
        items->layout()->invalidate();
        items->updateGeometry();
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        const auto after = look();
        if (after.second != before.second)
            problems << QStringLiteral("the scroll bar of a choice list %1 on a further layout pass")
                            .arg(after.second ? QStringLiteral("shows") : QStringLiteral("hides"));
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (after.first[i] != before.first[i])
                problems << DeskChecks::describe(rows[i])
                                + QStringLiteral(" moves from %1,%2 %3x%4 to %5,%6 %7x%8 on a further layout pass")
                                      .arg(before.first[i].x())
                                      .arg(before.first[i].y())
                                      .arg(before.first[i].width())
                                      .arg(before.first[i].height())
                                      .arg(after.first[i].x())
                                      .arg(after.first[i].y())
                                      .arg(after.first[i].width())
                                      .arg(after.first[i].height());
    }
    return problems;
}
