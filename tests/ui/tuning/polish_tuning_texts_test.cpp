// Tuning as an archer reads it: stage names written like every other label, and a
// tuning card the archer closed that stays closed when the setup checklist is
// brought back from About.

#include "features/onboarding/ui/getting_started_card.h"
#include "features/tuning/tuning_path.h"
#include "features/tuning/ui/tuning_path_card.h"
#include "ui/tuning/tune_fixture.h"

#include <QToolButton>

namespace {

class PolishTuningTexts : public TuneFixture
{
protected:
    // An archer whose setup is complete, so Home's card is the bow's tuning path.
    BowProfile completeSetup()
    {
        ArcherProfile archer = addArcher();
        archer.style = QStringLiteral("Compound");
        archer.location = QStringLiteral("Columbus, OH");
        stores.archers->save(archer);
        const BowProfile bow = addBow();
        const ArrowProfile arrow = addArrow();
        makeActive(bow.id, arrow.id);
        return bow;
    }
};

TEST_F(PolishTuningTexts, StageNamesStartWithACapital)
{
    for (const TuningStage &stage : TuningPath::stages()) {
        const QString name = TuningPath::shortName(stage);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(name.front().isUpper()) << name.toStdString();
    }
    const BowProfile bow = completeSetup();
    screenshots(QStringLiteral("polish_path_names"),
                [&] { return new DismissibleTuningPathCard(*stores.tuning, *database, bow, {}); }, {480, 260});
}

TEST_F(PolishTuningTexts, BringingTheChecklistBackLeavesAClosedTuningCardClosed)
{
    completeSetup();
    GettingStartedCard card(registry, std::nullopt);
    card.resize(480, 400);
    card.show();
    settle();
    auto *path = named<DismissibleTuningPathCard>(&card, QStringLiteral("dismissible-path-card"));
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->cardShown());
    named<QToolButton>(path, QStringLiteral("dismiss"))->click();
    settle();
    EXPECT_FALSE(path->cardShown());

    GettingStartedCard::bringBack(*database);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    for (const DismissibleTuningPathCard *shown : card.findChildren<DismissibleTuningPathCard *>())
        EXPECT_FALSE(shown->cardShown()) << "the closed tuning card came back";
}

} // namespace
