// Arrows whose finished weight was weighed and typed, and arrows whose weight was
// worked out from their parts, with and without a point, through the arrow builder
// from the gear list and from the arrow form: with nothing changed the builder shows
// the arrow's weight and gives it back as it was; with a part changed it stores the
// new build's estimate. A point left blank counts at its typical weight and stays blank.

#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/gear/gear_list.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/tool_pages.h"
#include "ui/tools/arrow_form_input.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace firm_weighed_arrow {

using namespace arrow_form_input;

std::string finished(double total)
{
    return (QString::number(total) + QStringLiteral(" gr finished")).toStdString();
}

ArrowProfile asStored(ArrowProfile arrow)
{
    arrow.updatedAt.reset();
    return arrow;
}

// One arrow, made in the arrow form from these texts; a blank text leaves the field blank.
struct Case
{
    const char *name;
    QString length, gpi, point, insert, nock, vane, weight;
    double parts; // what the parts add up to, a blank point at 100
    bool weighed;
};

class FirmWeighedArrow : public CalcFixture
{
protected:
    void SetUp() override
    {
        CalcFixture::SetUp();
        addArcher(QStringLiteral("beginner"));
        registerToolPages(services.registry);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new GearList(services.registry);
        stack = new NavigationStack(list);
        layout->addWidget(stack);
        window.resize(1280, 800);
        window.show();
        settle();
    }
    void TearDown() override
    {
        for (AdaptiveSheet *sheet : window.findChildren<AdaptiveSheet *>())
            sheet->reject();
        settle();
        CalcFixture::TearDown();
    }

    ArrowProfile stored(qint64 id) { return *services.profiles().arrowById(id); }

    // The form of `arrow` (a new one for none) in its sheet over the gear list.
    ArrowForm *openForm(const std::optional<ArrowProfile> &arrow)
    {
        showArrowForm(list, services.registry, arrow);
        settle();
        AdaptiveSheet *sheet = nullptr;
        for (AdaptiveSheet *each : window.findChildren<AdaptiveSheet *>())
            if (each->isVisible())
                sheet = each;
        return sheet ? sheet->findChild<ArrowForm *>() : nullptr;
    }
    // What the form's weight field shows: its text, or the worked-out weight as its hint.
    static QString shownWeight(const ArrowForm *form)
    {
        const QLineEdit *weight = form->field(weightLabel)->lineEdit();
        return weight->text().isEmpty() ? weight->placeholderText() : weight->text();
    }
    // Saves the form and waits for its sheet to close.
    void saveForm(ArrowForm *form)
    {
        QPointer<ArrowForm> alive(form);
        button(form, QStringLiteral("Save"))->click();
        if (alive) {
            EXPECT_EQ(alive->problem()->message(), std::nullopt);
        }
        EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); })) << "the form stays open";
        settle();
    }

    qint64 make(const Case &c)
    {
        ArrowForm *form = openForm(std::nullopt);
        if (!form)
            return 0;
        form->nameField()->setText(QString::fromUtf8(c.name));
        enter(form->field(QStringLiteral("Diameter")), QStringLiteral("0.246"));
        const QString texts[] = {c.length, c.gpi, c.point, c.insert, QString(), c.nock, c.vane, QString()};
        for (int i = 0; i < 8; ++i)
            enter(form->field(QString::fromUtf8(partLabels[i])), texts[i]);
        enter(form->field(weightLabel), c.weight);
        saveForm(form);
        for (const ArrowProfile &a : services.profiles().arrows())
            if (a.name == QString::fromUtf8(c.name))
                return *a.id;
        return 0;
    }

    // The builder the gear list's row of arrow `id` opens.
    ArrowBuildScreen *builderFromGearList(qint64 id)
    {
        settle();
        QWidget *row = list->findChild<QWidget *>(QStringLiteral("arrow-%1").arg(id));
        auto *open = row ? row->findChild<QToolButton *>(QStringLiteral("arrow-builder")) : nullptr;
        if (!open)
            return nullptr;
        open->click();
        settle();
        return qobject_cast<ArrowBuildScreen *>(stack->top());
    }
    // The builder the arrow form opens with its parts.
    ArrowBuildScreen *builderFromForm(ArrowForm *form)
    {
        button(form, QStringLiteral("Open in arrow builder"))->click();
        settle();
        return qobject_cast<ArrowBuildScreen *>(stack->top());
    }
    void closePage()
    {
        if (stack->canPop())
            stack->pop();
        settle();
    }

    QWidget window;
    GearList *list = nullptr;
    NavigationStack *stack = nullptr;
};

