/*
 * Checks that arrows from finished rounds and practice sessions reach the active bow's log, and
 * that service items turn the bow's total into statuses and reminders. The odometer is built over
 * the archer, practice, reminder and round stores, all on one database and one test clock. A
 * change in a source store asks for a pass that runs later from the event loop, so a test edits a
 * store, lets the loop run and then reads the log. Counting begins with ensureStarted(); a round
 * finished earlier stays out.
 */
#include "data/odometer/bow_odometer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"

#include "data/store_test_db.h"

#include <QCoreApplication>

namespace {

class PracticeOdometer : public StoreTestDb
{
protected:
    void SetUp() override
    {
        StoreTestDb::SetUp();
        bow = addBow();
        archers = std::make_unique<ArcherRepository>(*db, clock);
        archers->load();
        ArcherProfile me;
        me.name = QStringLiteral("Me");
        // The rounds and sessions below name no bow, so their arrows go to the one that is active
        // on the archer's profile.
        me.activeBowId = bow;
        archer = *archers->save(me).id;
        rounds = std::make_unique<ShootRepository>(*db, clock);
        practice = std::make_unique<PracticeSessionRepository>(*db, clock);
        reminders = std::make_unique<ReminderRepository>(*db, clock);
        rounds->load();
        practice->load();
        reminders->load();
        odometer = std::make_unique<BowOdometerRepository>(*db, *archers, *practice, *reminders, *rounds, clock);
        odometer->load();
    }

    // A finished ring round of `arrows` arrows (or a 3D round of that many targets).
    ShootRound finishedRound(int arrows, bool threeD = false, std::optional<qint64> shooter = std::nullopt)
    {
        NewRound spec;
        spec.shooters = {NewShooter{QStringLiteral("Me"), shooter ? shooter : std::optional<qint64>(archer)}};
        spec.format = threeD ? QStringLiteral("3d") : QStringLiteral("wa18");
        spec.name = QStringLiteral("Club night");
        spec.targetCount = threeD ? arrows : 0;
        const ShootRound round = rounds->createRound(spec);
        const qint64 ra = round.archers.first().id;
        // A ring round fills ends of six: i = 7 goes to end 1, arrow 1. A 3D round gets one score
        // per target, so 20 targets later count as 20 arrows.
        for (int i = 0; i < arrows; ++i) {
            if (threeD)
                rounds->setScore(ra, i, 10);
            else
                rounds->setArrow(ra, i / 6, i % 6, 9, false);
        }
        rounds->finishRound(round.id);
        // Read again by id, because `round` was taken before the arrows and the finish were
        // stored.
        return *rounds->byId(round.id);
    }
    // Runs the queued passes. Without it a test would read the log as it stood before its last
    // edits.
    void settle() { QCoreApplication::processEvents(); }

    qint64 bow = 0, archer = 0;
    std::unique_ptr<ArcherRepository> archers;
    std::unique_ptr<ShootRepository> rounds;
    std::unique_ptr<PracticeSessionRepository> practice;
    std::unique_ptr<ReminderRepository> reminders;
    // Declared last and so destroyed first, before the stores that were handed to its constructor.
    std::unique_ptr<BowOdometerRepository> odometer;
};

} // namespace

