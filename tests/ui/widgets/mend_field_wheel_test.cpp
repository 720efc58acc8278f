// The mouse wheel over a field of a scrolling form: a field the user is not in
// leaves its value alone and the form scrolls; a field the user is in takes the
// wheel. In the running program: a bow saved after the wheel went over its
// finish box keeps the finish it had.

#include "data/profile_repository.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/keyboard/field_wheel_guard.h"
#include "widgets/option_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

// One notch of the wheel, away from the user (down the page), over the middle of `target`,
// delivered as the window system's wheel is: a widget that leaves it hands it to its parent.
void wheelDownOver(QWidget *target)
{
    QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    // A wheel event sent by hand reaches one widget only, so the loop does the climbing: over a
    // field that ignores it, it goes field, form, viewport, and the scroll area takes it there.
    for (QWidget *w = target; w; w = w->parentWidget()) {
        QWheelEvent wheel(at, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(w, &wheel);
        if (wheel.isAccepted() || w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation))
            return;
        // A point (50, 10) in a field placed at (9, 309) becomes (59, 319) in the form; the global
        // point stays the same.
        at = w->mapToParent(at);
    }
}

struct WheelField
{
    const char *name;
    std::function<QWidget *()> make;
    // Casts to the type `make` built, so the two must be changed together; QVariant lets one test
    // body compare ints, doubles and dates.
    std::function<QVariant(QWidget *)> value;
};

class MendFieldWheel : public ::testing::TestWithParam<WheelField>
{
protected:
    void SetUp() override
    {
        auto *form = new QWidget;
        auto *column = new QVBoxLayout(form);
        // With the 900 below, 1200 pixels of spacing in a 400 pixel high area leave some 800 to
        // scroll; at bar value 100 the field, a little over 300 down, is in view.
        column->addSpacing(300);
        field = GetParam().make();
        column->addWidget(field);
        column->addSpacing(900);
        other = new QSpinBox;
        column->addWidget(other);
        area.setWidget(form);
        area.setWidgetResizable(true);
        area.resize(400, 400);
        area.show();
        area.activateWindow();
        QApplication::setActiveWindow(&area);
        QApplication::processEvents();
        // Only after the events above have laid the form out is the bar's range known; set
        // earlier, 100 could be cut down to a smaller maximum. Both tests measure from this value.
        area.verticalScrollBar()->setValue(100);
    }

    // Declared before the area: it exists before SetUp makes the fields and outlives them.
    FieldWheelGuard guard;
    QScrollArea area;
    QWidget *field = nullptr;
    QSpinBox *other = nullptr;
};

