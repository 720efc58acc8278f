// A choice in the sight tape's form that builds the form anew (a calibration method,
// a mark added or removed, "Solve speed too", the unit, the sight type, a saved tape)
// does so once the clicked control has finished its signal: nothing crashes, the
// section stays open, the keys stay on the control (or its twin in the new build) and
// what was typed stays.

#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "frame/manual_scheduler.h"
#include "platform/modal_stand_in.h"
#include "ui/platform_input.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/road_support.h"
#include "ui/ui_test_support.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/expand_tile.h"
#include "widgets/expandable_section.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace {

class SoundSightTapeRebuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputMemory::instance().setScheduler(&memoryTimers);
        InputMemory::instance().init(services.database.get());
        neighbours.confirmCreateBow = [](QWidget *, std::function<void()>) {};
        // The naming dialog answers from the event loop, as a dialog that is open runs it.
        neighbours.askTapeName = [](QWidget *, const QString &name, std::function<void(const QString &)> named) {
            runModalStandInLoop();
            named(name);
        };
        screen = std::make_unique<SightTapeScreen>(services.registry, &scheduler, nullptr, neighbours);
        screen->resize(1000, 900);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == screen.get(); }));
    }
    void TearDown() override
    {
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InputMemory::instance().init(nullptr);
        InputMemory::instance().setScheduler(nullptr);
    }

    ExpandableSection *section(const QString &title) const
    {
        for (ExpandableSection *s : screen->findChildren<ExpandableSection *>())
            if (s->tile()->text() == title && s->isVisible())
                return s;
        return nullptr;
    }
    // Opens a section with a click on its tile.
    ExpandableSection *open(const QString &title)
    {
        ExpandableSection *s = section(title);
        EXPECT_TRUE(s) << title.toStdString();
        if (s && !s->isExpanded())
            platformClick(s->tile());
        return s;
    }
    // The shown buttons of a section with `text`, in the order of the form.
    QList<QAbstractButton *> buttons(const QString &title, const QString &text) const
    {
        QList<QAbstractButton *> found;
        if (ExpandableSection *s = section(title))
            for (QAbstractButton *b : s->body()->findChildren<QAbstractButton *>())
                if (b->text() == text && b->isVisible())
                    found << b;
        return found;
    }
    // The travel field of each marks row (each row: distance, then travel).
    QList<NumberField *> travels() const
    {
        QList<NumberField *> found;
        if (ExpandableSection *s = section(QStringLiteral("Calibration"))) {
            const QList<NumberField *> fields = s->body()->findChildren<NumberField *>();
            for (qsizetype i = 1; i < fields.size(); i += 2)
                found << fields[i];
        }
        return found;
    }
    // A click as the user makes it (the events only: what it queues waits); a check
    // box is hit on its box.
    static void click(QAbstractButton *button)
    {
        QPointF at = QRectF(button->rect()).center();
        if (auto *box = qobject_cast<QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(box);
            at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
        }
        platformClick(button, at);
    }
    // Opens the list of `picker` with a click and clicks the entry `label` in it.
    void choose(QWidget *picker, const QString &label)
    {
        platformClick(picker);
        QWidget *list = nullptr;
        ASSERT_TRUE(waitUntil([&list] { return (list = QApplication::activeModalWidget()) != nullptr; }));
        QAbstractButton *entry = nullptr;
        for (QAbstractButton *row : list->findChildren<QAbstractButton *>(QStringLiteral("optionRow")))
            if (row->accessibleName().startsWith(label))
                entry = row;
        ASSERT_TRUE(entry) << label.toStdString();
        entry->click();
        // The list closed: the window has the keys again, as a window manager gives them.
        ASSERT_TRUE(waitUntil([this] {
            if (QApplication::activeModalWidget())
                return false;
            QApplication::setActiveWindow(screen.get());
            return QApplication::activeWindow() == screen.get();
        }));
    }
    // Waits until the build that `control` was part of has gone.
    static bool rebuilt(const QPointer<QWidget> &control)
    {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !control;
        });
    }
    // The section stays open and holds the keys (once the window has them back, as a
    // window manager gives them, when a list or a message over it had them).
    void expectKeysIn(const QString &title) const
    {
        ExpandableSection *s = section(title);
        ASSERT_TRUE(s) << title.toStdString();
        EXPECT_TRUE(s->isExpanded()) << title.toStdString();
        const bool inside = waitUntil([this, s] {
            if (!QApplication::activeWindow())
                QApplication::setActiveWindow(screen.get());
            QWidget *focus = QApplication::focusWidget();
            return focus && s->body()->isAncestorOf(focus);
        });
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(inside) << title.toStdString() << ": keys on "
                            << (focus ? focus->metaObject()->className() : "nothing");
    }
    void typeTravel(int row, const QString &text)
    {
        open(QStringLiteral("Calibration"));
        const QList<NumberField *> fields = travels();
        ASSERT_GT(fields.size(), row);
        platformClick(fields[row]->lineEdit());
        road::typeInto(fields[row]->lineEdit(), text);
    }

    ProfileServices services;
    ManualScheduler scheduler;
    ManualScheduler memoryTimers;
    SightTapeNeighbours neighbours;
    std::unique_ptr<SightTapeScreen> screen;
};

} // namespace

