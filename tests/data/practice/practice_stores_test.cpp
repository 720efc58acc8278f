/*
 * Exercises the stores for practice sessions, photo groups and training programs on one shared
 * database and test clock. Entries are built by small helpers, saved through a store and read back
 * from its lists, while raw SQL shows what the lists leave out, such as rows marked as deleted.
 * Sessions and groups depend on each other: a group may point to a session, and that link decides
 * whether an empty session is kept. Program tests tick days and watch when an enrolment moves from
 * active to finished.
 */
#include "data/analysis/photo_group_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"

#include "data/store_test_db.h"

namespace {

class PracticeStores : public StoreTestDb
{
protected:
    void SetUp() override
    {
        StoreTestDb::SetUp();
        archer = addArcher();
        practice = std::make_unique<PracticeSessionRepository>(*db, clock);
        groups = std::make_unique<PhotoGroupRepository>(*db, clock);
        programs = std::make_unique<ProgramRepository>(*db, clock);
        practice->load();
        groups->load();
        programs->load();
    }

    // Builds an entry that began ten minutes ago, without saving it. With `ended` false it has no
    // end time and counts as still running, which protects it from the prune.
    PracticeSessionEntry session(const QString &label, int arrows, bool ended = true)
    {
        PracticeSessionEntry e;
        e.archerId = archer;
        e.startedAt = clock.now().addSecs(-600);
        if (ended)
            e.endedAt = clock.now();
        e.formatLabel = label;
        e.totalArrows = arrows;
        return e;
    }
    // Hits lie on a line and lose a point each, so every hit can be recognised: hit 2 is at (0.2,
    // -0.4) with 8 points. A missing distance makes it a ring-target group.
    PhotoGroupSession group(std::optional<double> yd, int hits, std::optional<qint64> sessionId = std::nullopt)
    {
        PhotoGroupSession g;
        g.archerId = archer;
        g.formatId = yd ? QStringLiteral("3d") : QStringLiteral("wa18");
        for (int i = 0; i < hits; ++i)
            g.hits.append({QPointF(0.1 * i, -0.2 * i), 10 - i});
        g.recordedAt = clock.now();
        g.distanceYd = yd;
        g.practiceSessionId = sessionId;
        return g;
    }
    // Gives 1 only if the row is still there, marked as deleted, and its change stamp equals the
    // deletion stamp; otherwise 0.
    int deletedCount(qint64 id)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM practice_sessions WHERE id = ? AND deleted_at IS NOT NULL "
                                     "AND deleted_at = updated_at"),
                      {id})
            .toInt();
    }

    qint64 archer = 0;
    std::unique_ptr<PracticeSessionRepository> practice;
    std::unique_ptr<PhotoGroupRepository> groups;
    std::unique_ptr<ProgramRepository> programs;
};

} // namespace

TEST_F(PracticeStores, PhotoGroupsKeepTheirDistanceInEveryHit)
{
    groups->add(group(30.0, 5));
    groups->add(group(30.0, 0));
    groups->add(group(std::nullopt, 3));
    const QString json = scalar(QStringLiteral("SELECT hits_json FROM photo_group_sessions ORDER BY id LIMIT 1")).toString();
    // The distance is written into each hit, so five hits carry it five times.
    EXPECT_EQ(json.count(QStringLiteral("\"yd\":30")), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT hits_json FROM photo_group_sessions WHERE id = 2")).toString(),
              QStringLiteral("[]"));
    const QList<PhotoGroupSession> all = groups->forArcher(archer);
    ASSERT_EQ(all.size(), 3);
    for (const PhotoGroupSession &g : all) {
        // Groups are told apart by their number of hits, not by list order. The empty group was
        // added with 30 yards but reads back without a distance, since it had no hit to hold it.
        if (g.hits.size() == 5) {
            EXPECT_EQ(g.distanceYd, 30.0);
            EXPECT_EQ(g.hits.at(2).hit, QPointF(0.2, -0.4));
            EXPECT_EQ(g.hits.at(2).points, 8);
        } else {
            EXPECT_FALSE(g.distanceYd) << g.hits.size();
        }
        EXPECT_TRUE(g.uuid);
    }
}

TEST_F(PracticeStores, PruneRemovesEmptyFinishedSessionsExceptLinkedAndGuidedOnes)
{
    const PracticeSessionEntry timer = practice->add(session(QStringLiteral("WA 18m"), 0));
    // Returned with its id although the prune removed it at once.
    ASSERT_TRUE(timer.id);
    EXPECT_EQ(deletedCount(*timer.id), 1);
    EXPECT_TRUE(practice->forArcher(archer).isEmpty());

    // Three empty sessions that must stay: one has not ended, and the other two are guided
    // exercises, recognised by their labels.
    const PracticeSessionEntry running = practice->add(session(QStringLiteral("WA 18m"), 0, false));
    const PracticeSessionEntry drill = practice->add(session(QStringLiteral("Eyes-closed draw"), 0));
    const PracticeSessionEntry mental = practice->add(session(QStringLiteral("Mental game -- Pressure visualization"), 0));
    const PracticeSessionEntry counting = practice->add(session(QStringLiteral("Shot clock"), 0));
    EXPECT_EQ(deletedCount(*counting.id), 1);
    EXPECT_EQ(practice->forArcher(archer).size(), 3);

    // A live photo group keeps an empty finished session; deleting the group frees it.
    const PracticeSessionEntry plotted = practice->add(session(QStringLiteral("WA 18m"), 0, false));
    // The link has to exist before the session ends, because an empty finished session is pruned
    // as soon as it is stored.
    groups->add(group(std::nullopt, 2, plotted.id));
    practice->update(plotted.copyWith(clock.now()));
    EXPECT_EQ(practice->forArcher(archer).size(), 4);
    groups->remove(*groups->forPracticeSession(*plotted.id).first().id);
    // Loading lets the practice store prune again, now that no live group points to the session.
    practice->load();
    EXPECT_EQ(deletedCount(*plotted.id), 1);
    EXPECT_EQ(practice->forArcher(archer).size(), 3);
    (void)running, (void)drill, (void)mental;
}

