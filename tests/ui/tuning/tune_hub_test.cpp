// The tuning hub, the tuning-path card, the maker guide, the broadhead check and the
// yoke tracker, with their screenshots.

#include "features/tuning/ui/bow_tuning_guide_screen.h"
#include "features/tuning/ui/broadhead_check_screen.h"
#include "features/tuning/ui/tuning_path_card.h"
#include "features/tuning/ui/tuning_screen.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "features/tuning/ui/yoke_tune_tracker.h"
#include "platform/url_opener.h"
#include "features/tuning/tuning_step_rules.h"
#include "features/scoring/round_format.h"
#include "ui/tuning/tune_fixture.h"
#include "widgets/expandable_section.h"

#include <QTimer>

#include <QCheckBox>
#include <QDialog>
#include <QToolButton>

using tuningsteps::photoReadPatch;

namespace {

// Drives the tuning pages the way an archer would, by clicking named widgets and answering
// dialogs, then checks the visible texts and the stored data. A test fills the fixture's stores
// with sessions of chosen ages, places a page in a Host and calls settle() after a change so that
// the page has caught up before it is inspected. The single host member holds the current page, so
// opening another replaces it. The path, guide, broadhead and yoke tests use this same fixture
// under other names. The final test arranges data for less common states and takes screenshots of
// them.
class TuneScreensHub : public TuneFixture
{
protected:
    TuningScreen *openHub(std::optional<qint64> bowId)
    {
        auto *screen = new TuningScreen(registry, bowId);
        // The assignment builds the new host first and only then destroys the previous one, so a
        // test can open a second hub without closing the first.
        host = std::make_unique<Host>(screen);
        return screen;
    }
    // Keeps the order in which the hub lists the workflows, so comparing the whole list checks
    // order as well as content.
    QStringList workflowIds(const TuningScreen *screen)
    {
        QStringList ids;
        for (const TuningWorkflow &w : screen->visibleWorkflows())
            ids << w.id;
        return ids;
    }
    std::unique_ptr<Host> host;
};

using TuneScreensPath = TuneScreensHub;
using TuneScreensGuide = TuneScreensHub;
using TuneScreensBroadhead = TuneScreensHub;
using TuneScreensYoke = TuneScreensHub;

// Builds a group without storing it; the caller passes it to groups->add. Groups made here differ
// in their positions and time, while the format and the 10 kept with each hit stay the same.
PhotoGroupSession plottedGroup(qint64 archerId, QList<QPointF> hits, const QDateTime &at)
{
    PhotoGroupSession g;
    g.archerId = archerId;
    g.formatId = QStringLiteral("wa18");
    for (const QPointF &p : hits)
        g.hits.append({p, 10});
    g.recordedAt = at;
    return g;
}

} // namespace

TEST_F(TuneScreensHub, WithoutABowOnlyTheEmptyState)
{
    addArcher();
    TuningScreen *screen = openHub(std::nullopt);
    EXPECT_TRUE(shows(screen, "Add your bow to start tuning"));
    // The bow is added while the hub is open without one. The text moves from adding a bow to
    // choosing one, but the page does not adopt the new bow by itself, so the picker and guide
    // card stay absent.
    addBow();
    settle();
    EXPECT_TRUE(shows(screen, "Choose your bow to start tuning"));
    EXPECT_FALSE(named(screen, "bow-picker"));
    EXPECT_FALSE(named(screen, "guide-card"));
}

