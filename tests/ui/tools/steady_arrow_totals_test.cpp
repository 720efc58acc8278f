// One arrow total everywhere: the arrow's own estimate, the arrow builder and the spine
// selector count a blank insert, nock or vane at the same typical weight, and a total
// worked out from the parts stays worked out through them.

#include "features/profiles/ui/forms/arrow_form.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <QLineEdit>

#include <cmath>

namespace steady_arrow_totals {

const QString weightLabel = QStringLiteral("Finished arrow weight");

// Types as a user does: the text changes and the field counts as edited.
void typeNumber(NumberField *field, const QString &text)
{
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
    emit field->edited(text);
}

// The page's line on the typical weights it counted for blank parts; empty without one.
QString assumedLine(const QWidget *page)
{
    const QLabel *line = page->findChild<QLabel *>(QStringLiteral("assumedParts"));
    return line && !line->isHidden() ? line->text() : QString();
}

// What the form's weight field shows: its text, or the worked-out weight as its hint.
QString shownWeight(const ArrowForm &form)
{
    const QLineEdit *weight = form.field(weightLabel)->lineEdit();
    return weight->text().isEmpty() ? weight->placeholderText() : weight->text();
}

class SteadyArrowTotals : public CalcFixture
{
protected:
    void SetUp() override
    {
        CalcFixture::SetUp();
        addArcher(QStringLiteral("beginner"));
    }

    ArrowProfile storedArrow(qint64 id) { return *services.profiles().arrowById(id); }

    // The arrow as the builder shows it when the gear list opens it, and its line on
    // the typical weights it counted.
    std::pair<QString, QString> builderFromGear(const ArrowProfile &arrow)
    {
        ArrowBuildScreen builder(services.registry, arrow, std::nullopt, false);
        return {builder.resultLines().value(0), assumedLine(&builder)};
    }

    // Opens the arrow in its form, hands the form's parts to the builder and comes back
    // with "Use these numbers", changing nothing; then saves. Returns what the builder
    // showed as the finished weight.
    QString throughTheBuilderUnchanged(qint64 id)
    {
        ArrowForm form(services.registry, storedArrow(id));
        ArrowBuildScreen builder(services.registry, std::nullopt, form.currentParts(), true);
        builder.setOnUse([&form](const ArrowParts &parts) { form.applyParts(parts); });
        const QString shown = builder.resultLines().value(0);
        EXPECT_TRUE(builder.useButton() && builder.useButton()->isEnabled());
        builder.useNumbers();
        form._save();
        EXPECT_EQ(form.problem()->message(), std::nullopt);
        return shown;
    }

