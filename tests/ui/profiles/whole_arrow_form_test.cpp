// The arrow form's finished weight: a weight the form worked out from the parts goes
// on following them, when it is edited again and when it is stored again, while a
// typed one stays as typed; and a refused Save leaves the fields it is about in view.

#include "app/app_shell.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "ui/first_contact/running_program.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/form_check.h"
#include "widgets/form_controls.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace whole_arrow_form {

const QString weightLabel = QStringLiteral("Finished arrow weight");

// Types as a user does: the text changes and the field counts as edited.
void typeNumber(NumberField *field, const QString &text)
{
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
}

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class WholeArrowWeight : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer = services.archers().save(archer);
        services.archers().setActive(*archer.id);
    }

    // The one stored arrow.
    ArrowProfile stored()
    {
        const QList<ArrowProfile> arrows = services.profiles().arrows();
        EXPECT_EQ(arrows.size(), 1);
        return arrows.isEmpty() ? ArrowProfile{} : arrows.first();
    }

    // A new arrow of GPI 8.5, 29 in, with the point given (blank: none typed).
    std::unique_ptr<ArrowForm> newArrow(const QString &point)
    {
        auto form = std::make_unique<ArrowForm>(services.registry, std::nullopt);
        form->nameField()->setText(QStringLiteral("Club arrows"));
        typeNumber(form->field(QStringLiteral("Diameter")), QStringLiteral("0.246"));
        typeNumber(form->field(QStringLiteral("GPI")), QStringLiteral("8.5"));
        typeNumber(form->field(QStringLiteral("Length")), QStringLiteral("29"));
        typeNumber(form->field(QStringLiteral("Point")), point);
        return form;
    }

    ProfileServices services;
};

// Each case: how the weight of a new arrow came to be, whether the arrow is opened
// again before the edit (else the edit follows in the same form), one part edited,
// and the weight stored by the next Save.
TEST_F(WholeArrowWeight, AWorkedOutWeightFollowsItsPartsAndATypedOneStays)
{
    enum class Weight { leftBlank, estimated, typed };
    const struct
    {
        const char *name;
        Weight weight;
        bool reopened;
        QString part;
        QString value;
        double weightAfter;
    } cases[] = {
        // 8.5 x 29 + 100 point + 20 insert + 8 nock + 3 x 6 vanes = 392.5: stored as 393.
        {"left blank, then a longer shaft", Weight::leftBlank, true, QStringLiteral("Length"), QStringLiteral("31"), 410},
        {"left blank, then a heavier shaft", Weight::leftBlank, true, QStringLiteral("GPI"), QStringLiteral("9"), 407},
        {"left blank, then a lighter point", Weight::leftBlank, true, QStringLiteral("Point"), QStringLiteral("75"), 368},
        {"left blank, then a heavier nock", Weight::leftBlank, true, QStringLiteral("Nock"), QStringLiteral("18"), 403},
        {"estimated, then a longer shaft in the same form", Weight::estimated, false, QStringLiteral("Length"),
         QStringLiteral("31"), 410},
        {"estimated, then a longer shaft", Weight::estimated, true, QStringLiteral("Length"), QStringLiteral("31"), 410},
        {"typed, then a longer shaft", Weight::typed, true, QStringLiteral("Length"), QStringLiteral("31"), 420},
        {"typed, then a lighter point", Weight::typed, true, QStringLiteral("Point"), QStringLiteral("75"), 420},
        {"typed, then a longer shaft in the same form", Weight::typed, false, QStringLiteral("Length"),
         QStringLiteral("31"), 420},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const ArrowProfile &old : services.profiles().arrows())
            services.profiles().deleteArrow(*old.id);
        std::unique_ptr<ArrowForm> form = newArrow(QStringLiteral("100"));
        if (c.weight == Weight::typed)
            typeNumber(form->field(weightLabel), QStringLiteral("420"));
        if (c.weight == Weight::estimated)
            form->_estimate();
        const double first = c.weight == Weight::typed ? 420 : 393;
        if (c.reopened) {
            form->_save();
            ASSERT_EQ(form->problem()->message(), std::nullopt);
            EXPECT_EQ(stored().totalWeightGrains, first);
            // Opened again: a worked-out weight shows as the estimate, a typed one as typed.
            form = std::make_unique<ArrowForm>(services.registry, stored());
            const QLineEdit *weight = form->field(weightLabel)->lineEdit();
            EXPECT_EQ(weight->text().toStdString(), c.weight == Weight::typed ? "420" : "");
            EXPECT_EQ(weight->placeholderText().toStdString(), "393");
        }
        typeNumber(form->field(c.part), c.value);
        // On screen: a worked-out weight shows the new estimate (as the text the button
        // wrote, or as the blank field's hint); a typed one stays.
        const QLineEdit *weight = form->field(weightLabel)->lineEdit();
        const QString shown = weight->text().isEmpty() ? weight->placeholderText() : weight->text();
        EXPECT_EQ(shown.toStdString(), QString::number(c.weightAfter).toStdString());
        form->_save();
        ASSERT_EQ(form->problem()->message(), std::nullopt);
        EXPECT_EQ(stored().totalWeightGrains, c.weightAfter);
    }
}

