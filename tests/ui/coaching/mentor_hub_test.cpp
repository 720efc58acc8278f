// The coaching hub: practice history, reminders, the analysis entries by help
// level, the program card, the coaching note with its stale replies, and the
// practice suggestion the reminder form asks for.

#include "features/coaching/ui/coach_chat_screen.h"
#include "features/coaching/ui/coaching_screen.h"
#include "ui/coaching/mentor_test_support.h"
#include "widgets/adaptive_sections.h"
#include "widgets/expandable_section.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/navigation_stack.h"

#include <QDialog>
#include <QPushButton>
#include <QToolButton>

namespace {

// Fills the repositories, opens the coaching hub on them and checks the texts and named widgets it
// shows, including what changes in a list that is already open. Notes and practice suggestions
// both land in coach.calls, and their indexes run on through a test. The tests answer them by
// index and in the order they like, so a reply can arrive after a stop, after a newer request or
// after the list has been destroyed. The clock is the test's own, which keeps dates such as "Dec
// 13" fixed.
class MentorHub : public MentorFixture
{
protected:
    // The list reads what the test has stored so far, so sessions, reminders and programs are
    // normally added before this call.
    std::unique_ptr<CoachingList> hub()
    {
        auto list = std::make_unique<CoachingList>(registry);
        list->resize(480, 1400);
        list->show();
        QApplication::processEvents();
        return list;
    }
    // Counts a widget unless it or a parent inside the window is hidden. A row that is merely
    // scrolled out of view still counts; one in a hidden part does not.
    static QList<QWidget *> rows(const QWidget *root, const QString &name)
    {
        QList<QWidget *> out;
        for (QWidget *w : root->findChildren<QWidget *>(name))
            if (w->isVisibleTo(root->window()))
                out << w;
        return out;
    }
    // Gives null when no button of that name is showing, which the tests use to check that a
    // button has gone.
    static QPushButton *button(const QWidget *root, const QString &name)
    {
        for (QPushButton *b : root->findChildren<QPushButton *>(name))
            if (b->isVisibleTo(root->window()))
                return b;
        return nullptr;
    }
};

TEST_F(MentorHub, PracticeHistoryShowsFiveThenAll)
{
    const qint64 id = *addArcher().id;
    // 86400 seconds are a day: the first two sessions lie 1 and 2 days back, the other four 42 to
    // 45 days. Only two fall in the last 30 days, with 10 arrows each, hence the 20 arrows below.
    for (int i = 0; i < 6; ++i)
        addSession(id, i < 2 ? 86400 * (i + 1) : 86400 * (40 + i), 10);
    PhotoGroupSession group;
    group.archerId = id;
    // The repository gives the newest session first, so this photo belongs to the top row.
    group.practiceSessionId = practice().forArcher(id).first().id;
    group.recordedAt = clock.now();
    group.hits = {{QPointF(0, 0), 10}};
    registry.get<PhotoGroupRepository>().add(group);
    auto list = hub();
    EXPECT_TRUE(showsText(list.get(), QStringLiteral("2 sessions in the last 30 days (20 arrows).")));
    EXPECT_EQ(rows(list.get(), QStringLiteral("sessionRow")).size(), 5);
    EXPECT_EQ(rows(list.get(), QStringLiteral("groupPhoto")).size(), 1);
    ASSERT_NE(button(list.get(), QStringLiteral("showAllSessions")), nullptr);
    EXPECT_EQ(button(list.get(), QStringLiteral("showAllSessions"))->text(), QStringLiteral("Show all 6"));
    button(list.get(), QStringLiteral("showAllSessions"))->click();
    QApplication::processEvents();
    EXPECT_EQ(rows(list.get(), QStringLiteral("sessionRow")).size(), 6);
    EXPECT_EQ(button(list.get(), QStringLiteral("showAllSessions"))->text(), QStringLiteral("Show fewer"));

    // Deleting asks first; the session is stamped deleted once confirmed.
    const qint64 newest = *practice().forArcher(id).first().id;
    // The widgets themselves are kept, not just their number, so the checks below can tell a row
    // that stayed from one built anew.
    const QList<QWidget *> before = rows(list.get(), QStringLiteral("sessionRow"));
    before.first()->findChild<QToolButton *>("deleteSession")->click();
    // The click has returned with the question still open, so the test can find it as the active
    // modal widget and accept it.
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
    QApplication::processEvents();
    // The session stays in the table with a deletion time; the row is not removed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM practice_sessions WHERE id = %1 AND deleted_at IS NOT NULL")
                        .arg(newest)),
              1);
    // Five left: no toggle. The rows of the sessions left are the ones shown before.
    EXPECT_EQ(rows(list.get(), QStringLiteral("sessionRow")), before.mid(1));
    EXPECT_EQ(button(list.get(), QStringLiteral("showAllSessions")), nullptr);

    // A photo logged with a session changes that row alone.
    PhotoGroupSession second = group;
    // The last of the list is the oldest session, so the bottom row is the one that has to change.
    second.practiceSessionId = practice().forArcher(id).last().id;
    registry.get<PhotoGroupRepository>().add(second);
    QApplication::processEvents();
    const QList<QWidget *> after = rows(list.get(), QStringLiteral("sessionRow"));
    ASSERT_EQ(after.size(), 5);
    // The same four widgets as before: six rows were noted, the first was deleted, and indexes 1
    // to 4 have not been rebuilt.
    EXPECT_EQ(after.mid(0, 4), before.mid(1, 4));
    // The bottom row is a new widget, built again to take the photo.
    EXPECT_NE(after.last(), before.last());
    EXPECT_NE(after.last()->findChild<QWidget *>(QStringLiteral("groupPhoto")), nullptr);
}

