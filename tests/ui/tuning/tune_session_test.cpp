// The guided tuning session: opening, saving, leaving, attempts, notes, finishing
// with its celebration and next-stage offer, deleting, reopening, and the step page.

#include "cloud/connectivity_service.h"
#include "common/tear_image_generator.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "platform/network_status.h"
#include "ui/tuning/tune_fixture.h"

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>

namespace {

// Gives every test one archer, one bow and at most one hosted screen. The stores, the clock, the
// hand-driven timers and the celebrations come from the base fixture, so a test decides when time
// passes and reads the store directly to see what the screen has written.
class TuneScreensSession : public TuneFixture
{
protected:
    TuneScreensSession()
    {
        addArcher();
        bow = addBow();
    }

    // The session carries no id, which is what makes the screen treat it as new: it stays a draft
    // in memory until its first change stores it. It belongs to the fixture's bow unless the test
    // sets another bowId.
    TuningSession fresh(const QString &workflow)
    {
        TuningSession s;
        s.bowId = *bow.id;
        s.workflow = workflow;
        s.startedAt = clock.now();
        return s;
    }
    // Takes either a whole session or the id of a stored one. The new screen and host are built
    // first and only then replace the old host, so take the returned pointer afresh after each
    // call, as the tests do, and don't use one from an earlier call.
    TuningSessionScreen *open(TuningSessionScreen::Opening opening)
    {
        auto *screen = new TuningSessionScreen(registry, std::move(opening));
        host = std::make_unique<Host>(screen);
        return screen;
    }
    // Searches only the screen's page. The rows follow the step order, so first() is the row of
    // the workflow's first step, which is "timing" in the setup workflow.
    QStringList summarySubtitles(const TuningSessionScreen *screen)
    {
        return texts(screen->page(), QStringLiteral("summary-subtitle"));
    }
    QPushButton *bar(const TuningSessionScreen *screen, const QString &name)
    {
        return named<QPushButton>(screen, name);
    }
    // Filters by workflow alone: finished and open sessions count alike, whichever bow they belong
    // to. Tests use its size to tell an update of a row from an added row.
    QList<TuningSession> live(const QString &workflow) const
    {
        QList<TuningSession> out;
        for (const TuningSession &s : stores.tuning->sessions())
            if (s.workflow == workflow)
                out << s;
        return out;
    }
    // The file name is fixed, so a second call in the same test would overwrite the first picture.
    QString tearPhoto(const QString &label)
    {
        TearImageSpec spec = randomTearSpec(7, label, 0, 3.0, 3.4);
        const QString path = dir.file(QStringLiteral("tear.jpg"));
        generateTearImage(spec, 7).save(path, "JPEG", 92);
        return path;
    }

    BowProfile bow;
    // Its stack is expected to have a depth of 1 once the session screen has closed itself.
    std::unique_ptr<Host> host;
};

} // namespace

TEST_F(TuneScreensSession, OpensOnTheFirstOpenStepOrTheSummary)
{
    // Two steps are left open, so the test shows that the first of them wins: the nocking point at
    // index 2, not the later peep step. The index counts from zero and the label from one, hence
    // "Step 3 of 5".
    TuningSteps middle = allOk("setup");
    middle.remove("nock");
    middle.remove("peep");
    const TuningSession partly = store(*bow.id, "setup", false, middle);
    TuningSessionScreen *screen = open(*partly.id);
    EXPECT_EQ(screen->index(), 2);
    EXPECT_EQ(texts(screen, "step-count"), QStringList{"Step 3 of 5"});
    EXPECT_TRUE(shows(screen, "Nocking point"));

    // Every step is done but the session isn't finished. With no open step to land on, the screen
    // goes to the summary.
    const TuningSession done = store(*bow.id, "paper", false, allOk("paper"));
    screen = open(*done.id);
    EXPECT_TRUE(screen->onSummary());
    EXPECT_TRUE(shows(screen, "How it went"));
    EXPECT_EQ(texts(screen, "step-count"), QStringList{"Summary"});

    // A session that has not loaded shows the bare page until the store has it.
    screen = open(qint64(9999));
    EXPECT_FALSE(screen->loaded());
    EXPECT_TRUE(shows(screen, "Tuning"));
}

