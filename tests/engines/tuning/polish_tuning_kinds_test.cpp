// Which tuning steps a bow is asked: cam timing and peep height only for a bow with
// cams, by the style of the archer who owns it.

#include "features/tuning/tuning_path.h"
#include "features/tuning/tuning_workflows.h"

#include <gtest/gtest.h>

namespace {

QStringList stepIds(const TuningWorkflow &workflow)
{
    QStringList ids;
    for (const TuningStep &step : workflow.steps)
        ids << step.id;
    return ids;
}

TEST(PolishTuningKinds, TheSetupStepsFollowTheArchersStyle)
{
    const QStringList all{"timing", "centershot", "nock", "peep", "level"};
    const QStringList noCams{"centershot", "nock", "level"};
    const struct
    {
        const char *style;
        QStringList steps;
    } cases[] = {
        {"Compound", all},          {"Recurve (Olympic)", noCams}, {"Barebow", noCams},
        {"Traditional", noCams},    {"Crossbow", all},             {"", all},
        {"recurve (olympic)", all}, // a style the list does not hold
    };
    for (const auto &c : cases) {
        const BowKind kind = bowKindForStyle(QString::fromUtf8(c.style));
        EXPECT_EQ(stepIds(*TuningWorkflow::byId(QStringLiteral("setup"), kind)), c.steps) << c.style;
    }
    // Workflows without cam-only steps are the same for every bow; the catalog itself never changes.
    for (const TuningWorkflow &workflow : TuningWorkflow::all()) {
        if (workflow.id != QLatin1String("setup")) {
            EXPECT_EQ(workflow.forBow(BowKind::noCams).steps, workflow.steps) << workflow.id.toStdString();
        }
    }
    EXPECT_EQ(TuningWorkflow::byId(QStringLiteral("setup"))->steps.size(), 5);
    EXPECT_FALSE(TuningWorkflow::byId(QStringLiteral("nope"), BowKind::noCams).has_value());
}

TEST(PolishTuningKinds, ABowIsOfItsOwnersKindElseTheFallbacks)
{
    ArcherProfile compound;
    compound.id = 1;
    compound.style = QStringLiteral("Compound");
    ArcherProfile recurve;
    recurve.id = 2;
    recurve.style = QStringLiteral("Recurve (Olympic)");
    BowProfile bow;
    bow.archerId = 2;
    EXPECT_EQ(bowKindOf(bow, {compound, recurve}, compound), BowKind::noCams);
    bow.archerId = 1;
    EXPECT_EQ(bowKindOf(bow, {compound, recurve}, recurve), BowKind::compound);
    bow.archerId = 7; // an owner no longer known
    EXPECT_EQ(bowKindOf(bow, {compound, recurve}, recurve), BowKind::noCams);
    bow.archerId.reset();
    EXPECT_EQ(bowKindOf(bow, {}, std::nullopt), BowKind::compound);
}

TEST(PolishTuningKinds, ACleanSetupOfABowWithoutCamsIsADoneStage)
{
    TuningSession session;
    session.bowId = 5;
    session.workflow = QStringLiteral("setup");
    session.finishedAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
    for (const QString &id : {QStringLiteral("centershot"), QStringLiteral("nock"), QStringLiteral("level")})
        session.steps[id] = {{QStringLiteral("status"), QStringLiteral("ok")}};

    const QList<TuningPathStep> recurve = TuningPath::forBow(5, {session}, BowKind::noCams);
    EXPECT_TRUE(recurve[0].done);
    EXPECT_FALSE(recurve[0].gap);
    EXPECT_TRUE(recurve[1].current);
    // The same answers leave a compound's set-up with its cam and peep steps unanswered.
    EXPECT_TRUE(TuningPath::forBow(5, {session}, BowKind::compound)[0].gap);
}

} // namespace
