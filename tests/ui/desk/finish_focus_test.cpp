// Where the keys are after Save, Create, Cancel and a section switch, as a new user
// meets the program by keys: always on a control (the next step's button, or what
// opened the sheet or page), never on the window, a page or its scroll area; and a
// Save that finds a problem scrolled out of view shows it with the keys in it.
#include "app/app_shell.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/profile_repository.h"
#include "features/onboarding/ui/page_slider.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/location_field.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/desk/polish_key_checks.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace finish_focus {

// What holds the keys when it is no control: empty when `widget` is a control.
QString holderKind(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    if (widget->isWindow())
        return QStringLiteral("the window ") + DeskChecks::describe(widget);
    if (qobject_cast<const AppShell *>(widget))
        return QStringLiteral("the shell");
    const bool list = qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QTextEdit *>(widget)
                      || qobject_cast<const QPlainTextEdit *>(widget);
    if (qobject_cast<const QAbstractScrollArea *>(widget) && !list)
        return QStringLiteral("a scroll area ") + DeskChecks::describe(widget);
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
        area && area->viewport() == widget)
        return QStringLiteral("a scroll area's viewport");
    if (qobject_cast<const QStackedWidget *>(widget))
        return QStringLiteral("a page stack");
    if (qobject_cast<const QStackedWidget *>(widget->parentWidget()))
        return QStringLiteral("a page ") + DeskChecks::describe(widget);
    if (!FocusLanding::isControl(widget))
        return QStringLiteral("no control: ") + DeskChecks::describe(widget);
    if (!widget->isVisible() || !widget->isEnabled())
        return QStringLiteral("a hidden or disabled control ") + DeskChecks::describe(widget);
    return {};
}

// The keys are on a control once the turn settles (sheets closing hand them back on
// the next turn); what holds them otherwise.
QString keysOffControl()
{
    waitUntil([] { return holderKind(QApplication::focusWidget()).isEmpty(); });
    return holderKind(QApplication::focusWidget());
}

#define EXPECT_KEYS_ON_A_CONTROL(after) \
    EXPECT_EQ(keysOffControl(), QString()) << "after " << (after)

// Whether the keys come to the control `target` names once the turn settles; else
// where they are.
::testing::AssertionResult keysReach(const std::function<QWidget *()> &target)
{
    if (waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget() == target(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the keys are on "
                                         << DeskChecks::describe(QApplication::focusWidget()).toStdString();
}

// Whether `part` lies wholly inside the visible part of every scroll area around it.
bool inView(QWidget *part)
{
    for (QWidget *w = part->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area || !area->viewport()->isAncestorOf(part))
            continue;
        const QRect shown(part->mapTo(area->viewport(), QPoint(0, 0)), part->size());
        if (!area->viewport()->rect().contains(shown))
            return false;
    }
    return part->isVisible();
}

// The sheet or dialog open now, given the keys as a window manager would.
QWidget *openSheet()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && QApplication::activeWindow() != modal) {
        QApplication::setActiveWindow(modal);
        QApplication::processEvents();
    }
    return modal;
}

// A press of Enter on `button` after Tab reached it.
void pressByKeys(QWidget *button)
{
    ASSERT_NE(button, nullptr);
    QApplication::setActiveWindow(button->window());
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // A page that has just opened may still hand the keys to its first field: the
    // button is then pressed as a click does.
    if (QApplication::focusWidget() != button) {
        static_cast<QAbstractButton *>(button)->click();
        return;
    }
    typeKey(button->window(), Qt::Key_Return);
}


QPushButton *setupButton(QWidget *window)
{
    // A checklist about to be built again shows its new buttons first.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPushButton *found = nullptr;
    waitUntil([&] {
        for (QPushButton *b : window->findChildren<QPushButton *>(QStringLiteral("setupAction")))
            if (b->isVisible())
                return (found = b) != nullptr;
        return false;
    });
    return found;
}