TEST_F(TuneScreensSession, ANewSessionIsStoredAtItsFirstChangeAndDropsTheOlderOpenOne)
{
    const TuningSession older = store(*bow.id, "setup", false, {{"timing", {{"result", "Together"}}}});
    TuningSessionScreen *screen = open(fresh("setup"));
    // Going back from a new session without a change must store nothing, so the older session is
    // still the only one.
    screen->backRequested();
    settle();
    EXPECT_EQ(live("setup").size(), 1);

    screen = open(fresh("setup"));
    // This first change both stores the draft and removes the older open session of the same
    // workflow. The count stays at 1 throughout, so only the id shows that the row is a different
    // one.
    screen->_set("timing", {{"result", "Top stops first"}});
    const QList<TuningSession> now = live("setup");
    ASSERT_EQ(now.size(), 1);
    EXPECT_NE(now.first().id, older.id);
    // The draft has to take over the stored row's id and uuid; otherwise the next change would add
    // a second row instead of updating this one.
    EXPECT_EQ(screen->draft().id, now.first().id);
    EXPECT_EQ(screen->draft().uuid, now.first().uuid);
    EXPECT_EQ(now.first().steps["timing"]["result"], "Top stops first");
    // Later changes update the same row.
    screen->_set("timing", {{"result", "Together"}});
    EXPECT_EQ(live("setup").size(), 1);
    EXPECT_EQ(live("setup").first().steps["timing"]["result"], "Together");
}

TEST_F(TuneScreensSession, SkippedStaysUntilTheStepIsLeftAgain)
{
    TuningSessionScreen *screen = open(fresh("setup"));
    bar(screen, "side")->click(); // "Skip this step"
    settle();
    EXPECT_EQ(screen->index(), 1);
    bar(screen, "back")->click();
    settle();
    // Answering the step after coming back to it records the result but doesn't lift the skip.
    screen->_set("timing", {{"result", "Together"}});
    // The setup steps have the indexes 0 to 4, so 5 is the summary. The jump doesn't count as
    // leaving the step by its main button, and the status stays as it was.
    screen->goTo(5);
    EXPECT_EQ(summarySubtitles(screen).first(), "Skipped · Together");
    screen->goTo(0);
    ASSERT_EQ(bar(screen, "main")->text(), "Next step");
    // Leaving by the main button is what turns the skipped status into "ok", in the store as well
    // as on the summary.
    bar(screen, "main")->click();
    settle();
    screen->goTo(5);
    EXPECT_EQ(summarySubtitles(screen).first(), "Dialed in · Together");
    EXPECT_EQ(live("setup").first().steps["timing"]["status"], "ok");
}

TEST_F(TuneScreensSession, NewAttemptsCountOnThePageAndInTheSummary)
{
    TuningSessionScreen *screen = open(fresh("setup"));
    screen->_set("timing", {{"result", "Top stops first"}});
    // A result that calls for a change turns the main button into the one that starts another
    // attempt. A result that reads clean would make it "Next step".
    ASSERT_EQ(bar(screen, "main")->text(), "I made the change -- check again");
    bar(screen, "main")->click();
    settle();
    screen->_set("timing", {{"result", "Bottom stops first"}});
    bar(screen, "main")->click();
    settle();
    // The first attempt has no click of its own: two changes made after attempts 1 and 2 lead to
    // attempt 3.
    EXPECT_EQ(texts(screen, "attempt-chip"), QStringList{"Attempt 3"});
    EXPECT_TRUE(named(screen, "history"));
    // A new attempt starts without a result, so there is nothing to move on with until one is
    // picked.
    EXPECT_FALSE(named<QPushButton>(screen, "main")->isEnabled());
    screen->_set("timing", {{"result", "Together"}});
    EXPECT_TRUE(texts(screen, "").contains("Attempt 3: reads clean now -- dialed in for this step."));
    screen->goTo(5);
    EXPECT_EQ(summarySubtitles(screen).first(), "Dialed in · Together · 3 attempts");
}