TEST_F(SoundSightTapeRebuild, EveryCalibrationControlKeepsTheSectionTheKeysAndTheTypedMarks)
{
    for (const TapeCalibration method : {TapeCalibration::reference, TapeCalibration::marks,
                                         TapeCalibration::downrange, TapeCalibration::none, TapeCalibration::marks}) {
        SCOPED_TRACE(calibrationText(method).toStdString());
        // The method, chosen in its list (the section opened again by hand where it closed).
        ExpandableSection *calibration = open(QStringLiteral("Calibration"));
        ASSERT_TRUE(calibration);
        auto *picker = calibration->body()->findChild<OptionPickerFieldBase *>();
        ASSERT_TRUE(picker);
        QPointer<QWidget> before(picker);
        choose(picker, calibrationText(method));
        ASSERT_TRUE(rebuilt(before));
        EXPECT_EQ(screen->controller().calibration(), method);
        expectKeysIn(QStringLiteral("Calibration"));
        EXPECT_TRUE(qobject_cast<OptionPickerFieldBase *>(QApplication::focusWidget()));
        if (method != TapeCalibration::marks)
            continue;

        // Every button and check box of the marks, with a travel typed just before.
        typeTravel(1, QStringLiteral("1.25"));
        struct Press
        {
            QString text;
            int ordinal; // among the buttons with that text
            std::size_t rowsAfter;
            bool twinAfter; // a control like it is there to take the keys (a remove button never is)
        };
        const Press presses[] = {{QStringLiteral("Solve speed too"), 0, 2, true},
                                 {QStringLiteral("Solve speed too"), 0, 2, true},
                                 {QStringLiteral("Add mark"), 0, 3, true},
                                 {QStringLiteral("Add mark"), 0, 4, false},
                                 {QStringLiteral("\u2715"), 3, 3, false},
                                 {QStringLiteral("\u2715"), 2, 2, false}};
        for (const Press &p : presses) {
            SCOPED_TRACE(p.text.toStdString());
            open(QStringLiteral("Calibration"));
            const QList<QAbstractButton *> found = buttons(QStringLiteral("Calibration"), p.text);
            ASSERT_GT(found.size(), p.ordinal);
            QAbstractButton *control = found[p.ordinal];
            const bool wasChecked = control->isChecked();
            QPointer<QWidget> before(control);
            click(control);
            EXPECT_TRUE(before) << "deleted inside its own click";
            ASSERT_TRUE(rebuilt(before));
            expectKeysIn(QStringLiteral("Calibration"));
            EXPECT_FALSE(DestructiveControls::isDestructive(QApplication::focusWidget()));
            EXPECT_EQ(screen->controller().marksRows().size(), p.rowsAfter);
            if (p.twinAfter) {
                auto *twin = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
                ASSERT_TRUE(twin);
                EXPECT_EQ(twin->text(), p.text);
                if (twin->isCheckable()) {
                    EXPECT_NE(twin->isChecked(), wasChecked);
                }
            }
            // The mark typed before stays, in the store and on the screen.
            ASSERT_GE(screen->controller().marksRows().size(), 2u);
            EXPECT_EQ(screen->controller().marksRows()[1].second, QStringLiteral("1.25"));
            const QList<NumberField *> fields = travels();
            ASSERT_GE(fields.size(), 2);
            EXPECT_EQ(fields[1]->text(), QStringLiteral("1.25"));
        }
    }
    for (const bool dark : {false, true}) {
        QApplication::setPalette(themePalette(dark));
        QApplication::processEvents();
        const QString name = QStringLiteral("sound_sight_tape_calibration_marks_")
                             + (dark ? QStringLiteral("dark") : QStringLiteral("light"));
        screen->grab().save(testArtifactDir() + QLatin1Char('/') + screenshotName(name, screen.get()));
    }
    QApplication::setPalette(themePalette(false));
}