TEST_F(FirmWeighedArrow, TheBuilderKeepsAWeighedWeightUntilTheBuildChanges)
{
    const Case cases[] = {
        // 9 x 28 + 100 + 15 + typical 8 nock and 3 x 6 vanes = 393, weighed at 410.
        {"weighed 410", "28", "9", "100", "15", "", "", "410", 393, true},
        // 8 x 27.5 + 125 + 0 insert + 9 + 3 x 5.5 = 370.5, weighed at 395.
        {"weighed 395, no insert", "27.5", "8", "125", "0", "9", "5.5", "395", 370.5, true},
        // 9 x 29 + a blank point at 100 + 16 + 8 + 3 x 5 = 400, weighed at 420.
        {"weighed 420, no point", "29", "9", "", "16", "", "5", "420", 400, true},
        // 9 x 29 + 125 + typical 20 + 8 + 18 = 432, worked out on save.
        {"worked out", "29", "9", "125", "", "", "", "", 432, false},
        // 8.5 x 28.5 + a blank point at 100 + 20 + 8 + 18 = 388.25, worked out on save.
        {"worked out, no point", "28.5", "8.5", "", "", "", "", "", 388.25, false},
    };
    const QString changedPoint = QStringLiteral("150");
    for (const Case &c : cases) [&] {
        SCOPED_TRACE(c.name);
        const qint64 id = make(c);
        ASSERT_NE(id, 0);
        const ArrowProfile made = asStored(stored(id));
        const double total = c.weighed ? parseDecimal(c.weight).value_or(0) : std::round(c.parts);
        EXPECT_EQ(made.totalWeightGrains, total);
        EXPECT_EQ(made.pointGrains, parseDecimal(c.point)) << "a blank point is stored blank";
        const QString shown = QString::number(total) + QStringLiteral(" gr finished")
                              + (c.weighed ? QStringLiteral(" (weighed)") : QString());
        // The same arrow with a 150 gr point, as the parts add it up.
        const double rebuilt = std::round(c.parts + 150 - parseDecimal(c.point).value_or(100));

        // From the gear list, nothing changed: the builder shows the arrow's weight and
        // "Update" stores the arrow as it was.
        {
            ArrowBuildScreen *builder = builderFromGearList(id);
            ASSERT_NE(builder, nullptr);
            EXPECT_EQ(builder->resultLines().value(0).toStdString(), shown.toStdString()) << "from the gear list";
            if (c.weighed) {
                EXPECT_EQ(builder->resultLines().value(1).toStdString(),
                          QStringLiteral("The parts alone add up to %1 gr.").arg(std::round(c.parts)).toStdString());
            }
            ASSERT_TRUE(builder->updateButton() && builder->updateButton()->isEnabled());
            builder->updateButton()->click();
            EXPECT_EQ(asStored(stored(id)), made) << "Update with nothing changed";
            closePage();
        }

        // From the form, nothing changed: the builder shows the weight, "Use these
        // numbers" gives it back and Save stores the arrow as it was.
        {
            ArrowForm *form = openForm(stored(id));
            ASSERT_NE(form, nullptr);
            ArrowBuildScreen *builder = builderFromForm(form);
            ASSERT_NE(builder, nullptr);
            EXPECT_EQ(builder->resultLines().value(0).toStdString(), shown.toStdString()) << "from the form";
            ASSERT_TRUE(builder->useButton() && builder->useButton()->isEnabled());
            builder->useButton()->click();
            settle();
            ASSERT_EQ(stack->top(), list);
            EXPECT_EQ(shownWeight(form).toStdString(), QString::number(total).toStdString());
            EXPECT_EQ(form->field(QStringLiteral("Point"))->lineEdit()->text().toStdString(), c.point.toStdString());
            saveForm(form);
            EXPECT_EQ(asStored(stored(id)), made) << "Use these numbers and Save with nothing changed";
        }

        // From the form, a part changed: the new build's estimate is stored.
        {
            ArrowForm *form = openForm(stored(id));
            ASSERT_NE(form, nullptr);
            ArrowBuildScreen *builder = builderFromForm(form);
            ASSERT_NE(builder, nullptr);
            enter(builder->field(ArrowBuildScreen::point), changedPoint);
            EXPECT_EQ(builder->resultLines().value(0).toStdString(), finished(rebuilt));
            builder->useButton()->click();
            settle();
            EXPECT_EQ(shownWeight(form).toStdString(), QString::number(rebuilt).toStdString());
            saveForm(form);
            EXPECT_EQ(stored(id).totalWeightGrains, rebuilt) << "the form after a changed build";
            EXPECT_EQ(stored(id).pointGrains, 150);
        }
        services.profiles().saveArrow(made);

        // From the gear list, a part changed: "Update" stores the new build's estimate.
        {
            ArrowBuildScreen *builder = builderFromGearList(id);
            ASSERT_NE(builder, nullptr);
            enter(builder->field(ArrowBuildScreen::point), changedPoint);
            EXPECT_EQ(builder->resultLines().value(0).toStdString(), finished(rebuilt));
            // Put back as it was, the build is the weighed arrow again.
            enter(builder->field(ArrowBuildScreen::point), c.point);
            EXPECT_EQ(builder->resultLines().value(0).toStdString(), shown.toStdString()) << "the parts put back as they were";
            enter(builder->field(ArrowBuildScreen::point), changedPoint);
            builder->updateButton()->click();
            EXPECT_EQ(stored(id).totalWeightGrains, rebuilt) << "Update after a changed build";
            closePage();
        }
        services.profiles().saveArrow(made);
    }();

    // A weighed arrow without a point, as the builder shows it.
    for (const ArrowProfile &a : services.profiles().arrows())
        if (a.name == QStringLiteral("weighed 420, no point"))
            screenshots(QStringLiteral("firm_builder_weighed_no_point"),
                        [&] { return PageBuilders::of(services.registry).makeArrowBuild(a); });
}