TEST_F(PracticeOdometer, CountsRoundsAndSessionsOnceAfterItStarted)
{
    finishedRound(36);
    settle();
    odometer->sync();
    EXPECT_TRUE(odometer->log().isEmpty()) << "nothing counts before the odometer starts";

    // Puts the start clearly after the first round's finish; at the same clock reading the two
    // could not be told apart.
    clock.advanceMs(1000);
    odometer->ensureStarted();
    const ShootRound ring = finishedRound(36);
    settle();
    ASSERT_EQ(odometer->log().size(), 1);
    EXPECT_EQ(odometer->log().first().arrows, 36);
    // The key ties the entry to its round, and the repeated sync below must still give 36, not 72.
    EXPECT_EQ(odometer->log().first().sourceKey, QStringLiteral("round:") + *ring.uuid);
    EXPECT_EQ(odometer->log().first().note, QStringLiteral("Club night"));
    odometer->sync();
    EXPECT_EQ(odometer->totalFor(bow), 36);

    finishedRound(20, true);
    // A finished session without arrows. It must add no log entry, which the count of 3 at the end
    // confirms: ring round, 3D round and the session of 24.
    PracticeSessionEntry empty;
    empty.archerId = archer;
    empty.startedAt = clock.now();
    empty.endedAt = clock.now();
    empty.formatLabel = QStringLiteral("Eyes-closed draw");
    practice->add(empty);
    PracticeSessionEntry counted = empty;
    counted.formatLabel = QStringLiteral("WA 18m");
    counted.totalArrows = 24;
    practice->add(counted);
    settle();
    EXPECT_EQ(odometer->totalFor(bow), 36 + 20 + 24);

    // Another archer's round, and one finished 13 hours ago, count nothing.
    ArcherProfile other;
    other.name = QStringLiteral("Other");
    const qint64 otherId = *archers->save(other).id;
    finishedRound(12, false, otherId);
    // The clock is turned back only while the round is shot and finished, so its stamps are old
    // when the pass runs at the present time.
    clock.advanceMs(-13LL * 3600 * 1000);
    const ShootRound old = finishedRound(18);
    clock.advanceMs(13LL * 3600 * 1000);
    settle();
    odometer->sync();
    EXPECT_EQ(odometer->totalFor(bow), 80);
    EXPECT_EQ(odometer->logFor(bow).size(), 3);
    (void)old;
}

TEST_F(PracticeOdometer, ABurstGivesOnePassAndAChangeDuringAPassExactlyOneMore)
{
    odometer->ensureStarted();
    int before = odometer->passCount();
    // Three notifications from two stores, with no event loop run between them, must merge into
    // one pass.
    practice->load();
    practice->load();
    archers->load();
    EXPECT_EQ(odometer->passCount(), before) << "passes run from the event loop";
    settle();
    EXPECT_EQ(odometer->passCount(), before + 1);

    // The pass's own reload notifies; a listener that changes the archers twice then
    // asks for exactly one more pass.
    bool once = true;
    // The flag limits the listener to one reaction. Without it every pass would reload the stores,
    // ask for another pass and never settle.
    QObject::connect(odometer.get(), &Repository::changed, [&] {
        if (once) {
            once = false;
            archers->load();
            practice->load();
        }
    });
    finishedRound(6);
    before = odometer->passCount();
    settle();
    // One pass for the finished round and one for the listener's two reloads together; the second
    // settle shows that nothing is left queued.
    EXPECT_EQ(odometer->passCount(), before + 2);
    settle();
    EXPECT_EQ(odometer->passCount(), before + 2);
}

TEST_F(PracticeOdometer, ServiceStatusAndTotals)
{
    BowServiceItem item;
    item.bowId = bow;
    item.name = QStringLiteral("Wax");
    item.intervalArrows = 500;
    struct Case
    {
        int since;
        ServiceStatus status;
    };
    // With an interval of 500, `soon` starts at 450 arrows and `due` at 500 itself. The negative
    // mark gives the wanted distance: 0 - (-449) = 449.
    for (const Case &c : {Case{449, ServiceStatus::ok}, Case{450, ServiceStatus::soon}, Case{500, ServiceStatus::due}}) {
        item.lastDoneArrows = -c.since; // no log: a total of 0
        EXPECT_EQ(odometer->statusOf(item), c.status) << c.since;
    }
    // A mark above the total would give 0 - 100 = -100; the result is held at 0.
    item.lastDoneArrows = 100;
    EXPECT_EQ(odometer->arrowsSince(item), 0);

    odometer->ensureItems(bow);
    ASSERT_EQ(odometer->itemsFor(bow).size(), 4);
    EXPECT_EQ(odometer->itemsFor(bow).last().name, QStringLiteral("Replace the string and cables"));
    odometer->setTotal(bow, 1200);
    for (const BowServiceItem &i : odometer->itemsFor(bow))
        odometer->markServiced(i);
    // Gives the correction a later stamp than the first entry, so that it is plainly the newest
    // one, which logFor() lists first.
    clock.advanceMs(1000);
    odometer->setTotal(bow, 1000);
    EXPECT_EQ(odometer->totalFor(bow), 1000);
    EXPECT_EQ(odometer->logFor(bow).first().arrows, -200);
    EXPECT_EQ(odometer->logFor(bow).first().note, QStringLiteral("Total set to 1000"));
    // Marks above the lowered total come down with it. Left at 1200, an item would show 0 arrows
    // since service until the bow had shot 200 more.
    for (const BowServiceItem &i : odometer->itemsFor(bow))
        EXPECT_EQ(i.lastDoneArrows, 1000);
    const int entries = int(odometer->log().size());
    odometer->setTotal(bow, 1000);
    EXPECT_EQ(odometer->log().size(), entries);
}

