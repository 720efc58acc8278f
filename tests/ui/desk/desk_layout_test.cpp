// Page layouts at the smallest window: floating controls leave the page's own controls free.
#include "features/scoring/ui/round_list/round_rows.h"
#include "features/scoring/ui/round_list/score_screen.h"

#include "ui/scoring/score_fixture.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

using DeskLayout = ScoreFixture;

QRect onWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// At 900×700 the list scrolled to its end shows the last history row's delete
// button clear of the floating "+ New round" button, in one column and in two.
TEST_F(DeskLayout, TheNewRoundButtonLeavesTheLastRowsDeleteFree)
{
    for (int i = 0; i < 14; ++i) {
        const ShootRound done = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")}, 20);
        rounds->setArrow(done.archers[0].id, 0, 0, 9, false);
        rounds->finishRound(done.id);
    }
    for (const QSize size : {QSize(900, 700), QSize(700, 700)}) {
        ScoreList list(registry);
        list.resize(size);
        list.show();
        QApplication::processEvents();
        auto *sections = list.findChild<QScrollArea *>(QStringLiteral("scoreSections"));
        ASSERT_NE(sections, nullptr);
        QScrollBar *bar = sections->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the list scrolls at " << size.width();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        QToolButton *lastDelete = nullptr;
        for (HistoryRow *row : list.findChildren<HistoryRow *>())
            if (QToolButton *trash = row->findChild<QToolButton *>(QStringLiteral("trash"));
                trash && trash->isVisible() && (!lastDelete || onWindow(trash).bottom() > onWindow(lastDelete).bottom()))
                lastDelete = trash;
        ASSERT_NE(lastDelete, nullptr);
        auto *newRound = list.findChild<QPushButton *>(QStringLiteral("newRound"));
        ASSERT_NE(newRound, nullptr);
        EXPECT_FALSE(onWindow(lastDelete).intersects(onWindow(newRound)))
            << size.width() << ": delete at " << onWindow(lastDelete).y() << ", button at " << onWindow(newRound).y();
        if (size.width() == 900)
            writeScreenshots(&list, QStringLiteral("desk_round_list_end"), size);
    }
}

} // namespace