// With the point left blank the estimate counts a 100 gr point, and the point stays
// blank: the stored parts, the blank point at its typical weight, add up to the stored
// weight.
TEST_F(WholeArrowWeight, TheStoredPartsAddUpToAWorkedOutWeight)
{
    std::unique_ptr<ArrowForm> form = newArrow(QString());
    form->_save();
    ASSERT_EQ(form->problem()->message(), std::nullopt);
    const ArrowProfile arrow = stored();
    EXPECT_EQ(arrow.totalWeightGrains, 393);
    EXPECT_EQ(arrow.pointGrains, std::nullopt);
    EXPECT_EQ(arrow.workedOutWeight(), arrow.totalWeightGrains);
    EXPECT_TRUE(arrow.weightIsWorkedOut());

    // Opened again it shows the point blank, and the weight as the estimate.
    ArrowForm again(services.registry, arrow);
    EXPECT_EQ(again.field(QStringLiteral("Point"))->text().toStdString(), "");
    EXPECT_EQ(again.field(weightLabel)->text().toStdString(), "");
    EXPECT_EQ(again.field(weightLabel)->lineEdit()->placeholderText().toStdString(), "393");
    screenshotBoth(QStringLiteral("whole_arrow_worked_out_weight"),
                   [&] { return new ArrowForm(services.registry, arrow); }, {560, 1100});
}

// What the user sees of `widget` in `window`: its rect cut by the widgets around it.
QRect shownRect(const QWidget *widget, const QWidget *window)
{
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *around = widget->parentWidget(); around && around != window; around = around->parentWidget())
        shown &= QRect(around->mapTo(window, QPoint(0, 0)), around->size());
    return shown;
}

// The parts that the bar must leave in view after a refused Save: the problem box, the
// first field the problem is about (with its message), the name, the shaft choices and
// the number fields.
QStringList coveredParts(const QLabel *bar, ArrowForm *form)
{
    const QWidget *window = bar->parentWidget();
    std::vector<std::pair<QString, const QWidget *>> parts = {{QStringLiteral("problem box"), form->problem()},
                                                              {QStringLiteral("Name"), form->nameField()},
                                                              {QStringLiteral("the first problem"),
                                                               FormCheck::firstInvalid(form)}};
    for (const OptionPickerFieldBase *picker : form->findChildren<OptionPickerFieldBase *>())
        if (picker->isVisible())
            parts.emplace_back(picker->accessibleName() + QLatin1Char(' ') + picker->displayedText(), picker);
    // No number box shown in the sheet lies under the bar either (the GPI and shaft
    // length it asks for among them).
    for (const QString &label : {QStringLiteral("Diameter"), QStringLiteral("Length"), QStringLiteral("GPI"),
                                 QStringLiteral("Point"), QStringLiteral("Insert"), QStringLiteral("Nock"), weightLabel})
        parts.emplace_back(label, form->field(label)->lineEdit());
    QStringList covered;
    for (const auto &[name, part] : parts) {
        const QRect shown = shownRect(part, window);
        if (!shown.isEmpty() && shown.intersects(bar->geometry()))
            covered << name;
    }
    return covered;
}

