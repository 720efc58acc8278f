// A recurve archer's tuning session asks only what a recurve has: no cam timing,
// no peep height.

#include "ui/tuning/tune_fixture.h"

namespace {

// Stores a recurve archer and bow, opens a new setup session on that bow, and checks both the page
// shown first and the whole list of steps behind it. The style is saved before the screen is
// built, so the screen can take it into account.
class PolishTuningKinds : public TuneFixture
{
protected:
    BowProfile recurveArchersBow()
    {
        ArcherProfile archer = addArcher();
        archer.style = QStringLiteral("Recurve (Olympic)");
        stores.archers->save(archer);
        return addBow(QStringLiteral("Hoyt"), QStringLiteral("Formula Xi"));
    }
    TuningSession fresh(const BowProfile &bow)
    {
        TuningSession session;
        session.bowId = *bow.id;
        session.workflow = QStringLiteral("setup");
        session.startedAt = clock.now();
        return session;
    }
};

TEST_F(PolishTuningKinds, ARecurvesSetupOpensOnItsFirstRecurveStep)
{
    const BowProfile bow = recurveArchersBow();
    auto *screen = new TuningSessionScreen(registry, fresh(bow));
    Host host(screen);
    ASSERT_TRUE(screen->workflow().has_value());
    EXPECT_EQ(screen->index(), 0);
    // Comparing whole lists also requires that just one such label is visible; index 0 reads as
    // step 1.
    EXPECT_EQ(texts(screen, QStringLiteral("step-count")), QStringList{"Step 1 of 3"});
    EXPECT_TRUE(shows(screen, QStringLiteral("Centre shot")));
    EXPECT_FALSE(shows(screen, QStringLiteral("Cam timing / sync")));
    // The page shows one step at a time, so the later steps are checked in the workflow itself.
    for (const TuningStep &step : screen->workflow()->steps)
        EXPECT_FALSE(step.id == QLatin1String("timing") || step.id == QLatin1String("peep")) << step.id.toStdString();

    screenshots(QStringLiteral("polish_recurve_setup"), [&] { return new TuningSessionScreen(registry, fresh(bow)); });
}

} // namespace