TEST_F(TuneScreensHub, WorkflowsByExperienceAndHistory)
{
    addArcher("beginner");
    const BowProfile bow = addBow();
    TuningScreen *screen = openHub(bow.id);
    // A beginner gets four workflows, and the button accounts for the other four of the eight.
    EXPECT_EQ(workflowIds(screen), (QStringList{"setup", "paper", "broadhead", "maintenance"}));
    EXPECT_EQ(named<QPushButton>(screen, "show-advanced")->text(), "Show 4 advanced workflows too");
    // An unfinished bareshaft session is enough to bring that advanced workflow into the list, so
    // the button's count drops from 4 to 3.
    store(*bow.id, "bareshaft", false, {}, 5);
    settle();
    EXPECT_EQ(named<QPushButton>(screen, "show-advanced")->text(), "Show 3 advanced workflows too");
    named<QPushButton>(screen, "show-advanced")->click();
    settle();
    EXPECT_EQ(workflowIds(screen).size(), 8);
    EXPECT_TRUE(named(screen, "hide-advanced"));

    // The path's current stage is listed although it is advanced.
    const BowProfile second = addBow("Hoyt", "Ventum");
    store(*second.id, "setup", true, allOk("setup"));
    // With setup and paper finished, the path moves on to bareshaft. Walkback has no session and
    // is not the current stage, so it stays hidden.
    store(*second.id, "paper", true, allOk("paper"));
    screen = openHub(second.id);
    EXPECT_TRUE(workflowIds(screen).contains("bareshaft"));
    EXPECT_FALSE(workflowIds(screen).contains("walkback"));

    // The experience level is changed under the open page. An advanced archer sees all eight at
    // once, so there is nothing left to show or hide and both buttons must go.
    ArcherProfile archer = *stores.archers->active();
    archer.experience = "advanced";
    stores.archers->save(archer);
    settle();
    EXPECT_EQ(workflowIds(screen).size(), 8);
    EXPECT_FALSE(named(screen, "show-advanced"));
    EXPECT_FALSE(named(screen, "hide-advanced"));
}

TEST_F(TuneScreensHub, SelectTakesTheNewestAndBulkDeleteAsksFirst)
{
    addArcher();
    const BowProfile bow = addBow();
    // The last number is the session's age in hours. With the clock on Dec 13, 48 hours puts the
    // paper session on Dec 11, as its history line shows, and 24 hours makes the yoke session the
    // newest.
    store(*bow.id, "setup", true, allOk("setup"), 72);
    store(*bow.id, "paper", true, allOk("paper"), 48, "Clean at 12 ft");
    const TuningSession newest = store(*bow.id, "yoke", true, allOk("yoke"), 24);
    TuningScreen *screen = openHub(bow.id);
    EXPECT_EQ(texts(screen, "history-line").size(), 3);
    EXPECT_TRUE(texts(screen, "history-line").contains("Dec 11, 2026 · Finished · Clean at 12 ft"));
    // The first click starts a selection holding just the newest session. The button then offers
    // "Select all", and after the second click it offers "None".
    named<QPushButton>(screen, "select")->click();
    settle();
    EXPECT_EQ(screen->selected(), QSet<qint64>{*newest.id});
    EXPECT_EQ(named<QPushButton>(screen, "select")->text(), "Select all");
    named<QPushButton>(screen, "select")->click();
    settle();
    EXPECT_EQ(screen->selected().size(), 3);
    EXPECT_EQ(named<QPushButton>(screen, "select")->text(), "None");
    EXPECT_EQ(texts(screen, "selected-count"), QStringList{"3 selected"});
    // The dialog is handed back instead of blocking, so the test can answer it. Rejecting must
    // leave all three sessions stored.
    QDialog *ask = screen->deleteSelected();
    ASSERT_TRUE(ask);
    EXPECT_TRUE(shows(ask, "Delete 3 sessions?"));
    ask->reject();
    settle();
    EXPECT_EQ(stores.tuning->forBow(*bow.id).size(), 3);
    // A fresh dialog is needed after the rejected one. Accepting removes the sessions and also
    // empties the selection, which would otherwise hold ids that no longer exist.
    ask = screen->deleteSelected();
    ask->accept();
    settle();
    EXPECT_TRUE(stores.tuning->forBow(*bow.id).isEmpty());
    EXPECT_TRUE(screen->selected().isEmpty());
}

TEST_F(TuneScreensHub, StartingAskedOnlyWithAnOpenSession)
{
    addArcher();
    const BowProfile bow = addBow();
    // One answered step out of the paper workflow's three makes the open line point at step 2.
    const TuningSession open = store(*bow.id, "paper", false, {{"distance", {{"status", "ok"}}}});
    TuningScreen *screen = openHub(bow.id);
    EXPECT_TRUE(texts(screen, "open-line").first().startsWith("Step 2 of 3: Confirm further back · started Dec 12"));
    // Without an open session there is nothing to ask, so no dialog is returned and the session
    // page is pushed straight away.
    EXPECT_EQ(screen->_startWorkflow(bow, *TuningWorkflow::byId("setup"), std::nullopt), nullptr);
    settle();
    EXPECT_TRUE(qobject_cast<TuningSessionScreen *>(host->stack->top()));
    // Goes back to the hub, so that the page found on top later can only come from the Continue
    // button.
    host->stack->pop();
    QDialog *ask = screen->_startWorkflow(bow, *TuningWorkflow::byId("paper"), open);
    ASSERT_TRUE(ask);
    EXPECT_TRUE(shows(ask, "Continue your paper tuning?"));
    named<QPushButton>(ask, "continue")->click();
    settle();
    auto *resumed = qobject_cast<TuningSessionScreen *>(host->stack->top());
    ASSERT_TRUE(resumed);
    // The same id shows that the stored session was resumed and not replaced by a new one.
    EXPECT_EQ(resumed->draft().id, open.id);
}

