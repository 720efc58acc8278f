/*
 * Drives the sight mark log page, its entry and detail sheets and its chart, then checks what the
 * widgets show and what the marks store holds. Tests that need a bow call withBow first, because
 * marks are stored and read by bow id. The page tests add their marks before they build the page,
 * which takes its data through the registry. The chart tests skip the store and hand their entries
 * straight to the chart.
 */
#include "quiver_fixture.h"

#include "features/tools/ui/sight_marks/log_sight_mark_sheet.h"
#include "features/tools/ui/sight_marks/sight_mark_chart.h"
#include "features/tools/ui/sight_marks/sight_mark_log_screen.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/gesture_row.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

class QuiverSightMarkLog : public QuiverTest
{
protected:
    // An archer with a bow in use.
    BowProfile withBow()
    {
        // The bow has to be both created and activated for this archer. Tests use the returned
        // profile's id to add marks and read them back.
        const qint64 archer = addArcher();
        const BowProfile bow = addBow(QStringLiteral("Hunter"));
        activate(archer, bow.id);
        return bow;
    }

    // Returns null when the sheet holds no form, so a test asserts on the result before it uses
    // it.
    static LogSightMarkForm *formOf(AdaptiveSheet *sheet) { return sheet->findChild<LogSightMarkForm *>(); }
};

TEST_F(QuiverSightMarkLog, NoBowShowsOnlyTheGearCard)
{
    // The archer is added without a bow and nothing is activated, which is the state that brings
    // up the gear card in place of the chart.
    addArcher();
    SightMarkLogScreen page(registry);
    EXPECT_NE(page.findChild<GearNeededCard *>(), nullptr);
    EXPECT_EQ(page.findChild<SightMarkChart *>(), nullptr);
    // Two outcomes are accepted: the page has no floating button at all, or it has one that is
    // hidden.
    EXPECT_TRUE(!page.floatingButton() || page.floatingButton()->isHidden());
}

TEST_F(QuiverSightMarkLog, LogSheetStartsFromTheSuggestedDistanceAndSaves)
{
    const BowProfile bow = withBow();
    QWidget host;
    host.resize(900, 700);
    host.show();
    // QPointer turns null if the sheet is destroyed, so the later check that the sheet is still
    // there can't read a dead pointer.
    QPointer<AdaptiveSheet> sheet = showLogSightMarkSheet(&host, registry, bow, 27.6);
    LogSightMarkForm *form = formOf(sheet);
    ASSERT_NE(form, nullptr);
    // Focus and layout changes may wait in the event queue, so they are run before the field
    // contents and the focus are checked.
    QApplication::processEvents();
    // The suggested 27.6 is rounded to a whole distance, giving 28, not cut down to 27.
    EXPECT_EQ(form->distanceEdit()->text(), QStringLiteral("28"));
    EXPECT_EQ(form->unit(), DistanceUnit::yards);
    EXPECT_TRUE(form->markEdit()->hasFocus() || QApplication::focusWidget() == form->markEdit());

    // The mark field is still empty, so this save is refused: the form reports an error and the
    // sheet stays open for another try.
    form->save();
    EXPECT_EQ(form->markError(), QStringLiteral("Enter your sight setting for this distance"));
    EXPECT_TRUE(sheet);
    // A decimal comma has to work as well as a point: "30,5" is stored as 30.5.
    form->distanceEdit()->setText(QStringLiteral("30,5"));
    form->markEdit()->setText(QStringLiteral("4.37"));
    EXPECT_TRUE(form->markError().isEmpty()); // typing clears the message
    // The spaces around the note are dropped on saving, so "  windy  " comes back as "windy".
    form->notesEdit()->setPlainText(QStringLiteral("  windy  "));
    form->save();
    QApplication::processEvents();
    // Exactly one row shows that the refused first save stored nothing.
    const QList<SightMarkEntry> saved = marks->forBow(*bow.id);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_DOUBLE_EQ(saved[0].distance, 30.5);
    EXPECT_DOUBLE_EQ(saved[0].markValue, 4.37);
    EXPECT_EQ(saved[0].notes, QStringLiteral("windy"));
}