TEST_F(MentorHub, RemindersDueFromTheDayAfterTheirDate)
{
    addArcher();
    MaintenanceReminder reminder;
    reminder.title = QStringLiteral("Blank-bale form practice");
    reminder.category = QStringLiteral("practice");
    reminder.intervalDays = 7;
    // Midnight at the start of today, so the time is already past while the day is not. Comparing
    // moments instead of dates would call the reminder due too early.
    reminder.nextDate = QDateTime(clock.now().date(), QTime(0, 0));
    registry.get<ReminderRepository>().save(reminder);
    {
        auto list = hub();
        EXPECT_TRUE(showsText(list.get(), QStringLiteral("Next Dec 13 \u00b7 every 7 days")));
    }
    clock.advanceDays(1);
    // A second list is built because the clock has moved since the first was filled.
    auto list = hub();
    EXPECT_TRUE(showsText(list.get(), QStringLiteral("Due Dec 13")));
    EXPECT_TRUE(rows(list.get(), QStringLiteral("denseRow")).first()->property("due").toBool());
}

TEST_F(MentorHub, AnalysisEntriesFollowTheHelpLevel)
{
    // Collects the names of the visible cards and "more" sections in the order of the widget tree,
    // which stands for their order on the page. The cards are matched by class name.
    const auto order = [](const QWidget *list) {
        QStringList out;
        for (QWidget *w : list->findChildren<QWidget *>())
            if ((w->inherits("coaching_parts::TapCard") || qobject_cast<MoreSection *>(w)) && w->isVisibleTo(list->window())
                && !w->accessibleName().isEmpty())
                out << w->accessibleName();
        return out;
    };
    addArcher(QStringLiteral("beginner"));
    {
        auto list = hub();
        const QStringList shown = order(list.get());
        EXPECT_LT(shown.indexOf("Form check"), shown.indexOf("Group analysis"));
        EXPECT_FALSE(shown.contains("Draw-cycle analysis"));
        auto *more = list->findChild<MoreSection *>("moreAnalysis");
        ASSERT_NE(more, nullptr);
        // For a beginner the draw-cycle entry is kept inside this section, so its text can be
        // found only once the section is open.
        more->setExpanded(true);
        EXPECT_TRUE(showsText(list.get(), QStringLiteral("Film your draw and see which part of it needs work")));
    }
    ArcherProfile archer = *archers().active();
    archer.experience = QStringLiteral("advanced");
    archers().save(archer);
    auto list = hub();
    const QStringList shown = order(list.get());
    // An advanced archer has every entry on the page itself, so there is nothing left to fold
    // away, and the draw-cycle entry gets a different description.
    EXPECT_EQ(list->findChild<MoreSection *>("moreAnalysis"), nullptr);
    EXPECT_LT(shown.indexOf("Form check"), shown.indexOf("Draw-cycle analysis"));
    EXPECT_LT(shown.indexOf("Draw-cycle analysis"), shown.indexOf("Group analysis"));
    EXPECT_TRUE(showsText(list.get(), QStringLiteral("Video, split into phases -- where in the draw form breaks down")));
}