TEST_F(TuneScreensHub, RemindersOfThisBowOverdueFromYesterday)
{
    addArcher();
    const BowProfile bow = addBow();
    const BowProfile other = addBow("PSE", "Other");
    // The due date is counted in whole days from the test clock's date, with a fixed time of 9:00.
    const auto add = [&](const QString &title, std::optional<qint64> bowId, int inDays, const QString &category) {
        MaintenanceReminder r;
        r.title = title;
        r.bowId = bowId;
        r.intervalDays = 30;
        r.nextDate = QDateTime(clock.now().date().addDays(inDays), QTime(9, 0));
        r.category = category;
        reminders->save(r);
    };
    add("Wax the string", bow.id, -1, "maintenance");
    // Due at 9:00 today while the test clock stands at 10:00, yet its line must not say "Overdue":
    // lateness is judged by day, not by hour.
    add("Check timing", std::nullopt, 0, "maintenance");
    add("Other bow", other.id, 3, "maintenance");
    add("Practice", bow.id, 3, "practice");
    TuningScreen *screen = openHub(bow.id);
    // Two of the four reminders remain: the one for this bow and the one tied to no bow. The other
    // bow's reminder and the "practice" one are left out.
    const QStringList lines = texts(screen, "reminder-line");
    EXPECT_EQ(lines, (QStringList{"Overdue · next Dec 12 · every 30 days", "next Dec 13 · every 30 days"}));
}

TEST_F(TuneScreensHub, FletchingLineAndArrowChoice)
{
    addArcher();
    const BowProfile bow = addBow();
    TuningScreen *screen = openHub(bow.id);
    EXPECT_TRUE(named(screen, "arrow-note"));
    // The vane count alone is not enough; without a style the line says the fletching is not fully
    // set.
    const ArrowProfile noStyle = addArrow(3, std::nullopt);
    settle();
    EXPECT_TRUE(texts(screen, "fletching-line").first().startsWith("Fletching not fully set (3 vanes"));
    const ArrowProfile styled = addArrow(3, QStringLiteral("straight"));
    // Picking an arrow here also writes it to the active archer's record, so the choice lasts
    // beyond this page.
    screen->pickArrow(*styled.id);
    settle();
    EXPECT_EQ(stores.archers->active()->activeArrowId, styled.id);
    EXPECT_TRUE(texts(screen, "fletching-line").first().startsWith("Fletching: 3 vanes"));
    EXPECT_TRUE(texts(screen, "fletching-line").first().endsWith(". Paper tears are read allowing for it."));
    Q_UNUSED(noStyle);
}

