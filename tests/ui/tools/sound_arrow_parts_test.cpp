// Arrows with parts left blank, given as 0 and typed, made in the arrow form, in the
// arrow builder and by the spine selector: the form, the builder opened from the gear
// list and the builder opened from the form show one total for each, and each saves
// again as it opened.

#include "features/profiles/ui/forms/arrow_form.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "features/tools/ui/tool_pages.h"
#include "ui/tools/arrow_form_input.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace sound_arrow_parts {

using namespace arrow_form_input;

// A stored arrow as two stores of it compare: without the time of the write.
ArrowProfile asStored(ArrowProfile arrow)
{
    arrow.updatedAt.reset();
    return arrow;
}

std::string finished(double total)
{
    return QStringLiteral("%1 gr finished").arg(total).toStdString();
}

// One arrow of the table. Texts are typed into the screen that makes it; a blank text
// leaves the part blank.
struct Case
{
    enum Maker { form, builder, selector };
    const char *name;
    Maker maker;
    QString length, gpi, point, insert, collar, nock, vane, wrap;
    int vanes; // 0: as the screen starts
    double total; // 0: the spine selector's own figure for the shaft
};

class SoundArrowParts : public CalcFixture
{
protected:
    void SetUp() override
    {
        CalcFixture::SetUp();
        addArcher(QStringLiteral("beginner"));
        registerToolPages(services.registry);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        root = new QWidget;
        stack = new NavigationStack(root);
        layout->addWidget(stack);
        window.resize(1280, 800);
        window.show();
        settle();
    }

    ArrowProfile storedArrow(qint64 id) { return *services.profiles().arrowById(id); }

    // The arrow's form, in a sheet over the page stack as the gear list opens it.
    ArrowForm *openForm(const std::optional<ArrowProfile> &arrow)
    {
        ArrowForm *form = nullptr;
        sheet = openAdaptiveSheet([&](AdaptiveSheet &) { return form = new ArrowForm(services.registry, arrow); },
                                  root, {});
        settle();
        return form;
    }
    void closeForm()
    {
        if (sheet)
            sheet->reject();
        settle();
    }
    // What the form's weight field shows: its text, or the worked-out weight as its hint.
    static QString shownWeight(const ArrowForm *form)
    {
        const QLineEdit *weight = form->field(weightLabel)->lineEdit();
        return weight->text().isEmpty() ? weight->placeholderText() : weight->text();
    }
    static QStringList partTexts(const ArrowForm *form)
    {
        QStringList texts;
        for (const char *label : partLabels)
            texts << form->field(QString::fromUtf8(label))->lineEdit()->text();
        return texts;
    }
    static void typeParts(const Case &c, const std::function<NumberField *(int)> &fieldAt)
    {
        const QString texts[] = {c.length, c.gpi, c.point, c.insert, c.collar, c.nock, c.vane, c.wrap};
        for (int i = 0; i < 8; ++i)
            enter(fieldAt(i), texts[i]);
    }