TEST_F(TuneScreensSession, NotesTypedJustBeforeBackAreStored)
{
    TuningSessionScreen *screen = open(fresh("setup"));
    screen->_set("timing", {{"result", "Together"}});
    screen->goTo(5);
    auto *notes = named<QPlainTextEdit>(screen, "notes");
    ASSERT_TRUE(notes);
    notes->setPlainText("Two half twists on the top cable");
    // Half of the 600 ms delay has passed, so the notes exist only on the screen and the store
    // still has the old text.
    timers.advance(300);
    EXPECT_EQ(live("setup").first().notes, "");
    // Going back writes the waiting notes at once. The pending timer must go too, which the empty
    // timer list below checks, so that nothing is written after the screen has closed.
    screen->backRequested();
    settle();
    EXPECT_EQ(live("setup").first().notes, "Two half twists on the top cable");
    EXPECT_TRUE(timers.timers.empty());

    // Without Back the timer stores them 600 ms after the last keystroke.
    screen = open(*live("setup").first().id);
    screen->setNotes("Later");
    // Stops one millisecond short of the delay, then takes the last step, which pins the limit at
    // exactly 600.
    timers.advance(599);
    EXPECT_EQ(live("setup").first().notes, "Two half twists on the top cable");
    timers.advance(1);
    EXPECT_EQ(live("setup").first().notes, "Later");
}