TEST_F(TuneScreensPath, CardCountsStagesAndHidesPerBow)
{
    addArcher();
    const BowProfile bow = addBow();
    const BowProfile other = addBow("PSE", "Other");
    // Two layers of optional: the outer one tells whether the callback ran at all, the inner one
    // whether it was given a session to continue. It is declared before the cards because their
    // callback writes to it by reference.
    std::optional<std::pair<QString, std::optional<TuningSession>>> opened;
    const auto card = [&](const BowProfile &b) {
        return new DismissibleTuningPathCard(*stores.tuning, *database, b,
                                             [&](const QString &id, const std::optional<TuningSession> &s) {
                                                 opened = std::make_pair(id, s);
                                             });
    };
    std::unique_ptr<DismissibleTuningPathCard> shown(card(bow));
    shown->show();
    EXPECT_EQ(texts(shown.get(), "path-count"), QStringList{"0 of 4"});
    EXPECT_EQ(texts(shown.get(), "path-heading"), QStringList{"Next: Initial setup"});
    // No setup session exists yet, so the card passes the workflow id with an empty session,
    // meaning a fresh start.
    named<QPushButton>(shown.get(), "path-open")->click();
    EXPECT_EQ(opened->first, "setup");
    EXPECT_FALSE(opened->second);

    // An unfinished session turns "Next" into "Continue", and the click must now hand over that
    // very session.
    const TuningSession open = store(*bow.id, "setup", false);
    settle();
    EXPECT_EQ(texts(shown.get(), "path-heading"), QStringList{"Continue: Initial setup"});
    EXPECT_EQ(named<QPushButton>(shown.get(), "path-open")->text(), "Continue initial setup");
    named<QPushButton>(shown.get(), "path-open")->click();
    EXPECT_EQ(opened->second->id, open.id);

    // Setup and paper are now both finished, which gives two done stages and brings up the
    // next-level part of the card.
    const TuningSession setup = store(*bow.id, "setup", true, allOk("setup"), 30);
    store(*bow.id, "paper", true, allOk("paper"));
    settle();
    EXPECT_TRUE(named(shown.get(), "next-level"));
    // Dismissing stores the number of done stages, here 2, under a key that contains the bow's id.
    // That is why the other bow's card still shows, while a new card for the same bow starts
    // hidden.
    named<QToolButton>(shown.get(), "dismiss")->click();
    settle();
    EXPECT_FALSE(shown->cardShown());
    EXPECT_EQ(database->getSetting("tuning_path_dismissed:" + QString::number(*bow.id)), "2");
    std::unique_ptr<DismissibleTuningPathCard> otherCard(card(other));
    EXPECT_TRUE(otherCard->cardShown());
    std::unique_ptr<DismissibleTuningPathCard> again(card(bow));
    EXPECT_FALSE(again->cardShown());
    // A third finished stage no longer matches the stored 2, so the hidden card comes back while
    // it is open.
    const TuningSession bare = store(*bow.id, "bareshaft", true, allOk("bareshaft"));
    settle();
    EXPECT_TRUE(again->cardShown());
    // Only paper is left finished, so the count is 1. The card shows whenever the count differs
    // from the stored one, not just when it has grown.
    stores.tuning->remove(*bare.id);
    stores.tuning->remove(*setup.id);
    settle();
    EXPECT_TRUE(again->cardShown()) << "one done stage differs from the stored two";
    // A stored value that is not a number counts as no dismissal.
    database->setSetting("tuning_path_dismissed:" + QString::number(*bow.id), "x");
    std::unique_ptr<DismissibleTuningPathCard> bad(card(bow));
    EXPECT_TRUE(bad->cardShown());
}

TEST_F(TuneScreensGuide, MakerSystemsAndTheirDetails)
{
    addArcher();
    const BowProfile hoyt = addBow();
    auto *guide = new BowTuningGuideScreen(registry, hoyt, TearDir::nockLeft);
    host = std::make_unique<Host>(guide);
    // Before any choice the guide picks a system from the bow itself, and for this bow it is one
    // of the Hoyt ones.
    const std::optional<BowTuningSystem> matched = guide->_system();
    ASSERT_TRUE(matched);
    EXPECT_TRUE(matched->id.startsWith("hoyt_"));
    EXPECT_TRUE(named(guide, "system-chips"));
    // A system chosen by hand takes the place of the matched one.
    guide->chooseSystem("hoyt_yoke");
    settle();
    EXPECT_EQ(guide->_system()->id, "hoyt_yoke");

    // The choice is not limited to the bow's maker: a Mathews system can be opened for this Hoyt
    // bow.
    guide->chooseSystem("mathews_lst");
    guide->setTear(TearDir::nockHigh);
    settle();
    EXPECT_EQ(texts(guide, "pill-text"), (QStringList{tuningConfidenceLabel(TuningConfidence::partial),
                                                      "No press for this adjustment", "5/32 in hex key"}));
    EXPECT_TRUE(texts(guide, "correction").first().contains("Limb Shift Technology (LST) has no built-in vertical"));
    guide->chooseSystem("bowtech_deadlock");
    guide->setTear(TearDir::nockLow);
    settle();
    // Compared with the system's own table entry, so the test checks that the low-nock text is the
    // one selected without fixing its wording.
    EXPECT_EQ(texts(guide, "correction").first(), BowTuningSystem::byId(QString("bowtech_deadlock"))->vertical->nockLow);
    guide->chooseSystem("mission_shims");
    // This system has a centre-shot part but neither cam timing nor cautions, and those sections
    // must be left out entirely instead of appearing empty.
    settle();
    EXPECT_TRUE(named(guide, "centre-shot"));
    EXPECT_FALSE(named(guide, "cam-timing"));
    EXPECT_FALSE(named(guide, "cautions"));
    guide->chooseSystem("xpedition_nexlite");
    settle();
    EXPECT_FALSE(shows(guide, "Details"));

    // Exactly 60 characters pass unchanged. The second string has 56 + 2 + 4 = 62, so it is
    // shortened, and the spaces before the cut are dropped: the dots follow the last b directly.
    QString sixty(60, 'a'), sixtyOne = QString(56, 'b') + "  cdef";
    EXPECT_EQ(BowTuningGuideScreen::shortFact(sixty), sixty);
    EXPECT_EQ(BowTuningGuideScreen::shortFact(sixtyOne), QString(56, 'b') + "...");

    // Records the addresses it is asked to open, so the test can see whether a source reached the
    // opener at all.
    RecordingUrlOpener opener;
    registry.addExternal<UrlOpener>(opener);
    // A source without an address must not reach the opener. The message gives its title instead,
    // so the reader has something to search for.
    guide->openSource({"Mathews FAQ", QString(), true});
    EXPECT_EQ(barTexts(guide).last(), "Couldn't open that link. You can find it by searching for \"Mathews FAQ\".");
    EXPECT_TRUE(opener.opened.isEmpty());
    guide->openSource({"Maker page", "https://example.test/manual.pdf", true});
    EXPECT_EQ(opener.opened.size(), 1);

    // No system matches this maker, so the guide shows its empty state and no header.
    auto *none = new BowTuningGuideScreen(registry, addBow("Nobody", "Plain"), TearDir::nockLeft);
    host = std::make_unique<Host>(none);
    EXPECT_TRUE(named(none, "empty-state"));
    EXPECT_FALSE(named(none, "guide-header"));
}