TEST_F(SoundSightTapeRebuild, OtherChoicesThatBuildTheFormAnewKeepTheirSectionAndKeys)
{
    // A bow and a tape, for Save (first: the other choices make the tape anew).
    BowProfile bow;
    bow.name = QStringLiteral("Club bow");
    bow.arrowSpeedFps = 300;
    bow.sightRadiusIn = 32;
    bow.peepHeightIn = 4.25;
    screen->controller().pickBow(services.profiles().saveBow(bow));
    screen->controller().scheduleLive();
    scheduler.advance(SightTapeController::liveDelayMs);
    ASSERT_TRUE(waitUntil([this] { return screen->controller().tape().has_value(); }));

    struct Case
    {
        QString section;
        QString button;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {QStringLiteral("Save and print"), QStringLiteral("Save"),
         [this] { return services.profiles().tapes().size() == 1; }},
        {QStringLiteral("Tape range"), QStringLiteral("Meters"), [this] { return screen->controller().metric(); }},
        {QStringLiteral("Tape range"), QStringLiteral("Yards"), [this] { return !screen->controller().metric(); }},
        {QStringLiteral("Size and type"), QStringLiteral("Dial"),
         [this] { return screen->field(TapeField::wheelTurns) != nullptr; }},
        {QStringLiteral("Size and type"), QStringLiteral("Slider"),
         [this] { return screen->field(TapeField::wheelTurns) == nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        open(c.section);
        const QList<QAbstractButton *> found = buttons(c.section, c.button);
        ASSERT_EQ(found.size(), 1);
        QPointer<QWidget> before(found[0]);
        click(found[0]);
        EXPECT_TRUE(before) << "deleted inside its own click";
        ASSERT_TRUE(rebuilt(before));
        EXPECT_TRUE(c.done());
        expectKeysIn(c.section);
        auto *twin = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        ASSERT_TRUE(twin);
        EXPECT_EQ(twin->text(), c.button);
    }
}

// A control that builds the form anew finishes delivering its signal while it is still on
// the form: what listens to it after the screen (a later slot of the same press) finds it
// in its place, not already taken out of the window by the new build.
using FirmSightTapeRebuild = SoundSightTapeRebuild;

TEST_F(FirmSightTapeRebuild, APressFinishesOnTheControlBeforeTheFormIsBuiltAnew)
{
    ExpandableSection *calibration = open(QStringLiteral("Calibration"));
    ASSERT_TRUE(calibration);
    auto *method = calibration->body()->findChild<OptionPickerFieldBase *>();
    ASSERT_TRUE(method);
    QPointer<QWidget> chosenOn(method);
    choose(method, calibrationText(TapeCalibration::marks));
    ASSERT_TRUE(rebuilt(chosenOn));
    ASSERT_EQ(screen->controller().calibration(), TapeCalibration::marks);
    struct Press
    {
        QString text;
        int ordinal; // among the buttons with that text
    };
    const Press presses[] = {{QStringLiteral("Solve speed too"), 0}, {QStringLiteral("Add mark"), 0},
                             {QStringLiteral("\u2715"), 2}, {QStringLiteral("Solve speed too"), 0}};
    for (const Press &p : presses) {
        SCOPED_TRACE(p.text.toStdString());
        open(QStringLiteral("Calibration"));
        const QList<QAbstractButton *> found = buttons(QStringLiteral("Calibration"), p.text);
        ASSERT_GT(found.size(), p.ordinal);
        QAbstractButton *control = found[p.ordinal];
        QPointer<QWidget> before(control);
        bool delivered = false;
        bool inPlace = false;
        QObject::connect(control, &QAbstractButton::clicked, [&, control] {
            delivered = true;
            inPlace = control->isVisible() && control->window() == screen.get();
        });
        click(control);
        EXPECT_TRUE(delivered);
        EXPECT_TRUE(inPlace) << "taken off the form inside its own press";
        ASSERT_TRUE(rebuilt(before));
        expectKeysIn(QStringLiteral("Calibration"));
    }
}