TEST_F(MentorHub, ProgramCardAndYouthCard)
{
    const qint64 id = *addArcher(QStringLiteral("youth")).id;
    // An enrolment in a program the app does not list must not leave the card empty; it offers the
    // choice of a program as if there were none.
    programs().enroll(id, QStringLiteral("retired-program"));
    auto list = hub();
    EXPECT_NE(list->findChild<QWidget *>("youthCard"), nullptr);
    const QString pick = QStringLiteral("A structured, multi-week plan through blank bale");
    EXPECT_TRUE(showsTextStarting(list.get(), pick));
    // Moves the clock on so the two enrolments do not fall on the same moment.
    clock.advanceMs(1000);
    programs().enroll(id, QStringLiteral("fundamentals-4wk"));
    QApplication::processEvents();
    // The list was open all the while, so the new enrolment has to reach the card without the hub
    // being built again.
    EXPECT_FALSE(showsTextStarting(list.get(), pick));
    EXPECT_TRUE(showsText(list.get(), QStringLiteral("0 of 12 sessions done")));
}

TEST_F(MentorHub, NoteRepliesOvertakenByStopAndTimeouts)
{
    addArcher();
    auto list = hub();
    EXPECT_TRUE(showsTextStarting(list.get(), QStringLiteral("Tip: until you have scored a round")));
    list->getCoachNote();
    ASSERT_EQ(coach.calls.size(), 1);
    EXPECT_TRUE(coach.calls[0].note);
    EXPECT_TRUE(list->busy());
    ASSERT_NE(list->findChild<AnalysisProgress *>("noteProgress"), nullptr);
    list->findChild<AnalysisProgress *>("noteProgress")->stopButton()->click();
    EXPECT_FALSE(list->busy());
    // A second request while the first, stopped one is still unanswered: the calls are now 0 and
    // 1.
    list->getCoachNote();
    coach.answer(0, QStringLiteral("Late first note"));
    EXPECT_FALSE(list->note());
    // The late reply belongs to call 0, so it must neither show nor end the wait for call 1.
    EXPECT_TRUE(list->busy());
    coach.answer(1, QStringLiteral("Second note"));
    EXPECT_EQ(list->note(), QStringLiteral("Second note"));
    EXPECT_FALSE(list->busy());
    // One entry for two replies: the note that came too late is not logged either.
    ASSERT_EQ(log().entries().size(), 1);
    EXPECT_EQ(log().entries()[0].kind, QStringLiteral("note"));
    EXPECT_EQ(log().entries()[0].promptSummary, QString());
    EXPECT_EQ(list->findChild<QPushButton *>("getNote")->text(), QStringLiteral("Get another note"));

    // A time-out keeps the note shown and says why; an overtaken failure changes nothing.
    list->getCoachNote();
    coach.fail(2, CoachingFailure::timeout);
    EXPECT_EQ(list->note(), QStringLiteral("Second note"));
    EXPECT_EQ(list->error(), QStringLiteral("That took too long -- check your connection and try again."));
    list->getCoachNote();
    // Asking again clears the message of the time-out at once, before any reply.
    EXPECT_FALSE(list->error());
    // Asked again without a stop, so call 4 overtakes call 3. The failure of call 3 must not bring
    // up a message or end the wait.
    list->getCoachNote();
    coach.fail(3, CoachingFailure::server);
    EXPECT_FALSE(list->error());
    EXPECT_TRUE(list->busy());
    coach.answer(4, QStringLiteral("Third"));
    EXPECT_EQ(list->note(), QStringLiteral("Third"));
    list->clearNote();
    EXPECT_FALSE(list->note());
}

TEST_F(MentorHub, ALogThatCannotTakeTheNoteLeavesItShownWithoutAMessage)
{
    addArcher();
    auto list = hub();
    // Dropped after the list is open, so the note itself arrives and only its logging fails.
    database->db().execute(QStringLiteral("DROP TABLE coaching_log"));
    list->getCoachNote();
    coach.answer(0, QStringLiteral("A fine note"));
    EXPECT_EQ(list->note(), QStringLiteral("A fine note"));
    EXPECT_FALSE(list->error());
    EXPECT_FALSE(list->busy());
}

