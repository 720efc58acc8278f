// A calculator shows no result while one of its fields shows its own message: the
// arrow builder, the spine selector and the kinetic energy page.

#include "data/catalog/catalog_data.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/calculators/arrow_energy_screen.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/number_field.h"

#include <QLineEdit>

namespace {

// Types as a user does: the text changes and the field counts as edited.
void finishType(NumberField *field, const QString &text)
{
    // QLineEdit does not emit textEdited for setText, so the signals that follow typing are sent
    // by hand.
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
    emit field->edited(text);
}

using FinishCalculators = CalcFixture;

TEST_F(FinishCalculators, ArrowBuilderShowsNoResultBesideAFieldsMessage)
{
    addArcher(QStringLiteral("advanced"));
    const BowProfile bow = addBow();
    const ArrowProfile arrow = addArrow();
    makeActive(bow.id, arrow.id);
    ArrowBuildScreen screen(services.registry, arrow, std::nullopt, false);
    screen.resize(480, 900);
    screen.show();
    // The page must start with a result, or the empty one checked later would prove nothing.
    ASSERT_FALSE(screen.resultLines().isEmpty());
    ASSERT_TRUE(screen.updateButton());
    EXPECT_TRUE(screen.updateButton()->isEnabled());

    struct Case
    {
        ArrowBuildScreen::Field field;
        QString typed;
        QString message;
    };
    // Each typed number lies on the wrong side of the one its message must contain, such as a
    // point of 10 against "at least 20" or a nock of 80 against 50. The last three rows match the
    // number alone, so the wording around it is free to change.
    const std::vector<Case> cases{
        {ArrowBuildScreen::point, QStringLiteral("10"), QStringLiteral("must be at least 20")},
        {ArrowBuildScreen::length, QStringLiteral("45"), QStringLiteral("40")},
        {ArrowBuildScreen::nock, QStringLiteral("80"), QStringLiteral("50")},
        {ArrowBuildScreen::balance, QStringLiteral("2"), QStringLiteral("5")},
    };
    for (const Case &c : cases) {
        // Kept to restore the field at the end of the round, so that each case starts from a valid
        // build with a single wrong field.
        const QString before = screen.field(c.field)->text();
        finishType(screen.field(c.field), c.typed);
        // Stops the test here because the next line dereferences the optional.
        ASSERT_TRUE(screen.field(c.field)->error().has_value()) << c.typed.toStdString();
        EXPECT_TRUE(screen.field(c.field)->error()->contains(c.message)) << screen.field(c.field)->error()->toStdString();
        EXPECT_EQ(screen.resultLines(), QStringList()) << c.typed.toStdString();
        // findChild also returns hidden widgets, so this requires the result to be gone from the
        // tree, not merely hidden.
        EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("result")), nullptr);
        auto *note = named<QWidget>(&screen, QStringLiteral("fillIn"));
        ASSERT_NE(note, nullptr);
        ASSERT_NE(note->findChild<QLabel *>(), nullptr);
        EXPECT_EQ(note->findChild<QLabel *>()->text(), arrow_builder::fixFieldsNote);
        EXPECT_TRUE(screen.pointTable().isEmpty());
        ASSERT_TRUE(screen.updateButton());
        EXPECT_FALSE(screen.updateButton()->isEnabled());
        // One picture is enough, taken for the point. It needs builders of its own, since
        // screenshots deletes the pages it is given, and `screen` stays as it is for the remaining
        // checks.
        if (c.field == ArrowBuildScreen::point) {
            screenshots(QStringLiteral("finish_builder_invalid_point"), [this, arrow] {
                auto *page = new ArrowBuildScreen(services.registry, arrow, std::nullopt, false);
                finishType(page->field(ArrowBuildScreen::point), QStringLiteral("10"));
                return page;
            });
        }
        // Saving refuses the build too.
        screen.save();
        // save() is called directly, past the disabled button. With the point at 10 the parts
        // would add up to 315 instead of 405, so a build that was stored after all would show in
        // this weight.
        EXPECT_EQ(services.profiles().arrowById(arrow.id)->totalWeightGrains, arrow.totalWeightGrains);
        finishType(screen.field(c.field), before);
        EXPECT_FALSE(screen.resultLines().isEmpty()) << c.typed.toStdString();
    }
}

using FinishOtherCalculators = CalcFixture;

TEST_F(FinishOtherCalculators, SpineAndEnergyShowNoResultBesideAFieldsMessage)
{
    // The catalog is shared by the whole process, so a copy is kept and put back once the spine
    // selector is gone, leaving later tests the same list.
    const QList<CatalogArrow> catalog = CatalogData::instance().arrows;
    addArcher(QStringLiteral("advanced"));
    const BowProfile bow = addBow(60, 29, 0);
    {
        SpineSelectorScreen screen(services.registry, bow);
        screen.resize(480, 1000);
        screen.show();
        // A valid point gives the page a result to lose, and 125 becomes the text the loop
        // restores for this field.
        finishType(screen.pointField(), QStringLiteral("125"));
        ASSERT_FALSE(screen.resultTitle().isEmpty());
        for (NumberField *field : {screen.pointField(), screen.knownSpeedField()}) {
            const QString before = field->text();
            // The same 5 has to be refused by both fields, the point weight and the known speed.
            finishType(field, QStringLiteral("5"));
            ASSERT_TRUE(field->error().has_value());
            EXPECT_EQ(screen.resultTitle(), QString()) << field->error()->toStdString();
            finishType(field, before);
            EXPECT_FALSE(screen.resultTitle().isEmpty());
        }
    }
    CatalogData::instance().arrows = catalog;

    const BowProfile fast = addBow(62, 29, 288);
    // Unlike the spine selector, the energy page is not handed a bow, so the bow is made active
    // before the page is built.
    makeActive(fast.id, std::nullopt);
    ArrowEnergyScreen screen(services.registry);
    screen.resize(480, 1000);
    screen.show();
    ASSERT_FALSE(screen.mainRows()->empty());
    finishType(screen.speedField(), QStringLiteral("20"));
    ASSERT_TRUE(screen.speedField()->error().has_value());
    EXPECT_TRUE(screen.mainRows()->empty());
    // isVisibleTo asks whether the note would show whenever the page does, which does not depend
    // on the state of the window.
    EXPECT_TRUE(named(&screen, QStringLiteral("fillIn"))->isVisibleTo(&screen));
    // Back to the bow's own 288, which must bring the rows back. The diameter is then the only
    // wrong field when the rows empty again below.
    finishType(screen.speedField(), QStringLiteral("288"));
    EXPECT_FALSE(screen.mainRows()->empty());
    finishType(screen.diameterField(), QStringLiteral("0.9"));
    EXPECT_TRUE(screen.mainRows()->empty());
}

} // namespace
