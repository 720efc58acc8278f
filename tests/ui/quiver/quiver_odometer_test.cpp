/*
 * Drives the bow odometer page and its number dialog, then checks both the widgets and what the
 * odometer stored. Most tests add an archer and a bow, make the bow active and open the page,
 * because opening is what starts the count and creates the bow's jobs. Changes then go in through
 * a dialog or straight through `odometer`, and `page.rebuild()` comes before the widgets are read.
 * Widgets are looked up by object name, and again after a rebuild, so the names are part of what
 * these tests fix.
 */
#include "quiver_fixture.h"

#include "features/tools/ui/odometer/bow_odometer_screen.h"
#include "features/tools/ui/odometer/odometer_dialogs.h"
#include "widgets/list_parts.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// Adds two helpers and no state of its own; the registry, the clock and the odometer used by the
// tests come from QuiverTest.
class QuiverOdometer : public QuiverTest
{
protected:
    // Answers the number dialog the action opens with `text`.
    static void answer(QDialog *dialog, const QString &text)
    {
        // A failed ASSERT leaves only this helper, so the calling test records the failure and
        // still runs its own checks.
        auto *numbers = qobject_cast<NumberDialog *>(dialog);
        ASSERT_NE(numbers, nullptr);
        numbers->field()->setText(text);
        // The dialog is accepted by a call, not by a click, and the events are run before the
        // caller reads the total.
        numbers->accept();
        QApplication::processEvents();
    }
    static QStringList recentTitles(QWidget *page)
    {
        // Titles come in child order, which is how findChildren walks the tree, not by position on
        // screen. The check on the first title therefore needs the newest row to be added first.
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>(QStringLiteral("recent-title")))
            out << l->text();
        return out;
    }
};

TEST_F(QuiverOdometer, ReadsCheckedWholeNumbers)
{
    struct Case
    {
        QString text;
        // Empty means the text was refused, which keeps a refusal apart from a valid 0.
        std::optional<int> value;
    };
    // Outer spaces and a sign are accepted. 2147483648 is one above the largest 32-bit int, so it
    // must be refused and not wrap to a negative number. "1,000" is refused too, although the
    // recent list prints its numbers with that comma.
    const Case cases[] = {{QStringLiteral(" 1000 "), 1000}, {QStringLiteral("-20"), -20}, {QStringLiteral("+7"), 7},
                          {QStringLiteral("1.5"), std::nullopt}, {QStringLiteral("2147483648"), std::nullopt},
                          {QStringLiteral("1,000"), std::nullopt}, {QString(), std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(readWholeNumber(c.text), c.value) << c.text.toStdString();
}

TEST_F(QuiverOdometer, NoBowShowsTheNoteOnly)
{
    // An archer without a bow. The page is only constructed, never opened, so the constructor
    // alone has to put the note there.
    addArcher();
    BowOdometerScreen page(registry);
    EXPECT_TRUE(hasText(&page, QStringLiteral("Add a bow under Profile > Gear and its arrows are counted here.")));
    // findChild also finds hidden widgets, so a null result means the picker and the button were
    // not built at all.
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("bow-picker")), nullptr);
    EXPECT_EQ(page.findChild<QPushButton *>(QStringLiteral("add-arrows")), nullptr);
}