TEST_F(TuneScreensSession, FinishingCelebratesCleanPathStagesAndOffersTheNext)
{
    // An empty subtitle means that no celebration is expected. The sheet flag says whether the
    // next-stage offer opens afterwards, and finishedBefore lists stages to store as finished just
    // before the case runs.
    struct Case
    {
        QString workflow;
        TuningSteps steps;
        std::optional<QString> subtitle;
        bool sheet;
        QStringList finishedBefore = {};
    };
    // A single step that isn't "ok" is enough to lose the celebration and the offer, though the
    // session can still be finished.
    TuningSteps openPaper = allOk("paper");
    openPaper["far"]["status"] = "open";
    // The cases run in order on one bow: the offer names a stage still to do.
    const QList<Case> cases = {
        {"paper", allOk("paper"), QString("Next up: Bare-shaft tuning."), true},
        {"paper", openPaper, std::nullopt, false},
        {"yoke", allOk("yoke"), std::nullopt, false},
        {"walkback", allOk("walkback"), QString("Every stage is done -- your bow is tuned."), false,
         {"setup", "bareshaft"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.workflow.toStdString());
        // Clears anything still queued, so that the celebration read below belongs to this case.
        while (celebrations->current())
            celebrations->dismiss();
        // Only the walkback case uses this. Paper was finished by the earlier cases, so adding
        // setup and bareshaft leaves walkback as the last stage, and there is nothing more to
        // offer.
        for (const QString &stage : c.finishedBefore)
            store(*bow.id, stage, true, allOk(stage));
        const TuningSession session = store(*bow.id, c.workflow, false, c.steps);
        TuningSessionScreen *screen = open(*session.id);
        ASSERT_TRUE(screen->onSummary());
        QPointer<TuningSessionScreen> guard(screen);
        bar(screen, "finish")->click();
        settle();
        EXPECT_TRUE(stores.tuning->byId(session.id)->finishedAt);
        EXPECT_EQ(host->stack->depth(), 1);
        // Comparing optionals covers both outcomes in one check: a celebration where none belongs
        // fails just like a wrong subtitle.
        EXPECT_EQ(celebrations->current() ? std::optional<QString>(celebrations->current()->subtitle) : std::nullopt,
                  c.subtitle);
        if (c.subtitle) {
            EXPECT_EQ(celebrations->current()->heading, "Stage complete");
        }
        // The offer is looked at 300 ms after finishing. With a celebration on show it has to hold
        // back, since a modal sheet would cover it.
        timers.advance(300);
        EXPECT_FALSE(QApplication::activeModalWidget()) << "waits while the celebration shows";
        // Runs in every case, also in those without a celebration, where the check below then
        // proves that no sheet turns up late.
        celebrations->dismiss();
        settle();
        QWidget *sheet = QApplication::activeModalWidget();
        EXPECT_EQ(sheet != nullptr, c.sheet);
        if (sheet) {
            EXPECT_TRUE(shows(sheet, "Next up: Bare-shaft tuning"));
            EXPECT_TRUE(named(sheet, "advanced-line"));
            EXPECT_EQ(named<QPushButton>(sheet, "start")->text(), "Start bare-shaft tuning");
            named<QPushButton>(sheet, "start")->click();
            settle();
            auto *next = qobject_cast<TuningSessionScreen *>(host->stack->top());
            ASSERT_TRUE(next);
            EXPECT_EQ(next->draft().workflow, "bareshaft");
            // The offered stage opens as an unsaved draft, so starting it and leaving again would
            // add no row.
            EXPECT_FALSE(next->draft().id);
        }
    }
    EXPECT_TRUE(timers.timers.empty());
}

TEST_F(TuneScreensSession, NoOfferWhenTheCelebrationsOutstayThirtySeconds)
{
    const TuningSession session = store(*bow.id, "setup", false, allOk("setup"));
    TuningSessionScreen *screen = open(*session.id);
    bar(screen, "finish")->click();
    settle();
    ASSERT_TRUE(celebrations->current());
    timers.advance(300);
    // The offer gives up after waiting 30 seconds for the celebrations to end. Its timer is then
    // gone, so dismissing the celebration later must not bring up a sheet out of nowhere.
    timers.advance(30000);
    EXPECT_TRUE(timers.timers.empty());
    celebrations->dismiss();
    settle();
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(TuneScreensSession, DeleteKeepItKeepsEverythingDeleteRemoves)
{
    TuningSessionScreen *screen = open(fresh("setup"));
    screen->_set("timing", {{"result", "Together"}});
    // These notes are still waiting for their timer when the dialog opens, which makes them the
    // part that is easiest to lose.
    screen->setNotes("typed just now");
    QDialog *dialog = screen->_cancel();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(shows(dialog, "Delete this tuning session?"));
    // Keeping the session has to store the waiting notes as well as leave the row in place.
    named<QPushButton>(dialog, "keep")->click();
    settle();
    ASSERT_EQ(live("setup").size(), 1);
    EXPECT_EQ(live("setup").first().notes, "typed just now");
    EXPECT_EQ(host->stack->depth(), 1);

    screen = open(*live("setup").first().id);
    dialog = screen->_cancel();
    named<QPushButton>(dialog, "delete")->click();
    settle();
    EXPECT_TRUE(live("setup").isEmpty());

    // Never stored: closes without asking.
    screen = open(fresh("setup"));
    // A null result means there was nothing to ask about: the draft has no row to delete.
    EXPECT_EQ(screen->_cancel(), nullptr);
    settle();
    EXPECT_EQ(host->stack->depth(), 1);
    EXPECT_TRUE(live("setup").isEmpty());
}

TEST_F(TuneScreensSession, AnUnknownWorkflowOpensTheBarePage)
{
    // The stored workflow id matches none the app knows. The session itself loads, but workflow()
    // is empty, so code that reads steps from it must cope with that.
    const TuningSession session = store(*bow.id, "string-walking", false, {{"x", {{"result", "y"}}}});
    TuningSessionScreen *screen = open(*session.id);
    EXPECT_TRUE(screen->loaded());
    EXPECT_FALSE(screen->workflow());
    EXPECT_TRUE(shows(screen, "Tuning"));
    // Neither leaving a step nor going back may touch the steps, so data under an unknown workflow
    // survives being opened.
    screen->_leaveStep("ok");
    screen->backRequested();
    settle();
    EXPECT_EQ(stores.tuning->byId(session.id)->steps, session.steps);
}

TEST_F(TuneScreensSession, ReopeningAnOlderSessionKeepsItAndDropsTheNewerOpenOne)
{
    const TuningSession older = store(*bow.id, "paper", true, allOk("paper"), 48);
    const TuningSession newer = store(*bow.id, "paper", false, {{"distance", {{"result", "Nock left"}}}}, 2);
    TuningSessionScreen *screen = open(*older.id);
    ASSERT_TRUE(screen->onSummary());
    // Reopening clears the finish time. Only one session of a workflow may be open on a bow, so
    // the other open one goes, even though it is the newer.
    bar(screen, "reopen")->click();
    settle();
    EXPECT_FALSE(stores.tuning->byId(newer.id));
    ASSERT_TRUE(stores.tuning->byId(older.id));
    EXPECT_FALSE(stores.tuning->byId(older.id)->finishedAt);
    EXPECT_TRUE(bar(screen, "finish"));
    // The screen goes on working on the reopened session.
    screen->_set("far", {{"result", "Opens up"}});
    EXPECT_EQ(stores.tuning->byId(older.id)->steps["far"]["result"], "Opens up");
}

TEST_F(TuneScreensSession, StepPageNotes)
{
    // Left-handed: the note shows where the step speaks of sides.
    ArcherProfile archer = *stores.archers->active();
    archer.rightHanded = false;
    stores.archers->save(archer);
    // This bow has no tuning system, so its timing step has no text about sides, and a left-handed
    // archer needs no note there.
    const BowProfile plain = addBow("Nobody", "Plain");
    TuningSession s = fresh("setup");
    s.bowId = *plain.id;
    TuningSessionScreen *screen = open(s);
    EXPECT_FALSE(named(screen, "left-handed-note")) << "timing without a system names no side";
    screen->goTo(1);
    EXPECT_TRUE(named(screen, "left-handed-note"));
    screen->goTo(4);
    EXPECT_TRUE(texts(screen, "question").first().endsWith(" Use a bubble level as the reference."));

    // "Last time" from an earlier session, hidden once the step has attempts.
    store(*bow.id, "setup", true, {{"timing", {{"result", "Top stops first"}}}}, 72);
    // fresh() uses the fixture's bow again, the one with the earlier session; the plain bow has no
    // past setup to show.
    screen = open(fresh("setup"));
    ASSERT_TRUE(named(screen, "last-time"));
    EXPECT_TRUE(texts(screen->page()).contains("Last time (Dec 10, 2026): Top stops first"));
    screen->_set("timing", {{"result", "Top stops first"}});
    // The new attempt moves the current result into the step's history, which then takes the place
    // of the "last time" line.
    screen->_newAttempt("timing");
    EXPECT_FALSE(named(screen, "last-time"));
    EXPECT_TRUE(named(screen, "history"));
}

TEST_F(TuneScreensSession, TearReadOnTheDeviceWithoutAnArrow)
{
    MemoryNetworkStatus network({QStringLiteral("none")});
    // Registered before the screen opens, so that the screen finds itself offline and the tear is
    // read on the device.
    ConnectivityService connectivity(network);
    connectivity.init();
    registry.addExternal(connectivity);
    TuningSessionScreen *screen = open(fresh("paper"));
    const QString photo = tearPhoto("Nock left");
    // The session has no arrow, so the reading has to assume a shaft size, and its text must say
    // so.
    screen->_set("distance", {{"photo", photo}});
    screen->_readTear("distance", photo);
    // The read runs in the background. readingStep() names the step it belongs to and is empty
    // again when the read ends, which is what the wait below watches.
    EXPECT_EQ(screen->readingStep(), "distance");
    // The read finishes after the user moved on: it still writes its own step.
    screen->goTo(1);
    ASSERT_TRUE(waitUntil([&] { return !screen->readingStep(); }));
    const StepEntry entry = screen->draft().steps.value("distance");
    EXPECT_TRUE(entry.value("reading").contains(" Read from the photo assuming a 0.30 in shaft (offline -- read on this "
                                                "device)."))
        << entry.value("reading").toStdString();
    EXPECT_FALSE(entry.value("lengthDia").isEmpty());
    EXPECT_EQ(screen->index(), 1);
    // The finished read is stored too, not just kept in the draft, although another step is on the
    // page.
    EXPECT_EQ(live("paper").first().steps["distance"]["reading"], entry.value("reading"));

    // Removing the photo keeps the reading and the result; "Read again" goes.
    screen->goTo(0);
    screen->_set("distance", {{"result", "Nock left"}});
    ASSERT_TRUE(named(screen, "read-again"));
    screen->_set("distance", {{"photo", ""}});
    EXPECT_FALSE(named(screen, "read-again"));
    EXPECT_EQ(screen->draft().steps["distance"]["result"], "Nock left");
    EXPECT_EQ(texts(screen, "reading"), QStringList{entry.value("reading")});

    // A photo file that has gone: says so and writes nothing.
    const TuningSteps before = screen->draft().steps;
    screen->_readTear("distance", dir.file("gone.jpg"));
    EXPECT_FALSE(screen->readingStep());
    EXPECT_EQ(barTexts(screen).last(), "Couldn't analyse the photo right now -- pick what you see below.");
    // Comparing all steps, not just this one, shows that the failed read left no trace anywhere.
    EXPECT_EQ(screen->draft().steps, before);

    // A step-photo read offline says so and reads nothing.
    screen->_readStepPhoto(*TuningWorkflow::byId("paper")->step("far"), photo);
    EXPECT_EQ(barTexts(screen).last(),
              "You're offline -- pick what you see below. The photo is kept with this session.");
    // Unlike the tear, a step photo has no reading on the device to fall back on, so offline no
    // read is even started.
    EXPECT_FALSE(screen->readingStep());
}