TEST_P(MendFieldWheel, ScrollsTheFormOverAFieldTheUserIsNotIn)
{
    // WheelFocus includes the bits of StrongFocus, so the masked value is compared with the whole:
    // StrongFocus (11) & WheelFocus (15) is 11 and passes, where a test for zero would fail.
    EXPECT_NE(field->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << "the wheel would put the focus in it";
    other->setFocus(Qt::TabFocusReason);
    const QVariant before = GetParam().value(field);
    wheelDownOver(field);
    EXPECT_EQ(GetParam().value(field), before);
    EXPECT_GT(area.verticalScrollBar()->value(), 100);
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_P(MendFieldWheel, ChangesTheFieldTheUserIsIn)
{
    field->setFocus(Qt::MouseFocusReason);
    const QVariant before = GetParam().value(field);
    wheelDownOver(field);
    EXPECT_NE(GetParam().value(field), before);
    // Exactly the start value: the field accepted the wheel, so the climb ended before the scroll
    // area.
    EXPECT_EQ(area.verticalScrollBar()->value(), 100);
}

// Start values leave room for a step: the box goes from index 0 to 1, the numbers fall from 50,
// the date can drop a day, month or year. At a limit nothing would change.
INSTANTIATE_TEST_SUITE_P(Mend, MendFieldWheel,
    ::testing::Values(
        WheelField{"ComboBox",
                   [] {
                       auto *box = new QComboBox;
                       box->addItems({QStringLiteral("Default"), QStringLiteral("Black"), QStringLiteral("Shale")});
                       return box;
                   },
                   [](QWidget *w) { return QVariant(static_cast<QComboBox *>(w)->currentIndex()); }},
        WheelField{"SpinBox",
                   [] {
                       auto *spin = new QSpinBox;
                       spin->setRange(0, 100);
                       spin->setValue(50);
                       return spin;
                   },
                   [](QWidget *w) { return QVariant(static_cast<QSpinBox *>(w)->value()); }},
        WheelField{"DoubleSpinBox",
                   [] {
                       auto *spin = new QDoubleSpinBox;
                       spin->setRange(0, 100);
                       spin->setValue(50);
                       return spin;
                   },
                   [](QWidget *w) { return QVariant(static_cast<QDoubleSpinBox *>(w)->value()); }},
        WheelField{"DateEdit", [] { return new QDateEdit(QDate(2024, 6, 15)); },
                   [](QWidget *w) { return QVariant(static_cast<QDateEdit *>(w)->date()); }},
        WheelField{"Slider",
                   [] {
                       auto *slider = new QSlider(Qt::Horizontal);
                       slider->setRange(0, 100);
                       slider->setValue(50);
                       return slider;
                   },
                   [](QWidget *w) { return QVariant(static_cast<QSlider *>(w)->value()); }}),
    [](const ::testing::TestParamInfo<WheelField> &info) { return std::string(info.param.name); });

// The bow form in its sheet, in the running program: the wheel goes over the
// finish box on its way down the form, then the bow is saved.
TEST(MendBowFormWheel, ScrollingOverTheFinishBoxChoosesNoFinish)
{
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    program.window().resize(900, 560);
    QApplication::processEvents();
    ProfileRepository &profiles = program.registry().get<ProfileRepository>();
    BowProfile bow;
    bow.name = QStringLiteral("Hunting");
    bow.make = QStringLiteral("Mathews");
    bow.model = QStringLiteral("Lift 33");
    // The saved copy is kept for its id; the test sets no finish on it.
    bow = profiles.saveBow(bow);

    // Start values that fail the checks below if the sheet never opens or the lambda returns
    // early.
    int finishes = 0, room = 0, scrolled = 0, finishIndex = -1;
    const auto wheelOverTheFinish = [&](QDialog *sheet) {
        auto *form = sheet->findChild<BowForm *>();
        if (!form)
            return;
        QWidget *finish = form->finishField();
        QScrollArea *scroller = nullptr; // the scroller nearest the box
        for (QWidget *w = finish; w && !scroller; w = w->parentWidget())
            scroller = qobject_cast<QScrollArea *>(w);
        if (!scroller)
            return;
        finishes = int(form->finishNames().size());
        QScrollBar *bar = scroller->verticalScrollBar();
        bar->setValue(0);
        QApplication::processEvents();
        const int before = bar->value();
        room = bar->maximum() - before;
        wheelDownOver(finish);
        QApplication::processEvents();
        scrolled = bar->value() - before;
        // The list gives -1 for a text it does not hold, so 0 means the first entry is still
        // shown.
        finishIndex = int(form->finishNames().indexOf(form->finishField()->displayedText()));
        for (const bool dark : {true, false}) {
            theme.apply(dark);
            QApplication::processEvents();
            sheet->grab().save(testArtifactDir()
                               + QStringLiteral("/mend_bow_form_wheel_%1.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        form->_save();
    };
    // Queued before showBowForm because the checks read the results right after that call, so this
    // has to run inside its event loop.
    QTimer::singleShot(0, [&] {
        QDialog *sheet = nullptr;
        waitUntil([&] { return (sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) != nullptr; });
        if (!sheet)
            return;
        // Saving may close and delete the sheet, so it is watched; if it is still up, rejecting it
        // lets showBowForm return.
        QPointer<QDialog> open(sheet);
        wheelOverTheFinish(sheet);
        if (open && open->isVisible())
            open->reject();
    });
    showBowForm(&program.window(), program.registry(), bow);

    // With one finish, or nothing to scroll, the later checks would prove nothing.
    ASSERT_GT(finishes, 1);
    ASSERT_GT(room, 0) << "the form does not scroll";
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(finishIndex, 0);
    // Read back from the repository, so this is what was stored and not what the form shows.
    EXPECT_EQ(profiles.bowById(*bow.id)->finish, std::nullopt);
}

} // namespace