TEST_F(QuiverOdometer, OpeningStartsAndCreatesJobsAndPickerNeedsTwoBows)
{
    const qint64 archer = addArcher();
    const BowProfile first = addBow(QStringLiteral("First"));
    activate(archer, first.id);
    BowOdometerScreen page(registry);
    // Constructing the page must not start the count; only `open()` below does.
    EXPECT_FALSE(odometer->startedAt());
    page.open();
    QApplication::processEvents();
    EXPECT_TRUE(odometer->startedAt());
    // Opening gave the active bow its four jobs, and with a single bow there is nothing to pick,
    // so no picker is built.
    EXPECT_EQ(odometer->itemsFor(*first.id).size(), 4);
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("bow-picker")), nullptr);

    const BowProfile second = addBow(QStringLiteral("Second"));
    QApplication::processEvents();
    page.rebuild();
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("bow-picker")), nullptr);
    // Picking a bow creates its jobs as well: the second bow has four without another `open()`.
    page.pickBow(*second.id);
    EXPECT_EQ(page.current(), second.id);
    EXPECT_EQ(odometer->itemsFor(*second.id).size(), 4);
    // The picked bow goes: back to the active bow.
    profiles->deleteBow(*second.id);
    // No rebuild is asked for between the delete and this check, so the page has to drop the
    // deleted bow by itself.
    EXPECT_EQ(page.current(), first.id);

    // Deleted jobs come back the next time the bow is shown on opening.
    for (const BowServiceItem &job : odometer->itemsFor(*first.id))
        odometer->deleteItem(*job.id);
    // A second page stands for the next visit; the first one has already been opened.
    BowOdometerScreen again(registry);
    again.open();
    EXPECT_EQ(odometer->itemsFor(*first.id).size(), 4);
}

