// The practice programs screen: starting, ticking, finishing, switching, and the
// common faults list.

#include "features/coaching/common_faults.h"
#include "features/coaching/ui/common_faults_screen.h"
#include "features/coaching/ui/practice_programs_screen.h"
#include "ui/coaching/mentor_test_support.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

namespace {

// Drives the programs page by its buttons and checks the result twice: in the texts the page shows
// and in the rows of the local database.
class MentorPrograms : public MentorFixture
{
protected:
    // There is no loading flag to wait for as on the cloud pages; one pass of the event loop lets
    // the page settle.
    std::unique_ptr<PracticeProgramsScreen> screen()
    {
        auto page = std::make_unique<PracticeProgramsScreen>(registry);
        page->resize(560, 900);
        page->show();
        QApplication::processEvents();
        return page;
    }
    // Gives null when no modal dialog is up, so callers assert on it before using it.
    static QDialog *openDialog()
    {
        QApplication::processEvents();
        return qobject_cast<QDialog *>(QApplication::activeModalWidget());
    }
    // Rows with deleted_at set do not count, so an unticked day that is kept as a deleted row is
    // not taken for a finished one.
    int liveCompletions(int dayIndex)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM program_day_completions WHERE day_index = %1 AND deleted_at IS "
                                    "NULL")
                         .arg(dayIndex));
    }
};

// Without an archer there is nobody to enroll, so the page has no start button at all, not just a
// disabled one.
TEST_F(MentorPrograms, NoArcherOnlyTheHint)
{
    auto page = screen();
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Set up an archer profile first.")));
    EXPECT_EQ(page->startButton(QStringLiteral("fundamentals-4wk")), nullptr);
}

// Follows one program from start through ticking to switching. The boxes are looked up again
// before each click, so no pointer is kept across a redraw of the page.
TEST_F(MentorPrograms, StartTickAndFinish)
{
    addArcher();
    auto page = screen();
    ASSERT_TRUE(page->showsPicker());
    screenshots(QStringLiteral("programs_picker"), [this] { return new PracticeProgramsScreen(registry); }, {560, 900});
    page->startButton(QStringLiteral("fundamentals-4wk"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(page->showsPicker());
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("0 of 12 sessions done")));
    // Week 2 follows week 1's three days: its first day is index 3.
    page->dayBox(3)->click();
    QApplication::processEvents();
    EXPECT_EQ(liveCompletions(3), 1);
    // Unticks and ticks the same day again. One live row must remain and the progress must read 1
    // of 12; a second live row would count the session twice.
    page->dayBox(3)->click();
    QApplication::processEvents();
    page->dayBox(3)->click();
    QApplication::processEvents();
    EXPECT_EQ(liveCompletions(3), 1);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("1 of 12 sessions done")));
    screenshots(QStringLiteral("programs_progress"), [this] { return new PracticeProgramsScreen(registry); }, {560, 900});

    // Switching ends it; the same program starts again from nothing.
    page->switchButton()->click();
    QDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Rejecting the question must leave the program running, so the picker stays away until the
    // second dialog is confirmed.
    dialog->reject();
    QApplication::processEvents();
    EXPECT_FALSE(page->showsPicker());
    page->switchButton()->click();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton *>("confirmSwitch")->click();
    QApplication::processEvents();
    EXPECT_TRUE(page->showsPicker());
    page->startButton(QStringLiteral("fundamentals-4wk"))->click();
    QApplication::processEvents();
    // The tick on day 3 belonged to the enrollment that was ended, so the new one does not inherit
    // it.
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("0 of 12 sessions done")));
}

TEST_F(MentorPrograms, FinishedTwiceShowsTheLatestDate)
{
    const qint64 id = *addArcher().id;
    // Each call enrolls anew and ticks days 0 to 5, all six sessions of this program, which
    // completes that enrollment without going through the page.
    const auto finish = [&] {
        const ProgramEnrollment e = programs().enroll(id, QStringLiteral("tune-tighten-2wk"));
        for (int day = 0; day < 6; ++day)
            programs().setDayDone(e, day, true);
    };
    finish();
    // The clock starts on Dec 13, so the second finish falls on Dec 18. The page must show that
    // later date and not the first one.
    clock.advanceDays(5);
    finish();
    auto page = screen();
    ASSERT_TRUE(page->showsPicker());
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Completed Dec 18")));
    EXPECT_EQ(page->startButton(QStringLiteral("tune-tighten-2wk"))->text(), QStringLiteral("Start again"));
    // A program that was never finished keeps the plain label, so the wording follows each
    // program's own history.
    EXPECT_EQ(page->startButton(QStringLiteral("fundamentals-4wk"))->text(), QStringLiteral("Start"));
}

TEST_F(MentorPrograms, TickingEveryDayReturnsToThePicker)
{
    addArcher();
    auto page = screen();
    page->startButton(QStringLiteral("tune-tighten-2wk"))->click();
    QApplication::processEvents();
    for (int day = 0; day < 6; ++day) {
        // If the program ended before its sixth session the box would be gone, and the day number
        // in the message tells where that happened.
        ASSERT_NE(page->dayBox(day), nullptr) << day;
        page->dayBox(day)->click();
        QApplication::processEvents();
    }
    EXPECT_TRUE(page->showsPicker());
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Completed Dec 13")));
}

// The list comparison fixes the order of the faults as well as their titles, so adding or moving
// one means changing this test.
TEST_F(MentorPrograms, CommonFaultsOpenTheirGlossaryTerms)
{
    QStringList titles;
    for (const CommonFault &fault : commonFaults())
        titles << fault.title;
    EXPECT_EQ(titles, QStringList({"Target panic", "Punching the release", "Collapsing at full draw", "Peeking",
                                   "Bow torque"}));
    CommonFaultsScreen faults;
    faults.resize(480, 800);
    faults.show();
    QApplication::processEvents();
    QWidget *peeking = nullptr;
    // Rows share one object name, so the wanted one is picked by its accessible name. Its termKey
    // property names the glossary term it leads to.
    for (QWidget *row : faults.findChildren<QWidget *>("denseRow"))
        if (row->accessibleName() == QStringLiteral("Peeking"))
            peeking = row;
    ASSERT_NE(peeking, nullptr);
    EXPECT_EQ(peeking->property("termKey").toString(), QStringLiteral("follow-through"));
    screenshots(QStringLiteral("common_faults"), [] { return new CommonFaultsScreen; }, {480, 800});
}

} // namespace
