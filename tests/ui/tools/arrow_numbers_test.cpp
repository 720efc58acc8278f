// Numbers the user never typed: the arrow form's estimated weight never becomes the
// weight field's text, and the arrow builder takes no balance point
// past the end of the arrow.

#include "features/profiles/ui/forms/arrow_form.h"
#include "features/tools/calculators/arrow_builder_rules.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <QLineEdit>

namespace {

// Types as a user does: the text changes and the field counts as edited.
void typeNumber(NumberField *field, const QString &text)
{
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
}

using LastArrowFormEstimate = CalcFixture;
using LastArrowBuilderBalance = CalcFixture;

// Each case: the fields of a first Save that is refused, then the fields changed for
// a second Save that goes through. Between the two the weight field holds what the
// user typed there, nothing else.
TEST_F(LastArrowFormEstimate, ARefusedSaveLeavesTheWeightAsTyped)
{
    addArcher(QStringLiteral("advanced"));
    using Fields = QList<std::pair<QString, QString>>;
    const struct
    {
        const char *name;
        Fields first;
        QString problem;
        Fields second;
        double stored;
    } cases[] = {
        {"a slip in GPI and no name",
         {{"Name", ""}, {"GPI", "35"}},
         QStringLiteral("Still needed: a name."),
         {{"Name", "Club arrows"}, {"GPI", "8.5"}},
         384},
        {"parts that add up past the field's maximum",
         {{"GPI", "40"}, {"Length", "40"}},
         QStringLiteral("The parts add up to 1746 gr. Finished arrow weight must be at most 1500 gr."),
         {{"GPI", "8.5"}, {"Length", "28"}},
         384},
        {"a typed weight wins over the parts",
         {{"Name", ""}, {"Finished arrow weight", "420"}},
         QStringLiteral("Still needed: a name."),
         {{"Name", "Club arrows"}},
         420},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const ArrowProfile &old : services.profiles().arrows())
            services.profiles().deleteArrow(*old.id);
        ArrowForm form(services.registry, std::nullopt);
        form.nameField()->setText(QStringLiteral("Club arrows"));
        form.field(QStringLiteral("Diameter"))->setText(QStringLiteral("0.246"));
        form.field(QStringLiteral("Length"))->setText(QStringLiteral("28"));
        const auto fill = [&form](const Fields &fields) {
            for (const auto &[label, text] : fields) {
                if (label == QLatin1String("Name")) {
                    auto *line = qobject_cast<QLineEdit *>(form.nameField()->editor());
                    line->setText(text);
                    emit line->textEdited(text);
                } else {
                    typeNumber(form.field(label), text);
                }
            }
        };
        NumberField *weight = form.field(QStringLiteral("Finished arrow weight"));
        fill(c.first);
        const QString typedWeight = weight->text();
        form._save();
        EXPECT_EQ(form.problem()->message(), c.problem);
        EXPECT_TRUE(services.profiles().arrows().isEmpty());
        EXPECT_EQ(weight->text(), typedWeight);
        EXPECT_FALSE(weight->error()) << weight->error()->toStdString();

        fill(c.second);
        form._save();
        EXPECT_EQ(form.problem()->message(), std::nullopt);
        ASSERT_EQ(services.profiles().arrows().size(), 1);
        EXPECT_EQ(services.profiles().arrows().first().totalWeightGrains, c.stored);
        // A typed weight stays as typed; a worked-out one stays blank and shows the
        // estimate as its hint, so that it goes on following the parts.
        if (typedWeight.isEmpty()) {
            EXPECT_EQ(weight->text(), QString());
            EXPECT_EQ(weight->hint(), QString::number(c.stored));
        } else {
            EXPECT_EQ(weight->text(), QString::number(c.stored));
        }
    }
}

// The balance point, measured from the nock groove, lies within the arrow.
TEST_F(LastArrowBuilderBalance, ABalancePointPastTheArrowShowsNoResult)
{
    addArcher(QStringLiteral("advanced"));
    const struct
    {
        const char *name;
        QString length;
        QString balance;
        std::optional<QString> message;
        QString focLine;
    } cases[] = {
        {"past the end", QStringLiteral("28"), QStringLiteral("40"),
         QStringLiteral("Balance point must be at most 28 in"), {}},
        {"at the tip", QStringLiteral("28"), QStringLiteral("28"), std::nullopt,
         QStringLiteral("Front of centre 50.0% (measured)")},
        {"at the centre", QStringLiteral("28"), QStringLiteral("14"), std::nullopt,
         QStringLiteral("Front of centre 0.0% (measured)")},
        {"an arrow cut shorter than its balance point", QStringLiteral("20"), QStringLiteral("25"),
         QStringLiteral("Balance point must be at most 20 in"), {}},
    };
    ArrowParts parts;
    parts.gpi = 8.5;
    parts.pointGrains = 100;
    parts.weights.vaneCount = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ArrowBuildScreen screen(services.registry, std::nullopt, parts, true);
        screen.resize(480, 900);
        screen.show();
        // Either order of typing: the balance point first, then the arrow's length.
        typeNumber(screen.field(ArrowBuildScreen::balance), c.balance);
        typeNumber(screen.field(ArrowBuildScreen::length), c.length);
        EXPECT_EQ(screen.field(ArrowBuildScreen::balance)->error(), c.message);
        ASSERT_TRUE(screen.useButton());
        EXPECT_EQ(screen.useButton()->isEnabled(), !c.message);
        if (c.message) {
            EXPECT_TRUE(screen.resultLines().isEmpty()) << screen.resultLines().join('|').toStdString();
            EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("result")), nullptr);
            if (c.length == QLatin1String("28"))
                screenshots(QStringLiteral("last_builder_balance_past_arrow"), [&] {
                    auto *page = new ArrowBuildScreen(services.registry, std::nullopt, parts, true);
                    typeNumber(page->field(ArrowBuildScreen::length), c.length);
                    typeNumber(page->field(ArrowBuildScreen::balance), c.balance);
                    return page;
                });
        } else {
            ASSERT_GE(screen.resultLines().size(), 2);
            EXPECT_EQ(screen.resultLines()[1], c.focLine);
        }
    }
}

} // namespace