QPushButton *visibleButton(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// The Save of the form in `root`: pressed by keys once Tab has brought it into view.
void saveByKeys(QWidget *form)
{
    FormActions *actions = form->findChild<FormActions *>();
    ASSERT_NE(actions, nullptr);
    pressByKeys(actions->saveButton());
    QApplication::processEvents();
}

// The station sheet opening now: 32 yd, saved by keys; the window under it takes the
// keys again as a window manager gives them.
void saveStationAt32Yards(QWidget *window)
{
    ASSERT_TRUE(waitUntil([] { return openSheet() && QApplication::activeModalWidget()->findChild<CourseTargetSheet *>(); }));
    auto *station = QApplication::activeModalWidget()->findChild<CourseTargetSheet *>();
    station->yardsField()->setText(QStringLiteral("32"));
    saveByKeys(station);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    QApplication::setActiveWindow(window);
}

// A Save with `field` out of view and invalid: the field comes into view with the
// keys in `editor` and its message shown.
void expectProblemShown(QWidget *field, QWidget *editor, QLabel *message, const char *what)
{
    SCOPED_TRACE(what);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the keys are on " << DeskChecks::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(inView(editor)) << "the field is out of view";
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible() && !message->text().isEmpty()) << "no message";
    EXPECT_TRUE(inView(message)) << "the message is out of view";
    (void)field;
}

QLabel *visibleLabelIn(QWidget *field, const QString &text)
{
    for (QLabel *label : field->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return label;
    return nullptr;
}

// The stops of one Tab round from the focus: none is a frame around controls.
QStringList holderStops(QWidget *window)
{
    QStringList found;
    for (QWidget *stop : PolishKeys::tabRound(window).stops)
        if (const QString kind = holderKind(stop); !kind.isEmpty())
            found << kind;
    return found;
}

class FinishKeysAfterSave : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        theme = std::make_unique<ScopedAppTheme>(GetParam());
        RunningProgram::Setup setup;
        // A guest who has not made an archer yet: the program opens on the first profile.
        setup.seed = [](AppDatabase &database) {
            database.setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
            database.setSetting(QStringLiteral("guest_prompted"), QStringLiteral("1"));
            database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
        };
        program = std::make_unique<RunningProgram>(setup);
        program->window().resize(1100, 720);
        QApplication::setActiveWindow(&program->window());
        QApplication::processEvents();
    }

    void TearDown() override
    {
        program.reset();
        theme.reset();
    }

    void snap(const QString &step)
    {
        QApplication::processEvents();
        QWidget *shown = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &program->window();
        shown->grab().save(testArtifactDir()
                           + QStringLiteral("/finish_focus_%1_%2.png").arg(step, GetParam() ? "dark" : "light"));
    }

    MainWindow &window() { return program->window(); }

    // The first profile made by keys: whether its form went.
    bool createFirstArcher()
    {
        ArcherForm *first = shown<ArcherForm>(&window());
        if (!first)
            return false;
        first->nameField()->setText(QStringLiteral("Robin"));
        first->setStyleValue(QStringLiteral("Recurve"));
        const QPointer<ArcherForm> creating(first);
        saveByKeys(first);
        return waitUntil([&] { return !creating || !creating->isVisible(); });
    }

    // The first profile made by keys and the tour skipped: whether the shell shows.
    bool intoTheShell()
    {
        if (!createFirstArcher())
            return false;
        if (auto *tour = shown<WalkthroughScreen>(&window())) {
            const QPointer<WalkthroughScreen> leaving(tour);
            pressByKeys(tour->skipButton());
            if (!waitUntil([&] { return !leaving || !leaving->isVisible(); }))
                return false;
        }
        return waitUntil([&] { return program->shell() && program->shell()->isVisible(); });
    }

    // Whether the keys are on a control of the page shown (Home, for the first steps).
    bool onHome()
    {
        QWidget *page = program->shell() ? program->shell()->currentStack()->top() : nullptr;
        return page && page->isAncestorOf(QApplication::focusWidget());
    }

    std::unique_ptr<ScopedAppTheme> theme;
    std::unique_ptr<RunningProgram> program;
};