TEST_F(TuneScreensBroadhead, PicksTwoGroupsAndGivesTheVerdict)
{
    const ArcherProfile archer = addArcher();
    auto *screen = new BroadheadCheckScreen(registry);
    host = std::make_unique<Host>(screen);
    EXPECT_TRUE(named(screen, "need-two"));
    // Three arrows, recorded 600 seconds before the next group. The list comes back newest first,
    // so this group is list.last() and the two-arrow one is list.first().
    groups->add(plottedGroup(*archer.id, {{0.02, 0.0}, {-0.02, 0.0}, {0.0, 0.02}}, clock.now().addSecs(-600)));
    groups->add(plottedGroup(*archer.id, {{0.3, 0.0}, {0.32, 0.0}}, clock.now()));
    settle();
    const QList<PhotoGroupSession> list = groups->forArcher(*archer.id);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(BroadheadCheckScreen::groupLabel(list.first()), "Dec 13 10:00 AM · " + RoundFormat::byId(u"wa18").name()
                                                                   + " · 2 arrows");
    // The broadhead side has only two arrows. That is too few for a verdict, so the page gives no
    // distance, just one piece of advice.
    screen->chooseFieldPoints(list.last().id);
    screen->chooseBroadheads(list.first().id);
    settle();
    EXPECT_EQ(texts(screen, "result-title"), QStringList{"Not enough arrows to say yet"});
    EXPECT_FALSE(named(screen, "result-detail"));
    EXPECT_EQ(texts(screen, "advice").size(), 1);
    // The same three-arrow group now stands on both sides. Its centre coincides with itself, which
    // gives 0.0 in and the verdict that they group together.
    screen->chooseBroadheads(list.last().id);
    settle();
    EXPECT_EQ(texts(screen, "result-title"), QStringList{"Broadheads and field points group together"});
    EXPECT_TRUE(texts(screen, "result-detail").first().startsWith("The two group centres are 0.0 in apart at"));
}