TEST_F(QuiverSightMarkLog, DeleteOffersUndoAsANewRow)
{
    const BowProfile bow = withBow();
    const SightMarkEntry first = addMark(*bow.id, 20, 4.37, 0);
    const SightMarkEntry second = addMark(*bow.id, 30, 5.1, 1);
    SightMarkLogScreen page(registry);
    page.resize(900, 800);
    page.show();

    page.deleteWithUndo(first);
    EXPECT_TRUE(hasText(page.window(), QStringLiteral("Deleted the 20 yd mark.")));
    QPushButton *undo = buttonWithText<QPushButton>(page.window(), QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    QList<SightMarkEntry> now = marks->forBow(*bow.id);
    ASSERT_EQ(now.size(), 2);
    // Undo inserts the mark again, so it gets a new id while keeping its original log time. Code
    // that held the old id can't use it to find the restored mark.
    EXPECT_NE(now[0].id, first.id);
    EXPECT_EQ(now[0].loggedAt, first.loggedAt);

    // A second deletion replaces the first bar: its undo is gone.
    page.deleteWithUndo(now[0]);
    // The first mark's undo bar is still up when this deletion starts, so only the 30 yd message
    // may remain afterwards.
    page.deleteWithUndo(second);
    EXPECT_TRUE(hasText(page.window(), QStringLiteral("Deleted the 30 yd mark.")));
    EXPECT_FALSE(hasText(page.window(), QStringLiteral("Deleted the 20 yd mark.")));
}

TEST_F(QuiverSightMarkLog, ChartLabelsAndSpans)
{
    struct Case
    {
        QList<std::tuple<double, double, DistanceUnit>> marks;
        QString low;
        QString high;
    };
    // With one shared unit the labels keep it. In the mixed case the axis is in yards, so 20 m
    // becomes about 21.87 yd and is shown as "22 yd", while 40 yd stays as it is.
    const Case cases[] = {
        {{{20, 3.0, DistanceUnit::meters}, {40, 5.0, DistanceUnit::meters}}, QStringLiteral("20 m"),
         QStringLiteral("40 m")},
        {{{20, 3.0, DistanceUnit::meters}, {40, 5.0, DistanceUnit::yards}}, QStringLiteral("22 yd"),
         QStringLiteral("40 yd")},
    };
    for (const Case &c : cases) {
        QList<SightMarkEntry> entries;
        for (const auto &[d, v, u] : c.marks) {
            SightMarkEntry e;
            e.distance = d;
            e.markValue = v;
            e.unit = u;
            entries << e;
        }
        const SightMarkChart chart(entries, MarkCurveAnalysis::compute(entries));
        EXPECT_EQ(chart.xLabels(), qMakePair(c.low, c.high));
    }
    // One distance: every dot on the left axis; one value: every dot on the bottom axis.
    SightMarkEntry a;
    // Both marks are at 30, so the distance span is zero and a position can't be found by dividing
    // by it. The dot goes to x = 28, where the left axis stands.
    a.distance = 30;
    a.markValue = 4;
    SightMarkEntry b = a;
    b.markValue = 5;
    const SightMarkChart oneDistance({a, b}, MarkCurveAnalysis::empty());
    EXPECT_DOUBLE_EQ(oneDistance.placeOf(b, QSizeF(300, 180)).x(), 28.0);
    // Here the distances differ and both values are 4, so it is the value span that is zero. In a
    // chart 180 high the bottom axis lies at 180 - 28 = 152.
    SightMarkEntry c = a;
    c.distance = 40;
    c.markValue = 4;
    const SightMarkChart oneValue({a, c}, MarkCurveAnalysis::empty());
    EXPECT_DOUBLE_EQ(oneValue.placeOf(c, QSizeF(300, 180)).y(), 180.0 - 28.0);
}

TEST_F(QuiverSightMarkLog, FlaggedMarkShowsInHistoryAndDetail)
{
    const BowProfile bow = withBow();
    // The marks run from 20 to 70 in steps of 10, and five of them lie on a line that rises by 1 a
    // step. At 40 that line gives 4.0, so 4.6 is 0.6 off and is the one to be flagged.
    const double values[] = {2.0, 3.0, 4.6, 5.0, 6.0, 7.0};
    for (int i = 0; i < 6; ++i)
        addMark(*bow.id, 20 + 10 * i, values[i], i);
    SightMarkLogScreen page(registry);
    page.resize(900, 900);
    page.show();
    const QList<SightMarkEntry> entries = marks->forBow(*bow.id);
    // Each history row carries its mark's id in its object name, which lets the test find the row
    // without relying on its position.
    QWidget *flaggedRow = page.findChild<QWidget *>(QStringLiteral("mark-%1").arg(*entries[2].id));
    ASSERT_NE(flaggedRow, nullptr);
    EXPECT_NE(flaggedRow->findChild<QWidget *>(QStringLiteral("flag-icon")), nullptr);
    EXPECT_EQ(page.findChildren<QWidget *>(QStringLiteral("flag-icon")).size(), 1);
    // In the chart the flagged mark is a dot in the error colour, the others are not.
    auto *chart = page.findChild<SightMarkChart *>();
    ASSERT_NE(chart, nullptr);
    // The dot's centre is read from the drawn image at the place the chart itself reports. The two
    // agree only while one image pixel equals one widget unit.
    const QImage drawn = chart->grab().toImage();
    const QColor error = listparts::color(listparts::schemeOf(chart).error);
    EXPECT_EQ(drawn.pixelColor(chart->placeOf(entries[2], chart->size()).toPoint()), error);
    EXPECT_NE(drawn.pixelColor(chart->placeOf(entries[0], chart->size()).toPoint()), error);
    // The flagged mark is the only one logged at 40, so the detail sheet has nothing earlier to
    // compare it with and says so.
    QPointer<AdaptiveSheet> detail = page.showDetail(entries[2]);
    ASSERT_TRUE(detail);
    EXPECT_NE(detail->findChild<QLabel *>(QStringLiteral("flagged-value")), nullptr);
    EXPECT_TRUE(hasText(detail, QStringLiteral("No earlier mark logged at this distance to compare against.")));
    detail->reject();
}

TEST_F(QuiverSightMarkLog, Screenshots)
{
    const BowProfile bow = withBow();
    // These are the same values as in the flagged mark test, so the pictures include a flagged row
    // and dot.
    const double values[] = {2.0, 3.0, 4.6, 5.0, 6.0, 7.0};
    for (int i = 0; i < 6; ++i)
        addMark(*bow.id, 20 + 10 * i, values[i], i);
    screenshots(QStringLiteral("sight_mark_log"), [this] { return new SightMarkLogScreen(registry); }, QSize(900, 1100));
    dialogShots(QStringLiteral("log_mark_sheet"), [this, bow](QWidget *host) -> QWidget * {
        AdaptiveSheet *sheet = showLogSightMarkSheet(host, registry, bow, 20.0);
        formOf(sheet)->save(); // shows the message under Sight setting
        return sheet;
    });
    dialogShots(QStringLiteral("mark_detail_sheet"), [this, bow](QWidget *host) -> QWidget * {
        auto *page = new SightMarkLogScreen(registry, host);
        // Index 2 is the mark with value 4.6, so the picture shows the detail sheet of a flagged
        // mark.
        return page->showDetail(marks->forBow(*bow.id)[2]);
    });
}