TEST_F(PracticeStores, CopyWithUpdateRevivesStampsAndKeepsIdentity)
{
    const PracticeSessionEntry added = practice->add(session(QStringLiteral("WA 18m"), 3, false));
    clock.advanceMs(5000);
    // Sets an end time and 12 arrows. The copy drops the old change stamp but keeps the uuid, so
    // the update lands on the same row and gets the time of saving.
    const PracticeSessionEntry copy = added.copyWith(clock.now(), 12);
    EXPECT_FALSE(copy.updatedAt);
    practice->update(copy);
    const PracticeSessionEntry stored = practice->forArcher(archer).first();
    EXPECT_EQ(stored.totalArrows, 12);
    EXPECT_EQ(stored.uuid, added.uuid);
    EXPECT_EQ(stored.updatedAt->toMSecsSinceEpoch(), clock.nowMs());
    EXPECT_FALSE(stored.deletedAt);
}

TEST_F(PracticeStores, GroupsOfADeletedSessionRowLoseTheirLink)
{
    const PracticeSessionEntry s = practice->add(session(QStringLiteral("WA 18m"), 6));
    EXPECT_TRUE(groups->forPracticeSession(*s.id).isEmpty());
    groups->add(group(std::nullopt, 1, s.id));
    // A real DELETE, unlike the stores' own marking. The group must outlive the row and merely
    // lose its link.
    sql().execute(QStringLiteral("DELETE FROM practice_sessions WHERE id = %1").arg(*s.id));
    groups->load();
    EXPECT_FALSE(groups->sessions().first().practiceSessionId);
}

TEST_F(PracticeStores, TickingEveryDayFinishesAnEnrolmentOnce)
{
    const ProgramEnrollment e = programs->enroll(archer, QStringLiteral("fundamentals-4wk"));
    ASSERT_TRUE(e.id);
    // Days 0 to 10 are 11 of the program's 12, so the enrolment stays active until day 11 is
    // ticked.
    for (int day = 0; day < 11; ++day)
        programs->setDayDone(e, day, true);
    EXPECT_TRUE(programs->activeFor(archer));
    // Ticking a day twice counts once; un-ticking deletes both rows.
    programs->setDayDone(e, 3, true);
    EXPECT_EQ(programs->completedDaysFor(*e.id).size(), 11);
    programs->setDayDone(e, 3, false);
    // Day 3 was ticked twice and so has two rows; leaving one live would keep the day ticked.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM program_day_completions WHERE day_index = 3 AND deleted_at IS NOT NULL")).toInt(), 2);
    programs->setDayDone(e, 3, true);
    // Separates the last tick from the earlier ones, so the finish time can only come from that
    // tick.
    clock.advanceMs(1000);
    programs->setDayDone(e, 11, true);
    EXPECT_FALSE(programs->activeFor(archer));
    ASSERT_EQ(programs->finishedFor(archer).size(), 1);
    EXPECT_EQ(programs->finishedFor(archer).first().finishedAt->toMSecsSinceEpoch(), clock.nowMs());
    EXPECT_TRUE(programs->completedDaysFor(999).isEmpty());
}

TEST_F(PracticeStores, StrayDayIndexesNeverFinishAnEnrolmentWithDaysOpen)
{
    const ProgramEnrollment e = programs->enroll(archer, QStringLiteral("tune-tighten-2wk"));
    // Seven ticks, but the program needs days 0 to 5. Days 7 and 9 are stored without standing in
    // for the open day 5, so comparing counts alone would finish it too early.
    for (int day : {0, 1, 2, 3, 4, 7, 9})
        programs->setDayDone(e, day, true);
    EXPECT_EQ(programs->completedDaysFor(*e.id).size(), 7);
    EXPECT_TRUE(programs->activeFor(archer));
    programs->setDayDone(e, 5, true);
    EXPECT_FALSE(programs->activeFor(archer));

    // An enrolment with an unknown program key is accepted, but with no day list to complete, no
    // number of ticks finishes it.
    const ProgramEnrollment unknown = programs->enroll(archer, QStringLiteral("no-such-program"));
    for (int day = 0; day < 20; ++day)
        programs->setDayDone(unknown, day, true);
    EXPECT_FALSE(programs->finishedFor(archer).size() > 1);
    EXPECT_FALSE(unknown.program());
}

TEST_F(PracticeStores, EnrolAbandonAndActiveOrder)
{
    const ProgramEnrollment first = programs->enroll(archer, QStringLiteral("back-tension-3wk"));
    // The two enrolments need different start times, as the newer one is expected to be the active
    // one.
    clock.advanceMs(60000);
    const ProgramEnrollment second = programs->enroll(archer, QStringLiteral("field-3d-3wk"));
    EXPECT_EQ(programs->enrollments().size(), 2);
    EXPECT_EQ(programs->activeFor(archer)->id, second.id);
    programs->setDayDone(second, 0, true);
    programs->abandon(*second.id);
    EXPECT_EQ(programs->activeFor(archer)->id, first.id);
    EXPECT_EQ(programs->enrollments().size(), 1);
    // Abandoning takes the enrolment off the list but leaves its ticked days readable.
    EXPECT_EQ(programs->completedDaysFor(*second.id), QSet<int>{0});
}