// The program with its guest archer, on Home.
class WholeArrowSheetMessage : public ::testing::Test
{
protected:
    struct Case
    {
        QSize size;
        bool dark;
        QString name;
    };

    // For each case: a Save of a new arrow with no weight and no GPI is refused with the
    // message bar and the problem box, and the bar leaves in view the fields at the top
    // of the form and the first field the problem is about.
    void refuseSaves(const QString &shotPrefix, std::initializer_list<Case> cases)
    {
        AppShell *shell = program.shell();
        ASSERT_NE(shell, nullptr);
        ScopedAppTheme theme(false);
        for (const auto &[size, dark, name] : cases) {
            theme.apply(dark);
            const bool narrow = size.width() < wideWindowWidth;
            const QString shot = QStringLiteral("%1_%2%3_%4")
                                     .arg(shotPrefix,
                                          narrow ? QStringLiteral("bottom_sheet") : QStringLiteral("dialog"),
                                          name.isEmpty() ? QString() : QStringLiteral("_named"),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            SCOPED_TRACE(shot.toStdString());
            program.window().resize(size);
            ASSERT_TRUE(waitUntil([&] { return program.window().size() == size; }));
            ASSERT_TRUE(program.settle());
            bool ran = false;
            // The steps run inside the sheet's wait, as a user's input would.
            QTimer::singleShot(0, shell, [&] {
                ran = true;
                QPointer<AdaptiveSheet> sheet = qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget());
                ASSERT_TRUE(sheet && sheet->isVisible());
                const auto closing = qScopeGuard([&] {
                    if (sheet)
                        sheet->reject();
                });
                EXPECT_EQ(sheet->isBottomSheet(), narrow);
                auto *form = sheet->findChild<ArrowForm *>();
                ASSERT_NE(form, nullptr);
                settle();
                if (!name.isEmpty()) {
                    auto *line = qobject_cast<QLineEdit *>(form->nameField()->editor());
                    line->setText(name);
                    emit line->textEdited(name);
                }
                sheet->findChild<FormActions *>()->saveButton()->click();
                settle();
                ASSERT_TRUE(form->problem()->message());
                auto *bar = sheet->findChild<QLabel *>(QStringLiteral("messageBar"));
                ASSERT_TRUE(bar && bar->isVisible());
                EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Enter the total arrow weight")));
                const QStringList covered = coveredParts(bar, form);
                EXPECT_TRUE(covered.isEmpty())
                    << "under the message: " << covered.join(QStringLiteral(", ")).toStdString();
                sheet->grab().save(testArtifactDir() + QLatin1Char('/') + screenshotName(shot, sheet));
            });
            showArrowForm(shell->currentStack()->top(), program.registry(), std::nullopt);
            settle();
            EXPECT_TRUE(ran);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }

    RunningProgram program{RunningProgram::Setup{.seed = seedGuestArcher}};
};

// In the dialog of a wide window and in the bottom sheet of a narrow one, with the
// name left blank or typed.
TEST_F(WholeArrowSheetMessage, ARefusedSaveLeavesTheFieldsInView)
{
    refuseSaves(QStringLiteral("whole_arrow_sheet_message"),
                {{QSize(1200, 800), false, {}},
                 {QSize(1200, 800), true, {}},
                 {QSize(480, 800), false, {}},
                 {QSize(480, 800), true, {}},
                 {QSize(1200, 800), false, QStringLiteral("Club arrows")},
                 {QSize(480, 800), true, QStringLiteral("Club arrows")}});
}

// A low window leaves no free room for the message in the sheet: the message takes
// room of its own, so that it still covers none of the fields the user must see.
using SteadyMessageBarRoom = WholeArrowSheetMessage;

TEST_F(SteadyMessageBarRoom, ALowWindowStillLeavesTheFieldsInView)
{
    refuseSaves(QStringLiteral("steady_message_bar_room"),
                {{QSize(480, 560), false, {}},
                 {QSize(480, 560), true, {}},
                 {QSize(480, 560), false, QStringLiteral("Club arrows")},
                 {QSize(1200, 560), false, {}},
                 {QSize(1200, 560), true, QStringLiteral("Club arrows")}});
}

} // namespace whole_arrow_form