// A weight worked out with the point left blank stores no point: the form shows the
// point blank again and its total follows the typical point, as the builder counts it.
TEST_F(FirmWeighedArrow, ABlankPointIsSavedBlank)
{
    ArrowForm *form = openForm(std::nullopt);
    ASSERT_NE(form, nullptr);
    form->nameField()->setText(QStringLiteral("Bare"));
    enter(form->field(QStringLiteral("Diameter")), QStringLiteral("0.246"));
    enter(form->field(QStringLiteral("GPI")), QStringLiteral("8.5"));
    enter(form->field(QStringLiteral("Length")), QStringLiteral("28"));
    saveForm(form);
    const QList<ArrowProfile> arrows = services.profiles().arrows();
    ASSERT_EQ(arrows.size(), 1);
    // 8.5 x 28 + a blank point at 100 + 20 + 8 + 3 x 6.
    EXPECT_EQ(arrows[0].totalWeightGrains, 384);
    EXPECT_EQ(arrows[0].pointGrains, std::nullopt) << "a point nobody typed was stored";

    form = openForm(arrows[0]);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->field(QStringLiteral("Point"))->lineEdit()->text(), QString());
    EXPECT_EQ(shownWeight(form).toStdString(), "384");
    saveForm(form);
    EXPECT_EQ(asStored(stored(*arrows[0].id)), asStored(arrows[0])) << "saved again as it opened";
}

} // namespace firm_weighed_arrow