    // Opens the arrow in its form, makes it 31 in long and saves. Returns the weight the
    // form showed when it opened.
    QString lengthEdited(qint64 id)
    {
        ArrowForm form(services.registry, storedArrow(id));
        const QString opened = form.field(weightLabel)->lineEdit()->text();
        typeNumber(form.field(QStringLiteral("Length")), QStringLiteral("31"));
        form._save();
        EXPECT_EQ(form.problem()->message(), std::nullopt);
        return opened;
    }
};

// Arrows with blank parts, saved by the form with the weight worked out: the builder
// shows the arrow's own total whether the gear list or the form opens it, "Use these
// numbers" changing nothing keeps the weight worked out, and it then follows a longer
// shaft.
TEST_F(SteadyArrowTotals, TheBuilderShowsTheArrowsOwnTotalAndKeepsItWorkedOut)
{
    struct Case
    {
        const char *name;
        QString gpi, length, point, insert, nock, vane;
        int vanes;
        int total;      // the arrow's own total
        int totalAt31;  // after the shaft is made 31 in long
        bool assumes;   // the builder names typical weights it counted
    };
    const Case cases[] = {
        // 9 x 30 + 125 + 20 insert + 8 nock + 3 x 6 vanes.
        {"every part blank", "9", "30", "125", "", "", "", 3, 441, 450, true},
        // 9.5 x 29 + 100 + 20 + 8 + 18 = 421.5.
        {"every part blank, half a grain", "9.5", "29", "100", "", "", "", 3, 422, 441, true},
        // 8.5 x 28 + 100 + 16 + 8 nock + 4 x 5.
        {"the nock blank", "8.5", "28", "100", "16", "", "5", 4, 382, 408, true},
        // 9 x 29 + 100 + 20 insert + 10 + 3 x 6.
        {"the insert blank", "9", "29", "100", "", "10", "6", 3, 409, 427, true},
        {"no part blank", "9", "29", "100", "16", "10", "6", 3, 405, 423, false},
    };
    for (const Case &c : cases) [&] {
        SCOPED_TRACE(c.name);
        ArrowForm created(services.registry, std::nullopt);
        created.nameField()->setText(QString::fromUtf8(c.name));
        typeNumber(created.field(QStringLiteral("Diameter")), QStringLiteral("0.246"));
        typeNumber(created.field(QStringLiteral("GPI")), c.gpi);
        typeNumber(created.field(QStringLiteral("Length")), c.length);
        typeNumber(created.field(QStringLiteral("Point")), c.point);
        typeNumber(created.field(QStringLiteral("Insert")), c.insert);
        typeNumber(created.field(QStringLiteral("Nock")), c.nock);
        typeNumber(created.field(QStringLiteral("Vane (each)")), c.vane);
        for (QAbstractButton *segment : created.findChildren<QAbstractButton *>())
            if (segment->text() == QStringLiteral("%1 vanes").arg(c.vanes))
                segment->click();
        ASSERT_EQ(created.currentParts().weights.vaneCount, c.vanes);
        created._save();
        ASSERT_EQ(created.problem()->message(), std::nullopt);
        qint64 id = 0;
        for (const ArrowProfile &arrow : services.profiles().arrows())
            if (arrow.name == QString::fromUtf8(c.name))
                id = *arrow.id;
        ASSERT_NE(id, 0);
        ASSERT_EQ(storedArrow(id).totalWeightGrains, c.total) << "the arrow's own total";

        const auto [fromGear, assumed] = builderFromGear(storedArrow(id));
        EXPECT_EQ(fromGear.toStdString(), QStringLiteral("%1 gr finished").arg(c.total).toStdString());
        EXPECT_EQ(!assumed.isEmpty(), c.assumes) << assumed.toStdString();

        EXPECT_EQ(throughTheBuilderUnchanged(id).toStdString(),
                  QStringLiteral("%1 gr finished").arg(c.total).toStdString());
        EXPECT_EQ(storedArrow(id).totalWeightGrains, c.total);

        EXPECT_EQ(lengthEdited(id).toStdString(), "") << "opens worked out, as the blank field's hint";
        EXPECT_EQ(storedArrow(id).totalWeightGrains, c.totalAt31) << "the worked-out weight follows the shaft";
    }(); // a case that cannot go on stops alone
}

// The builder says which typical weights it counted, and counts a part given as 0 as 0.
TEST_F(SteadyArrowTotals, TheBuilderNamesTheTypicalWeightsItCounts)
{
    ArrowParts start;
    start.lengthIn = 29;
    start.gpi = 9;
    start.pointGrains = 100;
    start.weights.collarGrains = 0;
    start.weights.vaneCount = 3;
    ArrowBuildScreen builder(services.registry, std::nullopt, start, true);
    EXPECT_EQ(builder.resultLines().value(0).toStdString(), "407 gr finished");
    EXPECT_EQ(assumedLine(&builder).toStdString(),
              "Blank parts count at typical weights: 20 gr insert, 8 gr nock and 6 gr each vane.");
    EXPECT_EQ(builder.field(ArrowBuildScreen::insert)->lineEdit()->placeholderText().toStdString(), "20");
    typeNumber(builder.field(ArrowBuildScreen::nock), QStringLiteral("0"));
    typeNumber(builder.field(ArrowBuildScreen::vane), QStringLiteral("5"));
    EXPECT_EQ(builder.resultLines().value(0).toStdString(), "396 gr finished");
    EXPECT_EQ(assumedLine(&builder).toStdString(), "Blank parts count at typical weights: 20 gr insert.");
    screenshots(QStringLiteral("arrow_builder_typical_parts"),
                [&] { return new ArrowBuildScreen(services.registry, std::nullopt, start, true); });
}

// The spine selector's "+" stores the shaft's whole-grain total, worked out as the
// arrow's own estimate does it: the builder shows that total, the form opens it worked
// out, and a longer shaft changes it.
TEST_F(SteadyArrowTotals, ASelectorAddedArrowFollowsItsParts)
{
    for (const QString &insert : {QStringLiteral("20"), QString(), QStringLiteral("16")}) [&] {
        SCOPED_TRACE(insert.isEmpty() ? std::string("insert blank") : "insert " + insert.toStdString());
        for (const ArrowProfile &old : services.profiles().arrows())
            services.profiles().deleteArrow(*old.id);
        SpineSelectorScreen selector(services.registry, std::nullopt);
        selector.weightField()->lineEdit()->setText(QStringLiteral("60"));
        selector.lengthField()->lineEdit()->setText(QStringLiteral("29"));
        selector.pointField()->lineEdit()->setText(QStringLiteral("100"));
        selector.insertField()->lineEdit()->setText(insert);
        ASSERT_GT(selector.shafts()->rowCount(), 0);
        const QString assumed = assumedLine(&selector);
        EXPECT_EQ(assumed.contains(QStringLiteral("20 gr insert")), insert.isEmpty()) << assumed.toStdString();
        EXPECT_TRUE(assumed.contains(QStringLiteral("8 gr nock and 3 vanes of 6 gr"))) << assumed.toStdString();

        const RankedShaft shaft = selector.shafts()->shaft(0);
        const double gpi = shaft.arrow.gpiBySpine.at(shaft.match.spine);
        const QString rowWeight = QStringLiteral(" %1 gr ").arg(std::lround(shaft.match.totalGrains));
        EXPECT_TRUE(RankedShaftModel::subtitle(shaft).contains(rowWeight)) << RankedShaftModel::subtitle(shaft).toStdString();
        selector.addToArrows(0);
        const QList<ArrowProfile> arrows = services.profiles().arrows();
        ASSERT_EQ(arrows.size(), 1);
        const qint64 id = *arrows.first().id;
        const double total = storedArrow(id).totalWeightGrains;
        EXPECT_EQ(total, std::round(shaft.match.totalGrains)) << "whole grains, as the row shows";

        EXPECT_EQ(builderFromGear(storedArrow(id)).first.toStdString(),
                  QStringLiteral("%1 gr finished").arg(total).toStdString());
        EXPECT_EQ(lengthEdited(id).toStdString(), "") << "opens worked out";
        EXPECT_EQ(storedArrow(id).totalWeightGrains, std::round(shaft.match.totalGrains + 2 * gpi))
            << "29 in → 31 in adds two inches of shaft";
    }(); // a case that cannot go on stops alone
    screenshots(QStringLiteral("spine_selector_typical_parts"),
                [&] {
                    auto *page = new SpineSelectorScreen(services.registry, std::nullopt);
                    page->weightField()->lineEdit()->setText(QStringLiteral("60"));
                    page->lengthField()->lineEdit()->setText(QStringLiteral("29"));
                    page->pointField()->lineEdit()->setText(QStringLiteral("100"));
                    page->insertField()->lineEdit()->clear();
                    return page;
                },
                {480, 1200});
}

} // namespace steady_arrow_totals