TEST_F(PracticeOdometer, ADueItemWritesOneReminderPerPeriod)
{
    odometer->ensureItems(bow);
    // One arrow short of the wax interval of 500, so the next single arrow is the one that makes
    // it due.
    odometer->addManual(bow, 499);
    EXPECT_TRUE(reminders->reminders().isEmpty());
    odometer->addManual(bow, 1);
    ASSERT_EQ(reminders->reminders().size(), 1);
    const MaintenanceReminder reminder = reminders->reminders().first();
    EXPECT_EQ(reminder.title, QStringLiteral("Wax the string and cables"));
    EXPECT_EQ(reminder.notes, QStringLiteral("500 arrows since this was last done (every 500). Mark it done in the Bow "
                                             "odometer to start counting again."));
    EXPECT_EQ(reminder.intervalDays, 30);
    EXPECT_EQ(reminder.nextDate, QDateTime(clock.now().date(), QTime(0, 0)));
    // At 600 the item is still due, but its reminder for this period is already written.
    odometer->addManual(bow, 100);
    EXPECT_EQ(reminders->reminders().size(), 1);
    // Servicing at 600 starts a new period, so the next 500 arrows (1100 - 600) make the item due
    // a second time.
    odometer->markServiced(odometer->itemsFor(bow).first());
    odometer->addManual(bow, 500);
    const auto waxes = std::count_if(reminders->reminders().begin(), reminders->reminders().end(),
                                     [](const MaintenanceReminder &r) { return r.title.startsWith(QLatin1String("Wax")); });
    EXPECT_EQ(waxes, 2);
}

TEST_F(PracticeOdometer, AFailedReminderLeavesTheItemUnmarked)
{
    odometer->ensureItems(bow);
    // With the table renamed away, writing the reminder fails in the middle of addManual().
    sql().execute(QStringLiteral("ALTER TABLE reminders RENAME TO reminders_gone"));
    EXPECT_ANY_THROW(odometer->addManual(bow, 600));
    sql().execute(QStringLiteral("ALTER TABLE reminders_gone RENAME TO reminders"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bow_service_items WHERE alerted = 1")).toInt(), 0);
    // The next change tries again and succeeds.
    odometer->addManual(bow, 1);
    // The 600 arrows outlived the failure: 600 + 1 is past the wax interval, while 1 alone would
    // not be. An item marked as alerted without its reminder would not have been tried again.
    EXPECT_EQ(reminders->reminders().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bow_service_items WHERE alerted = 1")).toInt(), 1);
}

TEST_F(PracticeOdometer, NoActiveBowWaitsAndTwoShootersOfOneArcherLogOnce)
{
    ArcherProfile me = *archers->active();
    me.activeBowId.reset();
    archers->save(me);
    clock.advanceMs(1000);
    odometer->ensureStarted();
    NewRound spec;
    // Both shooters are the same archer and shoot one arrow each, yet the round gives one entry of
    // 1 arrow.
    spec.shooters = {NewShooter{QStringLiteral("Me"), archer}, NewShooter{QStringLiteral("Me again"), archer}};
    spec.format = QStringLiteral("wa18");
    const ShootRound round = rounds->createRound(spec);
    for (const RoundArcher &shooter : round.archers)
        rounds->setArrow(shooter.id, 0, 0, 10, false);
    rounds->finishRound(round.id);
    settle();
    EXPECT_TRUE(odometer->log().isEmpty()) << "no active bow";

    // The round was left waiting, not dropped: saving the profile with a bow brings the pass that
    // logs it.
    me.activeBowId = bow;
    archers->save(me);
    settle();
    ASSERT_EQ(odometer->log().size(), 1);
    EXPECT_EQ(odometer->totalFor(bow), 1);
}