TEST_F(MentorHub, PracticeSuggestionLogsTheWholeQuestion)
{
    addArcher();
    auto list = hub();
    std::optional<ReminderSuggestion> got;
    bool answered = false;
    list->suggestPractice([&](std::optional<ReminderSuggestion> s) {
        got = s;
        answered = true;
    });
    ASSERT_EQ(coach.calls.size(), 1);
    EXPECT_TRUE(coach.calls[0].history.isEmpty());
    EXPECT_TRUE(coach.calls[0].summary.has_value());
    EXPECT_EQ(coach.calls[0].question, suggestionQuestion());
    // The second line names another practice on purpose: the title has to come from the first
    // line, not from whatever known name turns up in the reply.
    coach.answer(0, QStringLiteral("Group & tuning check\nBlank-bale form practice can wait."));
    ASSERT_TRUE(answered);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->title, QStringLiteral("Group & tuning check"));
    // The reply gives no interval, so the 21 days are found from the title.
    EXPECT_EQ(got->days, 21);
    ASSERT_EQ(log().entries().size(), 1);
    EXPECT_EQ(log().entries()[0].kind, QStringLiteral("chat"));
    EXPECT_EQ(log().entries()[0].promptSummary, suggestionQuestion());

    // A failure gives nothing; a hub closed before the reply gives nothing and logs nothing.
    answered = false;
    list->suggestPractice([&](std::optional<ReminderSuggestion> s) {
        got = s;
        answered = true;
    });
    coach.fail(1, CoachingFailure::offline);
    // A failure still calls back, with no suggestion, so whoever asked is not left waiting.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(got);
    answered = false;
    list->suggestPractice([&](std::optional<ReminderSuggestion> s) {
        got = s;
        answered = true;
    });
    // Closed while call 2 is open. The services still stand, so the callback is still made, but
    // with nothing in it.
    list.reset();
    coach.answer(2, QStringLiteral("Tournament simulation"));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(got);
    // Still the one entry from the first suggestion.
    EXPECT_EQ(log().entries().size(), 1);
}

class FinishLateCoachReply : public MentorHub
{
};

// The program's services go (the program closing) while a practice suggestion is
// asked: its late answer, or failure, touches none of them.
TEST_F(FinishLateCoachReply, AReplyAfterTheServicesWentTouchesNone)
{
    addArcher();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        // A registry of its own for each round, so it can be destroyed here without taking the
        // fixture's services with it.
        auto services = std::make_unique<ServiceRegistry>();
        addServices(*services);
        auto list = std::make_unique<CoachingList>(*services);
        int answers = 0;
        list->suggestPractice([&](std::optional<ReminderSuggestion>) { ++answers; });
        // The coach is shared by both rounds, so the failing round finds the first round's call at
        // 0 and its own at 1.
        ASSERT_EQ(coach.calls.size(), fails ? 2 : 1);
        // The list goes before the services it was built on, as when the program closes.
        list.reset();
        services.reset();
        if (fails)
            coach.fail(1, CoachingFailure::server);
        else
            coach.answer(0, QStringLiteral("Group & tuning check"));
        QApplication::processEvents();
        // With the services gone the callback is not made at all, unlike in the test above, where
        // they are still there.
        EXPECT_EQ(answers, 0);
    }
    EXPECT_TRUE(log().entries().isEmpty());
}

TEST_F(MentorHub, Screenshots)
{
    const qint64 id = *addArcher(QStringLiteral("youth")).id;
    // Sessions from 1 to 19 days back, three days apart, with 24 to 30 arrows. Seven are more than
    // the five shown at first, so the picture includes the button for the rest.
    for (int i = 0; i < 7; ++i)
        addSession(id, 86400 * (i * 3 + 1), 24 + i);
    programs().enroll(id, QStringLiteral("fundamentals-4wk"));
    MaintenanceReminder reminder;
    reminder.title = QStringLiteral("Distance progression session");
    reminder.category = QStringLiteral("practice");
    reminder.intervalDays = 7;
    reminder.nextDate = clock.now().addDays(2);
    registry.get<ReminderRepository>().save(reminder);
    screenshots(QStringLiteral("hub_narrow"), [this] { return new CoachingScreen(registry); }, {480, 1500},
                [this](QWidget *page) {
                    auto *screen = static_cast<CoachingScreen *>(page);
                    screen->list()->getCoachNote();
                    // Answers the newest call, which is the one this page has just made, however
                    // many pages were built before it.
                    coach.answer(coach.calls.size() - 1,
                                 QStringLiteral("Your groups are tightening. Keep the same anchor, and shoot one "
                                                "blank-bale end before each session."));
                });
    // Wide enough for the layout with two panes; the check makes sure the picture shows that one.
    screenshots(QStringLiteral("hub_two_pane"), [this] { return new CoachingScreen(registry); }, {1280, 800},
                [](QWidget *page) { EXPECT_TRUE(static_cast<CoachingScreen *>(page)->isWide()); });
}

} // namespace