TEST_F(TuneScreensYoke, CardStepsMirrorsAndResets)
{
    addArcher();
    const BowProfile bow = addBow();
    auto *tracker = new YokeTuneTracker(*database, *bow.id, clock);
    host = std::make_unique<Host>(tracker);
    EXPECT_FALSE(named(tracker, "baseline"));
    QWidget *top = named(tracker, "top-cam");
    // One click adds 0.5 to this leg and takes 0.5 from the other, so two clicks give +1.0 and
    // -1.0.
    named<QToolButton>(named(top, "left-leg"), "plus")->click();
    settle();
    // The card is looked up again after each update, so the test does not depend on the old widget
    // surviving it.
    top = named(tracker, "top-cam");
    named<QToolButton>(named(top, "left-leg"), "plus")->click();
    settle();
    top = named(tracker, "top-cam");
    EXPECT_EQ(named<QLabel>(named(top, "left-leg"), "count")->text(), "+1.0");
    EXPECT_EQ(named<QLabel>(named(top, "right-leg"), "count")->text(), "-1.0");
    // Right minus left is -1.0 - 1.0 = -2.0, and a negative net means a pull toward the left leg.
    EXPECT_EQ(texts(top, "net"), QStringList{"Net (right - left): -2.0 -- pulling the cam toward the left leg"});
    // Rejecting the question must keep the count at 1.0; the reset happens only through the
    // confirm button below.
    QDialog *ask = tracker->_resetCam(YokeTwists::Cam::top);
    EXPECT_TRUE(shows(ask, "Reset this cam's twist count?"));
    ask->reject();
    settle();
    EXPECT_EQ(tracker->twists().count(YokeTwists::Cam::top, YokeTwists::Leg::left), 1.0);
    ask = tracker->_resetCam(YokeTwists::Cam::top);
    named<QPushButton>(ask, "confirm")->click();
    settle();
    EXPECT_EQ(tracker->twists().count(YokeTwists::Cam::top, YokeTwists::Leg::left), 0.0);
    EXPECT_EQ(texts(tracker, "baseline"), QStringList{"Baseline set Dec 13, 2026"});
    EXPECT_FALSE(named(tracker, "over-limit"));
    // The count is written straight to the settings, and a second tracker is built to load it. 6.5
    // is past the limit, which marks both the page and the right leg's own label.
    database->setSetting("yoke." + QString::number(*bow.id) + ".top.right", "6.5");
    auto *over = new YokeTuneTracker(*database, *bow.id, clock);
    host = std::make_unique<Host>(over);
    EXPECT_TRUE(named(over, "over-limit"));
    EXPECT_TRUE(named<QLabel>(named(named(over, "top-cam"), "right-leg"), "count")->property("over").toBool());
}

