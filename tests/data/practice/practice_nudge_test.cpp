/*
 * Checks what the nudge feature reads and keeps: its settings, the snapshot of an archer's state
 * that nudges are built from, and the tapped payload. The fixture wires real repositories to an
 * in-memory database and a fake clock, with a stub in place of the events source. Snapshot tests
 * change one repository at a time and build the snapshot again, so each difference comes from that
 * single change. The tap test works on the service's shared instance and has to clean up after
 * itself.
 */
#include "notifications/nudge_service.h"

#include "common/practice_stores.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FixedEvents final : public NudgeEvents
{
public:
    // Offers up to 40 events, one per day after the given time, but never more than asked for.
    // That is above the 30 the snapshot is expected to hold, so the limit seen there comes from
    // the snapshot code.
    QList<UpcomingEvent> upcoming(int count, const QDateTime &from) const override
    {
        QList<UpcomingEvent> list;
        for (int i = 0; i < 40 && list.size() < count; ++i)
            list.append({QStringLiteral("src|Shoot %1|2026-4-%2").arg(i).arg(i % 28 + 1), QStringLiteral("Shoot %1").arg(i),
                         QStringLiteral("Field"), from.addDays(i + 1)});
        return list;
    }
    // The closing bar in the prefix matters: without it, Shoot 10 to Shoot 19 would count as
    // marked too.
    bool isMarked(const QString &key) const override { return key.startsWith(QLatin1String("src|Shoot 1|")); }
};

class PracticeNudges : public ::testing::Test
{
protected:
    // Reads the stores afresh on each call, so a result taken earlier does not change and must be
    // fetched again after every edit. The arguments are matched by position.
    std::optional<NudgeSnapshot> snapshot()
    {
        return buildNudgeSnapshot({*stores.archers, *stores.draws, &events, *stores.forms, *stores.practice,
                                   *stores.profiles, *stores.programs, *stores.rounds, *stores.tuning},
                                  clock.now());
    }
    qint64 addArcher()
    {
        ArcherProfile me;
        me.name = QStringLiteral("Me");
        return *archers->save(me).id;
    }

    // Members are built in this order and destroyed in reverse. The stores take references to the
    // database and the clock, so both must come first and outlive them.
    FakeClock clock;
    std::unique_ptr<AppDatabase> db = AppDatabase::openFile(QStringLiteral(":memory:"));
    PracticeStoreSet stores{*db, clock};
    // This and the pointers below are shortcuts into stores, which keeps ownership. They must be
    // declared after it.
    ArcherRepository *archers = stores.archers.get();
    ProfileRepository *profiles = stores.profiles.get();
    ProgramRepository *programs = stores.programs.get();
    TuningRepository *tuning = stores.tuning.get();
    PracticeSessionRepository *practice = stores.practice.get();
    FixedEvents events;
};

} // namespace

TEST_F(PracticeNudges, SettingsReadTheirKeysExactly)
{
    EXPECT_EQ(NudgeService::loadSettings(*db), NudgeSettings{});
    struct Case
    {
        const char *types;
        QList<NudgeType> expected;
    };
    // Names must match exactly, so the space in the second row and the capital in the last one
    // make those names drop out. The result follows a fixed order, tuning before tips, whatever
    // order was stored. An empty text means no types at all and does not bring back defaults.
    const Case cases[] = {
        {"practice,events", {NudgeType::practice, NudgeType::events}},
        {"practice, events", {NudgeType::practice}},
        {"", {}},
        {"tips,Tuning,tuning", {NudgeType::tuning, NudgeType::tips}},
    };
    // Compared as standard vectors: Qt compares two lists of plain values with memcmp, which
    // is handed a null pointer when one of two empty lists never had storage.
    const auto plain = [](const QList<NudgeType> &types) { return std::vector<NudgeType>(types.cbegin(), types.cend()); };
    for (const Case &c : cases) {
        db->setSetting(QStringLiteral("nudge_types"), QString::fromLatin1(c.types));
        EXPECT_EQ(plain(NudgeService::loadSettings(*db).types), plain(c.expected)) << c.types;
    }
    // Only "0" switches nudges off here; the word "false" leaves them on. In the same way
    // "Morning" is not recognised and gives evening, while "morning" works.
    db->setSetting(QStringLiteral("nudge_enabled"), QStringLiteral("false"));
    db->setSetting(QStringLiteral("nudge_frequency"), QStringLiteral("frequent"));
    db->setSetting(QStringLiteral("nudge_time"), QStringLiteral("Morning"));
    NudgeSettings settings = NudgeService::loadSettings(*db);
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.frequency, NudgeFrequency::frequent);
    EXPECT_EQ(settings.time, NudgeTime::evening);
    db->setSetting(QStringLiteral("nudge_enabled"), QStringLiteral("0"));
    db->setSetting(QStringLiteral("nudge_time"), QStringLiteral("morning"));
    settings = NudgeService::loadSettings(*db);
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.time, NudgeTime::morning);
}