    qint64 makeInForm(const Case &c)
    {
        ArrowForm *form = openForm(std::nullopt);
        form->nameField()->setText(QString::fromUtf8(c.name));
        enter(form->field(QStringLiteral("Diameter")), QStringLiteral("0.246"));
        typeParts(c, [form](int i) { return form->field(QString::fromUtf8(partLabels[i])); });
        if (c.vanes)
            button(form, QStringLiteral("%1 vanes").arg(c.vanes))->click();
        button(form, QStringLiteral("Save"))->click();
        EXPECT_EQ(form->problem()->message(), std::nullopt) << "the form takes the parts as typed";
        closeForm();
        return idNamed(c.name);
    }
    qint64 makeInBuilder(const Case &c)
    {
        ArrowProfile start;
        start.name = QString::fromUtf8(c.name);
        start.diameterIn = 0.246;
        start.totalWeightGrains = 400;
        start = services.profiles().saveArrow(start);
        std::unique_ptr<QWidget> page(PageBuilders::of(services.registry).makeArrowBuild(start));
        auto *builder = qobject_cast<ArrowBuildScreen *>(page.get());
        const ArrowBuildScreen::Field fields[] = {ArrowBuildScreen::length, ArrowBuildScreen::gpi,
                                                  ArrowBuildScreen::point,  ArrowBuildScreen::insert,
                                                  ArrowBuildScreen::collar, ArrowBuildScreen::nock,
                                                  ArrowBuildScreen::vane,   ArrowBuildScreen::wrap};
        typeParts(c, [&](int i) { return builder->field(fields[i]); });
        if (c.vanes)
            builder->findChild<QPushButton *>(QStringLiteral("vanes%1").arg(c.vanes))->click();
        EXPECT_TRUE(builder->updateButton() && builder->updateButton()->isEnabled());
        if (builder->updateButton())
            builder->updateButton()->click();
        return *start.id;
    }
    qint64 makeInSelector(const Case &c)
    {
        SpineSelectorScreen selector(services.registry, std::nullopt);
        selector.weightField()->lineEdit()->setText(QStringLiteral("60"));
        selector.lengthField()->lineEdit()->setText(c.length);
        selector.pointField()->lineEdit()->setText(c.point);
        selector.insertField()->lineEdit()->setText(c.insert);
        const QSet<qint64> before = ids();
        selector.addToArrows(0);
        for (qint64 id : ids())
            if (!before.contains(id))
                return id;
        return 0;
    }
    QSet<qint64> ids()
    {
        QSet<qint64> all;
        for (const ArrowProfile &a : services.profiles().arrows())
            all.insert(*a.id);
        return all;
    }
    qint64 idNamed(const char *name)
    {
        for (const ArrowProfile &a : services.profiles().arrows())
            if (a.name == QString::fromUtf8(name))
                return *a.id;
        return 0;
    }

    QWidget window;
    QWidget *root = nullptr;
    NavigationStack *stack = nullptr;
    QPointer<AdaptiveSheet> sheet;
};