TEST_F(TuneScreensHub, Screenshots)
{
    const ArcherProfile archer = addArcher("beginner", false);
    const BowProfile bow = addBow();
    const ArrowProfile arrow = addArrow();
    makeActive(bow.id, arrow.id);
    screenshots("hub_empty", [&] { return new TuningScreen(registry, std::nullopt); });

    store(*bow.id, "setup", true, allOk("setup"), 96, "Timing was a half twist out");
    // A paper session that is finished but skipped one step. It is reused below to show a path
    // stage that is done with a gap.
    TuningSteps gap = allOk("paper");
    gap["far"] = {{"status", "skipped"}};
    store(*bow.id, "paper", true, gap, 72);
    store(*bow.id, "bareshaft", false, {{"shoot", {{"result", "With the fletched group"}}}}, 3);
    MaintenanceReminder r;
    r.title = "Wax the string";
    r.bowId = bow.id;
    r.intervalDays = 14;
    r.nextDate = clock.now().addDays(-2);
    reminders->save(r);
    // The optional arguments are the picture size and a function that prepares the page before it
    // is taken, here by selecting the newest session.
    screenshots("hub_selection", [&] { return new TuningScreen(registry, bow.id); }, {480, 1800}, [](QWidget *page) {
        static_cast<TuningScreen *>(page)->selectNewest();
    });

    // The step page: a tear read with a suggestion, the drawn answers, attempts.
    TuningSession paper;
    // This session is never stored. Each page gets it as a starting draft, so the answers set in
    // one picture do not carry over to the next.
    paper.bowId = *bow.id;
    paper.workflow = "paper";
    paper.startedAt = clock.now();
    screenshots("step_suggestion", [&] {
        auto *s = new TuningSessionScreen(registry, paper);
        // The reading goes in through photoReadPatch, not as a plain result, so the page has a
        // photo reading to present as a suggestion.
        s->_set("distance", photoReadPatch("Nock left", "Slit runs left of the hole.", 0.62));
        return s;
    }, {480, 1400});
    screenshots("step_feedback", [&] {
        auto *s = new TuningSessionScreen(registry, paper);
        // The order matters: the first answer has to be set before _newAttempt and the second
        // after it, so that the page has two attempts to compare, 1.60 and then 1.20.
        s->_set("distance", {{"result", "Nock left"}, {"lengthDia", "1.60"}});
        s->_newAttempt("distance");
        s->_set("distance", {{"result", "Nock left"}, {"lengthDia", "1.20"}, {"reading", "Nock left -- Confidence 91%."}});
        return s;
    }, {480, 1600});
    TuningSession setup = paper;
    setup.workflow = "setup";
    screenshots("step_left_handed", [&] {
        auto *s = new TuningSessionScreen(registry, setup);
        s->goTo(1);
        s->_set("centershot", {{"result", "Point left"}});
        return s;
    }, {480, 1200});
    screenshots("summary", [&] {
        auto *s = new TuningSessionScreen(registry, setup);
        // One answered step, one skipped and one still open despite having a result, so the
        // summary shows all three states together.
        s->_set("timing", {{"result", "Together"}});
        s->_set("centershot", {{"status", "skipped"}});
        s->_set("nock", {{"status", "open"}, {"result", "Nock low"}});
        s->goTo(5);
        return s;
    });
    screenshots("sheet_notes", [&] {
        auto *s = new TuningSessionScreen(registry, setup);
        s->_set("timing", {{"result", "Together"}});
        s->openNotesSheet();
        return s;
    });
    screenshots("sheet_next_stage", [&] {
        auto *page = new QWidget;
        // The prompt is put off until the event loop runs, by which time the page has been
        // returned to the caller. With the page as context, Qt drops the call if the page is
        // deleted first. The bow's id is copied into the lambda.
        QTimer::singleShot(0, page, [this, page, id = *bow.id] {
            promptNextTuningStage(page, registry, id, *TuningPath::stage("bareshaft"));
        });
        return page;
    });
    // With setup and paper from above, four workflows now have a finished session, and paper still
    // carries its skipped step.
    store(*bow.id, "bareshaft", true, allOk("bareshaft"), 2);
    store(*bow.id, "walkback", true, allOk("walkback"), 1);
    screenshots("path_done_gaps", [&] {
        return new DismissibleTuningPathCard(*stores.tuning, *database, bow, {});
    }, {480, 260});
    // A second bow with nothing but the gapped paper session, so its path has a done stage with no
    // finished setup before it.
    const BowProfile fresh = addBow("Mathews", "Lift X");
    store(*fresh.id, "paper", true, gap, 10);
    screenshots("path_nodes", [&] {
        return new DismissibleTuningPathCard(*stores.tuning, *database, fresh, {});
    }, {480, 260});
    screenshots("guide_no_system", [&] { return new BowTuningGuideScreen(registry, addBow("Nobody", "Plain"), TearDir::nockLeft); });
    screenshots("guide_details", [&] {
        auto *g = new BowTuningGuideScreen(registry, bow, TearDir::nockLeft);
        g->chooseSystem("bowtech_deadlock");
        return g;
    }, {480, 1800}, [](QWidget *page) {
        // Opens every section so that the details are in the picture.
        for (auto *section : page->findChildren<ExpandableSection *>())
            section->setExpanded(true);
    });
    // The older group averages 0.0075 on both axes, while the newer one averages -0.35 and 0.1, so
    // the two centres lie clearly apart. Newest first again means last() is the field-point group
    // and first() the broadheads.
    groups->add(plottedGroup(*archer.id, {{0.05, 0.02}, {-0.03, 0.04}, {0.01, -0.03}, {0.0, 0.0}}, clock.now().addSecs(-900)));
    groups->add(plottedGroup(*archer.id, {{-0.35, 0.1}, {-0.4, 0.15}, {-0.3, 0.05}}, clock.now()));
    screenshots("broadhead", [&] {
        auto *b = new BroadheadCheckScreen(registry);
        const QList<PhotoGroupSession> list = groups->forArcher(*archer.id);
        b->chooseFieldPoints(list.last().id);
        b->chooseBroadheads(list.first().id);
        return b;
    }, {480, 1300});
    // Opposite counts on the two legs, both past the limit, give a net of -6.5 - 6.5 = -13.0. The
    // settings must be written before the tracker is built, as it loads them from the database.
    database->setSetting("yoke." + QString::number(*bow.id) + ".top.left", "6.5");
    database->setSetting("yoke." + QString::number(*bow.id) + ".top.right", "-6.5");
    database->setSetting("yoke." + QString::number(*bow.id) + ".hasBottom", "1");
    screenshots("yoke_over_limit", [&] { return new YokeTuneTracker(*database, *bow.id, clock); }, {480, 700});
}