TEST_F(QuiverOdometer, AddArrowsSetTotalAndTheRecentList)
{
    const qint64 archer = addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    activate(archer, bow.id);
    BowOdometerScreen page(registry);
    page.open();
    const qint64 id = *bow.id;

    struct Step
    {
        bool setTotal;
        QString text;
        // The total and the number of log rows expected after this step, both counted over all
        // steps so far.
        int total;
        int logRows;
    };
    // The steps build on each other, so their order matters. From 980, +12 gives 992; -993 would
    // end at -1 and is dropped, while -992 lands exactly on 0 and is allowed. A dropped entry
    // leaves the log as it was.
    const Step steps[] = {
        {true, QStringLiteral("1000"), 1000, 1}, // "Total set to 1000"
        {true, QStringLiteral("1000"), 1000, 1}, // same total: no row
        {false, QStringLiteral("0"), 1000, 1},   // nothing
        {false, QStringLiteral("-20"), 980, 2},
        {false, QStringLiteral("abc"), 980, 2},
        {true, QStringLiteral("-5"), 980, 2},    // a negative total changes nothing
        {false, QStringLiteral("12"), 992, 3},
        {false, QStringLiteral("-993"), 992, 3}, // more than the bow has shot: nothing
        {false, QStringLiteral("-992"), 0, 4},
    };
    for (const Step &step : steps) {
        // Each step gets its own minute, so the order of the log rows does not hang on equal
        // times.
        clock.advanceMs(60'000);
        // Both calls return while the dialog is still open, which lets the test type into it. The
        // QPointer turns null if the dialog is deleted.
        QPointer<QDialog> dialog = step.setTotal ? page.setTotal() : page.addArrows();
        answer(dialog, step.text);
        EXPECT_EQ(odometer->totalFor(id), step.total) << step.text.toStdString();
        EXPECT_EQ(odometer->logFor(id).size(), step.logRows) << step.text.toStdString();
    }
    EXPECT_EQ(odometer->logFor(id).last().note, QStringLiteral("Total set to 1000")); // the oldest row
    page.rebuild();
    const QStringList titles = recentTitles(&page);
    // The newest change leads. The first step appears as "+1,000 arrows", since setting 1000 on a
    // bow at 0 is logged as the difference.
    EXPECT_EQ(titles.first(), QStringLiteral("-992 arrows"));
    EXPECT_TRUE(titles.contains(QStringLiteral("+12 arrows")));
    EXPECT_TRUE(titles.contains(QStringLiteral("+1,000 arrows")));
    // The recent list stops at eight rows.
    for (int i = 0; i < 6; ++i)
        odometer->addManual(id, 1);
    page.rebuild();
    // Four rows from the steps and six single arrows make ten in the log; the page shows eight of
    // them.
    EXPECT_EQ(odometer->logFor(id).size(), 10);
    EXPECT_EQ(recentTitles(&page).size(), 8);
}

TEST_F(QuiverOdometer, JobsStatusColoursAndDone)
{
    const qint64 archer = addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    activate(archer, bow.id);
    BowOdometerScreen page(registry);
    page.open();
    const qint64 id = *bow.id;
    // A fifth job beside those that `open()` made, with a short interval so that the limits are
    // reached with few arrows.
    BowServiceItem job;
    job.bowId = id;
    job.name = QStringLiteral("Check nock");
    job.intervalArrows = 100;
    odometer->saveItem(job);
    odometer->addManual(id, 90);
    page.rebuild();
    const ColorScheme &scheme = listparts::schemeOf(&page);
    // Looks the tile up at each call, so no pointer from before a rebuild is used. It does not
    // check for null; the ASSERT on the tile below comes before the first call.
    const auto statusOf = [&page] {
        return page.findChild<QWidget *>(QStringLiteral("job-Check nock"))->findChild<QLabel *>(QStringLiteral("status"));
    };
    QWidget *tile = page.findChild<QWidget *>(QStringLiteral("job-Check nock"));
    ASSERT_NE(tile, nullptr);
    // 90 of 100 arrows are used, which leaves 10 and brings the tertiary colour.
    EXPECT_EQ(statusOf()->text(), QStringLiteral("10 arrows to go (every 100)"));
    EXPECT_EQ(statusOf()->palette().color(QPalette::WindowText), listparts::color(scheme.tertiary)); // 90 %

    // 90 + 10 reaches the interval exactly, and that already counts as due.
    odometer->addManual(id, 10);
    page.rebuild();
    tile = page.findChild<QWidget *>(QStringLiteral("job-Check nock"));
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("status"))->text(),
              QStringLiteral("Due: 100 arrows since last time (every 100)"));
    EXPECT_EQ(statusOf()->palette().color(QPalette::WindowText), listparts::color(scheme.error)); // 100 %
    // A larger total keeps each job's arrows to go.
    QPointer<QDialog> dialog = page.setTotal();
    // The total goes from 100 to 5000, yet the job still reads 100 since last time: a corrected
    // total is not shooting, so the job's starting point moves along by 4900.
    answer(dialog, QStringLiteral("5000"));
    page.rebuild();
    tile = page.findChild<QWidget *>(QStringLiteral("job-Check nock"));
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("status"))->text(),
              QStringLiteral("Due: 100 arrows since last time (every 100)"));
    // Done restarts the job at the present total, so the full 100 arrows are to go again and the
    // tile gains a last-done label.
    tile->findChild<QPushButton *>(QStringLiteral("done"))->click();
    page.rebuild();
    tile = page.findChild<QWidget *>(QStringLiteral("job-Check nock"));
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("status"))->text(), QStringLiteral("100 arrows to go (every 100)"));
    ASSERT_NE(tile->findChild<QLabel *>(QStringLiteral("last-done")), nullptr);
}

TEST_F(QuiverOdometer, Screenshots)
{
    const qint64 archer = addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    addBow(QStringLiteral("Spare"));
    activate(archer, bow.id);
    // No page is opened here, so the start and the jobs that opening would bring are made
    // directly. The total ends at 1000 - 5 + 12 = 1007.
    odometer->ensureStarted();
    odometer->ensureItems(*bow.id);
    odometer->setTotal(*bow.id, 1000);
    odometer->addManual(*bow.id, -5);
    odometer->addManual(*bow.id, 12);
    screenshots(QStringLiteral("bow_odometer"), [this] { return new BowOdometerScreen(registry); }, QSize(900, 1200));
    dialogShots(QStringLiteral("odometer_number_dialog"), [this](QWidget *host) -> QWidget * {
        // The page belongs to the host, which frees it; only the dialog is handed back for the
        // picture.
        auto *page = new BowOdometerScreen(registry, host);
        return page->setTotal();
    });
    dialogShots(QStringLiteral("odometer_job_dialog"), [this, bow](QWidget *host) -> QWidget * {
        auto *page = new BowOdometerScreen(registry, host);
        return page->editItem(*bow.id, odometer->itemsFor(*bow.id).first());
    });
}