// Every arrow of the table has one total in the form, in the builder from the gear list
// and in the builder from the form; "Update" and "Use these numbers" with nothing
// changed, and the form's Save, store it again as it was.
TEST_F(SoundArrowParts, EachArrowHasOneTotalAndSavesAsItOpened)
{
    using M = Case;
    const Case cases[] = {
        // 9 x 30 + 125 + typical 20 insert, 8 nock, 3 x 6 vanes.
        {"form: every part blank", M::form, "30", "9", "125", "", "", "", "", "", 0, 441},
        // 9 x 29 + 100 + 0 insert + 10 + 3 x 6: no insert, as in 389 rather than 409.
        {"form: no insert, collar or wrap", M::form, "29", "9", "100", "0", "0", "10", "6", "0", 0, 389},
        // 8.5 x 28.75 + 100 + 16 = 360.375: a bare shaft, no nock and no vanes.
        {"form: bare shaft at 28.75 in", M::form, "28.75", "8.5", "100", "16", "", "0", "0", "", 0, 360},
        // 9.5 x 28.75 + 125 + 16 + 12.5 + 10 + 4 x 5.5 + 7 = 465.625.
        {"form: every part typed", M::form, "28.75", "9.5", "125", "16", "12.5", "10", "5.5", "7", 4, 466},
        // 9 x 28.75 + 100 + typical 20 insert + 0 nock + typical vanes = 396.75.
        {"builder: blank insert, no nock", M::builder, "28.75", "9", "100", "", "", "0", "", "", 0, 397},
        // 9 x 29 + 100 + 0 + 0 + 8 + 3 x 6 + 0.
        {"builder: no insert, collar or wrap", M::builder, "29", "9", "100", "0", "0", "", "", "0", 0, 387},
        // 8.4 x 27.875 + 100 + 16 + 5 + 9 + 4 x 6.5 + 3 = 393.15.
        {"builder: every part typed", M::builder, "27.875", "8.4", "100", "16", "5", "9", "6.5", "3", 4, 393},
        {"selector: blank insert", M::selector, "28.75", "", "100", "", "", "", "", "", 0, 0},
        {"selector: no insert", M::selector, "29", "", "100", "0", "", "", "", "", 0, 0},
        {"selector: 16 gr insert", M::selector, "27.5", "", "125", "16", "", "", "", "", 0, 0},
    };
    for (const Case &c : cases) [&] {
        SCOPED_TRACE(c.name);
        const qint64 id = c.maker == M::form      ? makeInForm(c)
                          : c.maker == M::builder ? makeInBuilder(c)
                                                  : makeInSelector(c);
        ASSERT_NE(id, 0);
        const ArrowProfile made = asStored(storedArrow(id));
        if (c.maker != M::selector) {
            EXPECT_EQ(made.totalWeightGrains, c.total);
            EXPECT_EQ(made.lengthIn, parseDecimal(c.length)) << "the length as typed";
            EXPECT_EQ(made.collarGrains, parseDecimal(c.collar)) << "blank stays blank, 0 stays 0";
            EXPECT_EQ(made.insertGrains, parseDecimal(c.insert));
            EXPECT_EQ(made.nockGrains, parseDecimal(c.nock));
        }
        const double total = made.totalWeightGrains;

        // The builder from the gear list shows the arrow's total; "Update" unchanged
        // stores it as it was.
        {
            std::unique_ptr<QWidget> page(PageBuilders::of(services.registry).makeArrowBuild(made));
            auto *builder = qobject_cast<ArrowBuildScreen *>(page.get());
            ASSERT_NE(builder, nullptr);
            EXPECT_EQ(builder->resultLines().value(0).toStdString(), finished(total)) << "from the gear list";
            ASSERT_TRUE(builder->updateButton() && builder->updateButton()->isEnabled());
            builder->updateButton()->click();
            EXPECT_EQ(asStored(storedArrow(id)), made) << "Update with nothing changed";
        }

        // The form shows the total and its Save takes the arrow as it opened.
        {
            ArrowForm *form = openForm(storedArrow(id));
            EXPECT_EQ(shownWeight(form).toStdString(), QString::number(total).toStdString()) << "in the form";
            button(form, QStringLiteral("Save"))->click();
            EXPECT_EQ(form->problem()->message(), std::nullopt) << "the form saves the arrow as it opened";
            EXPECT_EQ(asStored(storedArrow(id)), made) << "Save with nothing changed";
            closeForm();
        }

        // The form hands its parts to the builder, which shows the same total; "Use
        // these numbers" unchanged brings back every part as it was, blank ones blank.
        {
            ArrowForm *form = openForm(storedArrow(id));
            const QStringList opened = partTexts(form);
            button(form, QStringLiteral("Open in arrow builder"))->click();
            settle();
            auto *builder = qobject_cast<ArrowBuildScreen *>(stack->top());
            ASSERT_NE(builder, nullptr);
            EXPECT_EQ(builder->resultLines().value(0).toStdString(), finished(total)) << "from the form";
            ASSERT_TRUE(builder->useButton() && builder->useButton()->isEnabled());
            builder->useButton()->click();
            settle();
            ASSERT_EQ(stack->top(), root);
            EXPECT_EQ(partTexts(form), opened) << "Use these numbers with nothing changed";
            EXPECT_EQ(shownWeight(form).toStdString(), QString::number(total).toStdString());
            button(form, QStringLiteral("Save"))->click();
            EXPECT_EQ(form->problem()->message(), std::nullopt);
            EXPECT_EQ(asStored(storedArrow(id)), made) << "saved after Use these numbers";
            closeForm();
        }
    }(); // a case that cannot go on stops alone

    // An arrow without an insert, collar or wrap, as the form and the builder show it.
    const qint64 noInsertId = idNamed("form: no insert, collar or wrap");
    ASSERT_NE(noInsertId, 0);
    const ArrowProfile noInsert = storedArrow(noInsertId);
    screenshots(QStringLiteral("sound_form_no_insert"),
                [&] { return new ArrowForm(services.registry, noInsert); }, {520, 1100});
    screenshots(QStringLiteral("sound_builder_no_insert"),
                [&] { return PageBuilders::of(services.registry).makeArrowBuild(noInsert); });
}

} // namespace sound_arrow_parts