TEST_F(PracticeNudges, SnapshotOfProgramBowsEventsAndNextAchievement)
{
    EXPECT_FALSE(snapshot()) << "no archer";
    const qint64 archer = addArcher();
    std::optional<NudgeSnapshot> s = snapshot();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->programTitle);
    EXPECT_FALSE(s->lastActivity);
    EXPECT_EQ(s->nextAchievementTitle, QStringLiteral("First round"));
    EXPECT_EQ(s->events.size(), 30);
    EXPECT_TRUE(s->events.at(1).marked);
    EXPECT_FALSE(s->events.at(0).marked);

    const ProgramEnrollment e = programs->enroll(archer, QStringLiteral("tune-tighten-2wk"));
    programs->setDayDone(e, 0, true);
    programs->setDayDone(e, 2, true);
    // Days 0 and 2 are done, so the first open one is index 1. It is reported as day 2 of 6,
    // counted from one.
    s = snapshot();
    EXPECT_EQ(s->programTitle, QStringLiteral("2-Week Tune & Tighten"));
    EXPECT_EQ(s->programDayNumber, 2);
    EXPECT_EQ(s->programDayCount, 6);
    EXPECT_EQ(s->programDayTitle, QStringLiteral("Record a form-check video"));
    // Every day done while the enrolment is still active (completions from another device).
    for (int day = 0; day < 6; ++day)
        db->db().insert(QStringLiteral("program_day_completions"),
                        {{QStringLiteral("enrollment_id"), *e.id}, {QStringLiteral("day_index"), day},
                         {QStringLiteral("completed_at"), 0}, {QStringLiteral("updated_at"), 0}});
    // The rows above were written straight to the database, so the repository does not know of
    // them until it loads again.
    programs->load();
    // Confirms that the enrolment is still active. The missing program title below then comes from
    // having no open day left, not from a closed enrolment.
    ASSERT_TRUE(programs->activeFor(archer));
    s = snapshot();
    EXPECT_FALSE(s->programTitle);
    EXPECT_FALSE(s->programDayNumber);

    BowProfile bow;
    bow.name = QStringLiteral("Target");
    const qint64 bowId = *profiles->saveBow(bow).id;
    TuningSession open;
    open.bowId = bowId;
    open.workflow = QStringLiteral("paper");
    open.startedAt = clock.now();
    // This session has no finish time. It therefore counts neither as the last tuning nor as a
    // paper tune, although its workflow is paper.
    tuning->save(open);
    s = snapshot();
    ASSERT_EQ(s->bows.size(), 1);
    EXPECT_FALSE(s->bows.first().lastTuned);
    EXPECT_FALSE(s->bows.first().hasPaperTune);
    TuningSession done;
    done.bowId = bowId;
    done.workflow = QStringLiteral("walk_back");
    done.startedAt = clock.now().addDays(-3);
    done.finishedAt = clock.now().addDays(-2);
    tuning->save(done);
    s = snapshot();
    // The finish two days ago is used, not the start three days ago. The finished workflow is
    // walk_back, so the bow still has no paper tune.
    EXPECT_EQ(s->bows.first().lastTuned, clock.now().addDays(-2));
    EXPECT_FALSE(s->bows.first().hasPaperTune);

    PracticeSessionEntry p;
    p.archerId = archer;
    p.startedAt = clock.now().addSecs(-3600);
    p.endedAt = clock.now();
    p.formatLabel = QStringLiteral("WA 18m");
    p.totalArrows = 30;
    practice->add(p);
    s = snapshot();
    // Activity is dated by the session's start, an hour before its end.
    EXPECT_EQ(s->lastActivity, p.startedAt);
    EXPECT_EQ(s->streak, 1);
    // Practice alone starts a streak of 1 but does not earn this achievement, so it stays the next
    // one.
    EXPECT_EQ(s->nextAchievementTitle, QStringLiteral("First round"));
}

TEST_F(PracticeNudges, OnlyNudgePayloadsAreHeldForTheRoot)
{
    NudgeService &nudges = NudgeService::instance();
    // The service is shared across the process, so a tap left by earlier code is dropped. This
    // happens before connecting, so that it is not counted as a change.
    nudges.clearTapped();
    int changes = 0;
    const auto connection = QObject::connect(&nudges, &NudgeService::tappedChanged, [&] { ++changes; });
    nudges.handleTap(std::nullopt);
    nudges.handleTap(QStringLiteral("event:practice"));
    EXPECT_FALSE(nudges.tapped());
    nudges.handleTap(QStringLiteral("nudge:practice"));
    nudges.handleTap(QStringLiteral("nudge:practice"));
    EXPECT_EQ(nudges.tapped(), QStringLiteral("nudge:practice"));
    // The missing payload and the one with another prefix are ignored, and repeating the held
    // payload is not a change. Four taps therefore give one signal.
    EXPECT_EQ(changes, 1);
    nudges.clearTapped();
    // The connected lambda refers to a local counter, while the service lives on after the test.
    // Left connected, a later signal would write to a variable that no longer exists.
    QObject::disconnect(connection);
}