TEST_P(FinishKeysAfterSave, TheFirstStepsLeaveTheKeysOnTheNextStep)
{
    // The first profile: Create profile hands the keys on into the program.
    ArcherForm *first = shown<ArcherForm>(&window());
    ASSERT_NE(first, nullptr);
    first->nameField()->setText(QStringLiteral("Robin"));
    first->setStyleValue(QStringLiteral("Recurve"));
    const QPointer<ArcherForm> creating(first);
    saveByKeys(first);
    ASSERT_TRUE(waitUntil([&] { return !creating || !creating->isVisible(); }));
    EXPECT_KEYS_ON_A_CONTROL("Create profile");

    // The tour a new user meets over the shell, to its last page.
    if (auto *tour = shown<WalkthroughScreen>(&window())) {
        const QPointer<WalkthroughScreen> leaving(tour);
        // Next to the last page; there, its main button waits for the checklist, and
        // "Do this later" leaves.
        for (int page = 0; page < 10 && leaving && leaving->isVisible(); ++page) {
            pressByKeys(tour->mainButton()->isEnabled() ? tour->mainButton() : tour->skipButton());
            QApplication::processEvents();
        }
        ASSERT_TRUE(waitUntil([&] { return !leaving || !leaving->isVisible(); }));
        EXPECT_KEYS_ON_A_CONTROL("the tour's last page");
    }
    ASSERT_TRUE(waitUntil([&] { return program->shell() && program->shell()->isVisible(); }));

    // "Finish my profile": the location is required and lies far above Save.
    QPushButton *step = setupButton(&window());
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->text(), QStringLiteral("Finish my profile"));
    inSheet<ArcherForm>([&] { pressByKeys(setupButton(&window())); }, [&](ArcherForm *form) {
        EXPECT_KEYS_ON_A_CONTROL("the profile sheet opened");
        auto *location = form->findChild<LocationField *>();
        ASSERT_NE(location, nullptr);
        form->actions()->saveButton()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_FALSE(inView(location->editor())) << "the sheet shows the location before Save";
        saveByKeys(form);
        expectProblemShown(location, location->editor(), visibleLabelIn(location, QStringLiteral("Required")),
                           "the profile without a location");
        snap(QStringLiteral("profile_location"));
        typeText(openSheet(), QStringLiteral("Tacoma, WA"));
        saveByKeys(form);
    });
    EXPECT_KEYS_ON_A_CONTROL("Save of the profile");
    EXPECT_TRUE(onHome()) << "the keys are on " << DeskChecks::describe(QApplication::focusWidget()).toStdString();
    step = setupButton(&window());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->text(), QStringLiteral("Add my bow"));
    EXPECT_TRUE(keysReach([&] { return setupButton(&window()); })) << "the keys go on to the next step";

    // "Add my bow": Cancel gives the keys back to it; a Save with the axle-to-axle
    // over its bound shows the field.
    inSheet<BowForm>([&] { pressByKeys(setupButton(&window())); }, [&](BowForm *form) {
        pressByKeys(form->findChild<FormActions *>()->cancelButton());
    });
    EXPECT_KEYS_ON_A_CONTROL("Cancel of the bow sheet");
    EXPECT_TRUE(keysReach([&] { return setupButton(&window()); })) << "the keys go back to what opened the sheet";
    inSheet<BowForm>([&] { pressByKeys(setupButton(&window())); }, [&](BowForm *form) {
        form->nameField()->setText(QStringLiteral("Club recurve"));
        NumberField *ata = form->field(QStringLiteral("Axle to axle"));
        ata->setText(QStringLiteral("61"));
        form->findChild<FormActions *>()->saveButton()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        saveByKeys(form);
        expectProblemShown(ata, ata->lineEdit(), visibleLabelIn(ata, *ata->error()), "a bow 61 in axle to axle");
        snap(QStringLiteral("bow_axle_to_axle"));
        ata->setText(QStringLiteral("40"));
        saveByKeys(form);
    });
    ASSERT_EQ(program->registry().get<ProfileRepository>().bows().size(), 1);
    EXPECT_KEYS_ON_A_CONTROL("Save of the bow sheet");
    step = setupButton(&window());
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(onHome()) << "the keys are on " << DeskChecks::describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(step->text(), QStringLiteral("Add my arrows"));
    EXPECT_TRUE(keysReach([&] { return setupButton(&window()); })) << "the keys go on to the next step";

    inSheet<ArrowForm>([&] { pressByKeys(setupButton(&window())); }, [&](ArrowForm *form) {
        form->nameField()->setText(QStringLiteral("Practice arrows"));
        form->field(QStringLiteral("Diameter"))->setText(QStringLiteral("0.246"));
        form->field(QStringLiteral("Finished arrow weight"))->setText(QStringLiteral("350"));
        saveByKeys(form);
    });
    ASSERT_EQ(program->registry().get<ProfileRepository>().arrows().size(), 1);
    EXPECT_KEYS_ON_A_CONTROL("Save of the arrow sheet");
    step = setupButton(&window());
    ASSERT_NE(step, nullptr);
    // The arrows' own row offers its vane details now: the keys stay in the list.
    auto *checklist = window().findChild<QWidget *>(QStringLiteral("setupChecklist"));
    ASSERT_NE(checklist, nullptr);
    EXPECT_TRUE(checklist->isAncestorOf(QApplication::focusWidget()))
        << "the keys are on " << DeskChecks::describe(QApplication::focusWidget()).toStdString();
    ASSERT_EQ(step->text(), QStringLiteral("Use these"));
    pressByKeys(step);
    QApplication::processEvents();
    EXPECT_KEYS_ON_A_CONTROL("Use these");
    // The setup is done: the keys go on to the tuning path that takes its place.
    auto *card = window().findChild<QWidget *>(QStringLiteral("gettingStartedCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(waitUntil([&] { return card->isAncestorOf(QApplication::focusWidget()); }))
        << "the keys are on " << DeskChecks::describe(QApplication::focusWidget()).toStdString();

    // Each section by Ctrl+digit puts the keys on a control of its page, and Tab
    // stops at no frame around controls.
    AppShell *shell = program->shell();
    for (int section = 0; section < AppShell::sectionCount; ++section) {
        const QString name = AppShell::sectionLabel(section);
        typeKey(&window(), Qt::Key_1 + section, Qt::ControlModifier, QString::number(section + 1));
        QApplication::processEvents();
        ASSERT_EQ(shell->currentIndex(), section);
        EXPECT_KEYS_ON_A_CONTROL("Ctrl+" + std::to_string(section + 1));
        EXPECT_TRUE(shell->currentStack()->top()->isAncestorOf(QApplication::focusWidget()))
            << name.toStdString() << ": the keys are on " << DeskChecks::describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(holderStops(&window()), QStringList()) << name.toStdString();
    }
}

TEST_P(FinishKeysAfterSave, ACourseWithoutTargetsSaysSoAndItsSaveGoesBackToTheList)
{
    ASSERT_TRUE(intoTheShell());
    typeKey(&window(), Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    QApplication::processEvents();
    EXPECT_KEYS_ON_A_CONTROL("Ctrl+3");
    QPushButton *newCourse = visibleButton(&window(), QStringLiteral("New course"));
    ASSERT_NE(newCourse, nullptr);
    pressByKeys(newCourse);
    CourseEditorScreen *editor = shown<CourseEditorScreen>(&window());
    ASSERT_NE(editor, nullptr);
    EXPECT_KEYS_ON_A_CONTROL("New course");
    typeText(&window(), QStringLiteral("Ridge loop"));

    // Save without a target: the editor says what is missing, in view, with the keys
    // on "Add target".
    saveByKeys(editor);
    EXPECT_TRUE(program->registry().get<CourseRepository>().courses().isEmpty());
    auto *add = editor->findChild<QPushButton *>(QStringLiteral("addTarget"));
    ASSERT_NE(add, nullptr);
    expectProblemShown(add, add, editor->targetsError(), "a course without targets");
    EXPECT_EQ(editor->targetsError()->text(), QString::fromUtf8(CourseEditorScreen::noTargetsMessage));
    snap(QStringLiteral("course_without_targets"));

    // A target added from its sheet: the keys come back to "Add target"; Save goes
    // back to the list with the keys on a control of it.
    typeKey(&window(), Qt::Key_Return);
    saveStationAt32Yards(&window());
    EXPECT_KEYS_ON_A_CONTROL("Save of a target");
    EXPECT_EQ(QApplication::focusWidget(), add);
    EXPECT_FALSE(editor->targetsError()->isVisible());
    const QPointer<CourseEditorScreen> closing(editor);
    saveByKeys(editor);
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
    ASSERT_EQ(program->registry().get<CourseRepository>().courses().size(), 1);
    EXPECT_KEYS_ON_A_CONTROL("Save of the course");
    EXPECT_TRUE(program->shell()->currentStack()->top()->isAncestorOf(QApplication::focusWidget()));
    snap(QStringLiteral("course_saved"));
}

INSTANTIATE_TEST_SUITE_P(FinishThemes, FinishKeysAfterSave, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

// The walkthrough's own setup page: each Save leaves the keys on the next step.
class LastKeysAfterSave : public FinishKeysAfterSave
{
protected:
    // The first profile made by keys: the walkthrough shows over the shell.
    WalkthroughScreen *createFirstProfile()
    {
        if (!createFirstArcher())
            return nullptr;
        WalkthroughScreen *tour = nullptr;
        waitUntil([&] { return (tour = shown<WalkthroughScreen>(&window())) != nullptr; });
        return tour;
    }

    // The button of the checklist's next step that shows now, if any.
    QPushButton *nextStep()
    {
        for (QPushButton *b : window().findChildren<QPushButton *>(QStringLiteral("setupAction")))
            if (b->isVisible())
                return b;
        return nullptr;
    }

    // Runs the step whose button shows by keys, in its sheet; the keys then come to
    // the next step's button, which reads `next`.
    template<class Form>
    void stepInSheet(const std::function<void(Form *)> &fill, const QString &next)
    {
        inSheet<Form>([&] { pressByKeys(nextStep()); }, [&](Form *form) {
            fill(form);
            saveByKeys(form);
        });
        EXPECT_TRUE(keysReach([&] { return nextStep(); })) << "after the step before " << next.toStdString();
        ASSERT_NE(nextStep(), nullptr);
        ASSERT_EQ(nextStep()->text(), next);
    }
};

TEST_P(LastKeysAfterSave, TheWalkthroughsSetupPageHandsTheKeysToEachNextStep)
{
    WalkthroughScreen *tour = createFirstProfile();
    ASSERT_NE(tour, nullptr);
    // Next by keys to the last page: the main button, which waits for the checklist
    // there, hands the keys to its first step; the pages take no Tab stop.
    for (int page = 0; page < WalkthroughScreen::pageCount - 1; ++page)
        pressByKeys(tour->mainButton());
    ASSERT_TRUE(waitUntil([&] { return tour->_last() && !tour->slider()->animating(); }));
    EXPECT_FALSE(tour->mainButton()->isEnabled());
    EXPECT_TRUE(keysReach([&] { return nextStep(); })) << "on the last page";
    EXPECT_EQ(holderStops(&window()), QStringList());
    snap(QStringLiteral("walkthrough_setup"));

    // The location is required: a first Save puts the keys in it.
    stepInSheet<ArcherForm>(
        [](ArcherForm *form) {
            saveByKeys(form);
            typeText(openSheet(), QStringLiteral("Tacoma, WA"));
        },
        QStringLiteral("Add my bow"));
    stepInSheet<BowForm>([](BowForm *form) { form->nameField()->setText(QStringLiteral("Club recurve")); },
                         QStringLiteral("Add my arrows"));
    stepInSheet<ArrowForm>(
        [](ArrowForm *form) {
            form->nameField()->setText(QStringLiteral("Practice arrows"));
            form->field(QStringLiteral("Diameter"))->setText(QStringLiteral("0.246"));
            form->field(QStringLiteral("Finished arrow weight"))->setText(QStringLiteral("350"));
        },
        QStringLiteral("Use these"));

    // "Use these" completes the setup: the main button it enables takes the keys.
    pressByKeys(nextStep());
    EXPECT_TRUE(keysReach([&] { return tour->mainButton(); }));
    EXPECT_EQ(tour->mainButton()->text(), QStringLiteral("Start tuning my bow"));
    snap(QStringLiteral("walkthrough_all_set"));
}

// A form opened from a list at a width that shows the detail pane (a course) or from
// the archers' list (a second archer): its Save gives the keys back to what opened it,
// built again by the save, never to the rail.
TEST_P(LastKeysAfterSave, ACourseAndASecondArcherGiveTheKeysBackToWhatOpenedThem)
{
    ASSERT_TRUE(intoTheShell());
    window().resize(1500, 900);
    QApplication::processEvents();
    typeKey(&window(), Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    QApplication::processEvents();
    pressByKeys(visibleButton(&window(), QStringLiteral("New course")));
    CourseEditorScreen *editor = shown<CourseEditorScreen>(&window());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->isAncestorOf(QApplication::focusWidget()); }));
    typeText(&window(), QStringLiteral("Ridge loop"));
    pressByKeys(editor->findChild<QPushButton *>(QStringLiteral("addTarget")));
    saveStationAt32Yards(&window());
    const QPointer<CourseEditorScreen> closing(editor);
    saveByKeys(editor);
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
    ASSERT_EQ(program->registry().get<CourseRepository>().courses().size(), 1);
    EXPECT_TRUE(keysReach([&] { return visibleButton(&window(), QStringLiteral("New course")); }))
        << "after the course's Save";
    snap(QStringLiteral("course_saved_wide"));

    // The course opened again from its card and saved: the keys come back to its card.
    auto courseCard = [&]() -> QWidget * {
        for (QWidget *card : window().findChildren<QWidget *>(QStringLiteral("course")))
            if (card->isVisible())
                return card;
        return nullptr;
    };
    ASSERT_NE(courseCard(), nullptr);
    pressByKeys(courseCard());
    editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = shown<CourseEditorScreen>(&window())) != nullptr
                                       && editor->isAncestorOf(QApplication::focusWidget()); }));
    typeText(&window(), QStringLiteral(" north"));
    const QPointer<CourseEditorScreen> closingAgain(editor);
    saveByKeys(editor);
    ASSERT_TRUE(waitUntil([&] { return !closingAgain || !closingAgain->isVisible(); }));
    EXPECT_TRUE(keysReach([&] { return courseCard(); })) << "after the edited course's Save";

    typeKey(&window(), Qt::Key_5, Qt::ControlModifier, QStringLiteral("5"));
    QApplication::processEvents();
    QPushButton *addArcher = visibleButton(&window(), QStringLiteral("+  Add"));
    ASSERT_NE(addArcher, nullptr);
    inSheet<ArcherForm>([&] { pressByKeys(addArcher); }, [&](ArcherForm *form) {
        form->nameField()->setText(QStringLiteral("Sam"));
        form->setStyleValue(QStringLiteral("Compound"));
        saveByKeys(form);
        typeText(openSheet(), QStringLiteral("Tacoma, WA"));
        saveByKeys(form);
    });
    ASSERT_EQ(program->registry().get<ArcherRepository>().archers().size(), 2);
    EXPECT_TRUE(keysReach([&] { return visibleButton(&window(), QStringLiteral("+  Add")); }))
        << "after a second archer's Create profile";
    snap(QStringLiteral("second_archer_created"));
}

INSTANTIATE_TEST_SUITE_P(LastThemes, LastKeysAfterSave, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace finish_focus
