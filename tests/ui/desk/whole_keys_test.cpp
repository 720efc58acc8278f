// A walk by keys through steps that build a page again under the control holding
// the keys (a list rebuilt by a save or a sync, a card's step buttons, an end that
// fills and moves on, a page closed, a resize): after each, the keys are on a
// working control of the section's page, never on the rail, on nothing, on the
// window or on a frame.
#include "app/app_shell.h"
#include "cloud/auth_service.h"
#include "cloud/sync_service.h"
#include "common/dev_backend.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "platform/memory_secure_storage.h"
#include "platform/ui/media_picker.h"
#include "widgets/expandable_section.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/dialog_stand_in.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace whole_keys {

// Where the keys are when they are not on a working control of the page `shell`
// shows; empty when they are.
QString keysOffThePage(AppShell *shell)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing");
    const QString name = DeskChecks::describe(focus);
    if (shell->rail()->isAncestorOf(focus) || shell->bottomBar()->isAncestorOf(focus))
        return QStringLiteral("the rail: ") + name;
    if (!shell->currentStack()->isAncestorOf(focus))
        return QStringLiteral("outside the page: ") + name;
    if (!FocusLanding::isControl(focus))
        return QStringLiteral("no control: ") + name;
    if (!focus->isVisible() || !focus->isEnabled())
        return QStringLiteral("a hidden or disabled control: ") + name;
    return {};
}

QPushButton *visibleButton(QWidget *root, const std::function<bool(QPushButton *)> &which)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->isVisible() && which(b))
            return b;
    return nullptr;
}

QPushButton *named(QWidget *root, const QString &objectName)
{
    return visibleButton(root, [&](QPushButton *b) { return b->objectName() == objectName; });
}

QPushButton *labelled(QWidget *root, const QString &text)
{
    return visibleButton(root, [&](QPushButton *b) { return b->text() == text; });
}

QWidget *visibleNamed(QWidget *root, const QString &objectName)
{
    for (QWidget *w : root->findChildren<QWidget *>(objectName))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Whether `part` lies wholly inside the shown part of every scroll area around it.
bool inView(QWidget *part)
{
    for (QWidget *w = part->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area || !area->viewport()->isAncestorOf(part))
            continue;
        if (!area->viewport()->rect().contains(QRect(part->mapTo(area->viewport(), QPoint(0, 0)), part->size())))
            return false;
    }
    return part->isVisible();
}

// Enter on `control` once Tab has brought the keys to it.
void pressByKeys(QWidget *control)
{
    ASSERT_NE(control, nullptr);
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), control);
    typeKey(control->window(), Qt::Key_Return);
    QApplication::processEvents();
}


class WholeKeys : public ::testing::Test
{
protected:
    void TearDown() override
    {
        program.reset();
        theme.reset();
    }

    void start(RunningProgram::Setup setup, QSize size = QSize(1200, 800))
    {
        theme = std::make_unique<ScopedAppTheme>(false);
        program = std::make_unique<RunningProgram>(std::move(setup));
        window().resize(size);
        window().activateWindow();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(waitUntil([&] { return program->shell() && program->shell()->isVisible(); }));
        program->settle();
    }

    MainWindow &window() { return program->window(); }
    AppShell *shell() { return program->shell(); }

    // The keys come to a control of the page after `step`, and stay there while the
    // program comes to rest (a sync's or a timer's later rebuild included).
    ::testing::AssertionResult keysOnThePage(const std::string &step)
    {
        const auto off = [&] { return keysOffThePage(shell()); };
        if (!waitUntil([&] { return off().isEmpty(); }))
            return ::testing::AssertionFailure() << "after " << step << " the keys are on " << off().toStdString();
        if (!program->settle())
            return ::testing::AssertionFailure() << "the program does not come to rest after " << step;
        if (const QString where = off(); !where.isEmpty())
            return ::testing::AssertionFailure() << "once at rest after " << step << " the keys are on "
                                                 << where.toStdString();
        return ::testing::AssertionSuccess();
    }

    void section(int index)
    {
        typeKey(&window(), Qt::Key_1 + index, Qt::ControlModifier, QString::number(index + 1));
        QApplication::processEvents();
        ASSERT_EQ(shell()->currentIndex(), index);
    }

    // The window in light and dark, back to light after; the keys stay on the page
    // through the theme's rebuilds.
    void snap(const QString &step)
    {
        for (const bool dark : {false, true}) {
            theme->apply(dark);
            program->settle();
            window().grab().save(testArtifactDir()
                                 + QStringLiteral("/whole_keys_%1_%2.png").arg(step, dark ? "dark" : "light"));
        }
        theme->apply(false);
        program->settle();
        EXPECT_TRUE(keysOnThePage("the theme's change at " + step.toStdString()));
    }

    std::unique_ptr<ScopedAppTheme> theme;
    std::unique_ptr<RunningProgram> program;
};

// A guest's program with a round scored by targets, one scored by ends, a finished
// round and a bow and an arrow.
class WholeKeysWalk : public WholeKeys
{
protected:
    void SetUp() override
    {
        RunningProgram::Setup setup;
        setup.seed = seedGuestArcher;
        setup.afterStart = [this](ServiceRegistry &registry) {
            ends = seedWalkGear(registry).id;
            auto &rounds = registry.get<ShootRepository>();
            const qint64 robin = *registry.get<ArcherRepository>().active()->id;
            NewRound field;
            field.name = QStringLiteral("Ridge walk");
            field.targetCount = 5;
            field.shooters << NewShooter{QStringLiteral("Robin"), robin};
            targets = rounds.createRound(field).id;
            NewRound last;
            last.name = QStringLiteral("Last Sunday");
            last.targetCount = 3;
            last.shooters << NewShooter{QStringLiteral("Robin"), robin};
            finished = rounds.createRound(last).id;
            rounds.finishRound(finished);
            MaintenanceReminder bale;
            bale.title = QStringLiteral("Blank bale");
            bale.category = QStringLiteral("practice");
            bale.intervalDays = 7;
            bale.nextDate = QDateTime::currentDateTime();
            registry.get<ReminderRepository>().save(bale);
        };
        start(setup);
    }

    // Opens the card or row named `name` of the Score list by keys.
    void openFromScore(const QString &name)
    {
        section(AppShell::Score);
        QWidget *card = visibleNamed(&window(), name);
        ASSERT_NE(card, nullptr) << name.toStdString();
        const int before = shell()->currentStack()->depth();
        card->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        typeKey(&window(), Qt::Key_Return);
        program->settle();
        ASSERT_TRUE(waitUntil([&] { return openPages() > 0 || shell()->currentStack()->depth() > before; }));
    }

    int openPages()
    {
        int pages = 0;
        for (NavigationStack *stack : window().findChildren<NavigationStack *>())
            if (stack->isVisible())
                pages += stack->depth() - 1;
        return pages;
    }

    // The values of an end by keys until it fills and the card moves on by itself.
    void fillAnEnd()
    {
        ASSERT_NO_FATAL_FAILURE(openFromScore(QStringLiteral("roundCard-%1").arg(ends)));
        auto *heading = qobject_cast<QLabel *>(visibleNamed(&window(), QStringLiteral("stepHeading")));
        ASSERT_NE(heading, nullptr);
        const QString first = heading->text();
        // A WA 18 m end holds three arrows.
        for (int arrow = 0; arrow < 3; ++arrow) {
            ASSERT_NO_FATAL_FAILURE(pressByKeys(named(&window(), QStringLiteral("value"))));
            ASSERT_TRUE(keysOnThePage("a value of the end"));
        }
        EXPECT_TRUE(waitUntil([&] {
            heading = qobject_cast<QLabel *>(visibleNamed(&window(), QStringLiteral("stepHeading")));
            return heading && heading->text() != first;
        }));
        ASSERT_NE(heading, nullptr);
        EXPECT_NE(heading->text(), first) << "the end did not move on";
        EXPECT_TRUE(keysOnThePage("the end moving on"));
        snap(QStringLiteral("next_end"));
    }

    // What a walk checks after each step; the steady walks press Enter there too.
    virtual void stepHolds(const std::string &step) { EXPECT_TRUE(keysOnThePage(step)); }

    // A finished round's scorecard opened from its recap, left by Escape twice; the
    // window shot as `shot`.
    void escapeTwiceFromAFinishedScorecard(const QString &shot)
    {
        ASSERT_NO_FATAL_FAILURE(openFromScore(QStringLiteral("round-%1").arg(finished)));
        QAbstractButton *card = nullptr;
        for (QAbstractButton *b : window().findChildren<QAbstractButton *>())
            if (b->isVisible() && (b->accessibleName() == QStringLiteral("Open scorecard") || b->toolTip() == QStringLiteral("Open scorecard")))
                card = b;
        ASSERT_NE(card, nullptr);
        const int recap = openPages();
        ASSERT_NO_FATAL_FAILURE(pressByKeys(card));
        ASSERT_TRUE(waitUntil([&] { return openPages() > recap; }));
        EXPECT_TRUE(keysOnThePage("Open scorecard"));
        typeKey(&window(), Qt::Key_Escape);
        program->settle();
        ASSERT_NO_FATAL_FAILURE(stepHolds("the first Escape"));
        typeKey(&window(), Qt::Key_Escape);
        program->settle();
        ASSERT_NO_FATAL_FAILURE(stepHolds("the second Escape"));
        snap(shot);
    }

    qint64 ends = 0;
    qint64 targets = 0;
    qint64 finished = 0;
};

TEST_F(WholeKeysWalk, TheScoreCardsStepsEndsAndEscapesKeepTheKeysOnThePage)
{
    ASSERT_NO_FATAL_FAILURE(openFromScore(QStringLiteral("roundCard-%1").arg(targets)));
    ASSERT_NO_FATAL_FAILURE(pressByKeys(named(&window(), QStringLiteral("Next target"))));
    EXPECT_TRUE(keysOnThePage("› to target 2"));
    auto *heading = qobject_cast<QLabel *>(visibleNamed(&window(), QStringLiteral("stepHeading")));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Target 2"));

    // "‹" on target 2 builds the card of target 1, whose "‹" cannot be pressed.
    ASSERT_NO_FATAL_FAILURE(pressByKeys(named(&window(), QStringLiteral("Previous target"))));
    heading = qobject_cast<QLabel *>(visibleNamed(&window(), QStringLiteral("stepHeading")));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Target 1"));
    EXPECT_TRUE(keysOnThePage("‹ to target 1"));
    snap(QStringLiteral("first_target"));
    // Enter works the card's control (a sheet about the target, say): it does not
    // leave the card.
    const int pages = openPages();
    typeKey(&window(), Qt::Key_Return);
    program->settle();
    EXPECT_GE(openPages(), pages) << "Enter left the card";
    if (auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        sheet->reject();
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        QApplication::setActiveWindow(&window());
    }
    EXPECT_TRUE(keysOnThePage("Enter on target 1"));

    ASSERT_NO_FATAL_FAILURE(fillAnEnd());
    ASSERT_NO_FATAL_FAILURE(escapeTwiceFromAFinishedScorecard(QStringLiteral("after_escapes")));
}

TEST_F(WholeKeysWalk, AReminderDoneAnArrowsSaveAndAResizeKeepTheKeysOnThePage)
{
    // ✓ on a practice reminder far down the Coaching list: the keys stay on the
    // list, in view.
    section(AppShell::Coaching);
    QWidget *reminders = visibleNamed(&window(), QStringLiteral("remindersCard"));
    ASSERT_NE(reminders, nullptr);
    QToolButton *done = nullptr;
    for (QToolButton *b : reminders->findChildren<QToolButton *>())
        if (b->isVisible() && (b->accessibleName() == QStringLiteral("Done") || b->toolTip() == QStringLiteral("Done")))
            done = b;
    ASSERT_NE(done, nullptr);
    done->setFocus(Qt::TabFocusReason);
    for (QWidget *w = done->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(done);
    ASSERT_NO_FATAL_FAILURE(pressByKeys(done));
    EXPECT_TRUE(keysOnThePage("✓ on a reminder"));
    EXPECT_TRUE(inView(QApplication::focusWidget())) << "the list moved the keys out of view";
    snap(QStringLiteral("reminder_done"));

    section(AppShell::Profile);
    const qint64 arrowId = *program->registry().get<ProfileRepository>().arrows().first().id;
    QWidget *row = visibleNamed(&window(), QStringLiteral("arrow-%1").arg(arrowId));
    ASSERT_NE(row, nullptr);
    inSheet<ArrowForm>([&] { pressByKeys(row); }, [](ArrowForm *form) {
        form->nameField()->setText(QStringLiteral("Indoor 650"));
        form->field(QStringLiteral("Diameter"))->setText(QStringLiteral("0.246"));
        form->field(QStringLiteral("Finished arrow weight"))->setText(QStringLiteral("350"));
        pressByKeys(form->findChild<FormActions *>()->saveButton());
    });
    QApplication::setActiveWindow(&window());
    EXPECT_TRUE(keysOnThePage("the arrow's Save"));
    snap(QStringLiteral("arrow_saved"));

    // From the smallest window to a wide one, and back.
    window().resize(MainWindow::minimumWindowSize);
    program->settle();
    EXPECT_TRUE(keysOnThePage("the resize to the smallest window"));
    window().resize(1400, 900);
    program->settle();
    EXPECT_TRUE(keysOnThePage("the resize from the smallest window"));
}

// Signed in with the stand-in backend: a course saved at 1200 x 800 goes back to the
// list, which the sync that follows builds again.
TEST_F(WholeKeys, ACoursesSaveKeepsTheKeysThroughTheSyncsRebuild)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    const ScopedVariable url("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    const ScopedVariable key("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    const QString email = QStringLiteral("robin@example.com");
    const QString password = QStringLiteral("arrows-and-bows-42");
    RunningProgram::Setup setup;
    setup.keyring = [] { return std::make_unique<MemorySecureStorage>(); };
    setup.seed = [](AppDatabase &database) {
        seedGuestArcher(database);
        database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
    };
    setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
    theme = std::make_unique<ScopedAppTheme>(false);
    program = std::make_unique<RunningProgram>(setup);
    AuthService &auth = program->registry().get<AuthService>();
    awaitResult(auth.signUp(email, password));
    awaitResult(auth.verifySignupCode(email, backend.lastCode(email)));
    ASSERT_TRUE(auth.signedIn());
    window().resize(1200, 800);
    window().activateWindow();
    QApplication::setActiveWindow(&window());
    ASSERT_TRUE(waitUntil([&] { return program->shell() && program->shell()->isVisible(); }));
    SyncService &sync = program->registry().get<SyncService>();
    ASSERT_TRUE(waitUntil([&] { return !sync.running(); }));
    program->settle();

    section(AppShell::Score);
    ASSERT_NO_FATAL_FAILURE(pressByKeys(labelled(&window(), QStringLiteral("New course"))));
    CourseEditorScreen *editor = shown<CourseEditorScreen>(&window());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->isAncestorOf(QApplication::focusWidget()); }));
    typeText(&window(), QStringLiteral("Ridge loop"));
    inSheet<CourseTargetSheet>([&] { pressByKeys(editor->findChild<QPushButton *>(QStringLiteral("addTarget"))); },
                               [](CourseTargetSheet *station) {
                                   station->yardsField()->setText(QStringLiteral("32"));
                                   pressByKeys(station->findChild<FormActions *>()->saveButton());
                               });
    const QPointer<CourseEditorScreen> closing(editor);
    pressByKeys(editor->findChild<FormActions *>()->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
    ASSERT_EQ(program->registry().get<CourseRepository>().courses().size(), 1);
    EXPECT_TRUE(keysOnThePage("the course's Save"));
    // The sync sends the course and builds the list again.
    ASSERT_TRUE(waitUntil([&] { return !backend.rows(QStringLiteral("courses")).isEmpty() && !sync.running(); }));
    EXPECT_TRUE(keysOnThePage("the sync after the course's Save"));
    snap(QStringLiteral("course_synced"));
}

// The system's picker for photos and videos: its window runs its own event loop,
// then it hands over the file, or nothing when the pick is cancelled. Once its
// window has gone, the window manager gives the keys back to the window under it:
// at once (as the caller goes on from the answer), or, when `late`, only once the
// test says so (after the page has rebuilt from the answer). `whileOpen` runs in
// its loop, as a sync that lands meanwhile does.
class WindowPicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        return pick(parent, QStringLiteral("Choose a photo"), photo);
    }
    std::optional<QString> pickVideo(QWidget *parent) override
    {
        return pick(parent, QStringLiteral("Choose a video"), video);
    }

    QString photo;
    QString video;
    bool picks = false;
    bool late = false;
    std::function<void()> whileOpen;
    int opened = 0;
    int answered = 0;

private:
    std::optional<QString> pick(QWidget *parent, const QString &title, const QString &file)
    {
        ++opened;
        if (whileOpen)
            QTimer::singleShot(0, whileOpen);
        const bool chosen = runStandInDialog(parent, title);
        ++answered;
        const QPointer<QWidget> window = parent ? parent->window() : nullptr;
        if (!late)
            QTimer::singleShot(0, [window] {
                if (window)
                    QApplication::setActiveWindow(window);
            });
        return chosen && picks ? std::optional(file) : std::nullopt;
    }
};

struct PickerCase
{
    const char *name;
    bool picks;
    // The page the picker answers to, and the button that opens the picker on the
    // page before it (or on the page itself).
    const char *page;
    const char *opener;
    // Whether the picker opens from a face chosen on the page.
    bool face;
    // The page then has no working control but its Back (a photo to tap before
    // anything else): the keys go there, and Enter on it leaves the page.
    bool onlyBack;
    // A change to the archer lands while the picker is open (a sync), and the page
    // is built anew under it: a cancelled pick that changes nothing itself.
    bool rebuiltUnder;
};

void PrintTo(const PickerCase &c, std::ostream *out)
{
    *out << c.name;
}

// A guest's program with a finished round; the pickers are stand-ins. The window
// gets the keys back at once or late (the second parameter).
class WholeKeysPickers : public WholeKeys, public ::testing::WithParamInterface<std::tuple<PickerCase, bool>>
{
protected:
    void SetUp() override
    {
        MediaPicker::setCurrent(&picker);
        RunningProgram::Setup setup;
        setup.seed = seedGuestArcher;
        setup.afterStart = [this](ServiceRegistry &registry) {
            auto &rounds = registry.get<ShootRepository>();
            NewRound last;
            last.name = QStringLiteral("Last Sunday");
            last.targetCount = 3;
            last.shooters << NewShooter{QStringLiteral("Robin"), *registry.get<ArcherRepository>().active()->id};
            finished = rounds.createRound(last).id;
            rounds.finishRound(finished);
        };
        start(setup);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        picker.photo = program->dataDir() + QStringLiteral("/full_draw.png");
        ASSERT_TRUE(image.save(picker.photo));
        picker.video = program->dataDir() + QStringLiteral("/draw.mp4");
        QFile clip(picker.video);
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write("not a clip");
    }

    void TearDown() override
    {
        WholeKeys::TearDown();
        MediaPicker::setCurrent(nullptr);
    }

    const PickerCase &pickerCase() const { return std::get<0>(GetParam()); }

    QWidget *button(const QString &nameOrTitle)
    {
        for (QAbstractButton *b : window().findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled()
                && (b->objectName() == nameOrTitle || b->accessibleName() == nameOrTitle))
                return b;
        for (QWidget *w : window().findChildren<QWidget *>())
            if (w->isVisible() && w->accessibleName() == nameOrTitle && FocusLanding::isControl(w))
                return w;
        return nullptr;
    }

    // Opens, by keys, the page from which the case's picker opens.
    void openThePickersPage()
    {
        const QString opener = QString::fromLatin1(pickerCase().opener);
        if (opener == QStringLiteral("add-photo")) {
            // A finished round's recap, its "Groups", then "Add photo".
            section(AppShell::Score);
            ASSERT_NO_FATAL_FAILURE(pressByKeys(visibleNamed(&window(), QStringLiteral("round-%1").arg(finished))));
            ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Group analysis")) != nullptr; }));
            ASSERT_NO_FATAL_FAILURE(pressByKeys(button(QStringLiteral("Group analysis"))));
        } else {
            section(AppShell::Coaching);
            const QString entry = opener == QStringLiteral("addPhoto") ? QStringLiteral("Form check")
                                                                       : QStringLiteral("Draw-cycle analysis");
            if (!button(entry))
                if (auto *more = qobject_cast<ExpandableSection *>(visibleNamed(&window(), QStringLiteral("moreAnalysis"))))
                    more->setExpanded(true);
            program->settle();
            ASSERT_NO_FATAL_FAILURE(pressByKeys(button(entry)));
        }
        ASSERT_TRUE(waitUntil([&] { return button(opener) != nullptr; }));
        program->settle();
    }

    // Chooses the first face of the list, as the user does with the mouse.
    void chooseAFace()
    {
        auto *faces = qobject_cast<QListWidget *>(visibleNamed(&window(), QStringLiteral("formats")));
        ASSERT_NE(faces, nullptr);
        const QPointF at = QRectF(faces->visualItemRect(faces->item(0))).center();
        QWidget *viewport = faces->viewport();
        const QPointF global = viewport->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &release);
    }

    // Where the keys are when they are not on a working control of `page`; empty
    // when they are.
    QString keysOffThe(QWidget *page)
    {
        if (!page)
            return QStringLiteral("a closed page");
        if (const QString off = keysOffThePage(shell()); !off.isEmpty())
            return off;
        QWidget *focus = QApplication::focusWidget();
        return page->isAncestorOf(focus) ? QString() : QStringLiteral("another page: ") + DeskChecks::describe(focus);
    }

    WindowPicker picker;
    qint64 finished = 0;
};

TEST_P(WholeKeysPickers, AfterThePickerTheKeysStayOnThePageAndEnterStaysThere)
{
    const PickerCase &c = pickerCase();
    picker.picks = c.picks;
    picker.late = std::get<1>(GetParam());
    if (c.rebuiltUnder)
        picker.whileOpen = [this] {
            auto &archers = program->registry().get<ArcherRepository>();
            archers.save(*archers.active());
        };
    ASSERT_NO_FATAL_FAILURE(openThePickersPage());
    ASSERT_NO_FATAL_FAILURE(pressByKeys(button(QString::fromLatin1(c.opener))));
    if (c.face) {
        ASSERT_TRUE(waitUntil([&] { return visibleNamed(&window(), QStringLiteral("formats")) != nullptr; }));
        program->settle();
        ASSERT_NO_FATAL_FAILURE(chooseAFace());
    }
    ASSERT_TRUE(waitUntil([&] { return picker.answered == 1; }));
    const QPointer<QWidget> page = visibleNamed(&window(), QString::fromLatin1(c.page));
    ASSERT_TRUE(page);
    if (picker.late) {
        program->settle();
        QApplication::setActiveWindow(&window());
    }
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window(); }));
    program->settle();
    EXPECT_TRUE(waitUntil([&] { return keysOffThe(page).isEmpty(); })) << keysOffThe(page).toStdString();
    program->settle();
    EXPECT_TRUE(keysOffThe(page).isEmpty()) << "once at rest the keys are on " << keysOffThe(page).toStdString();
    snap(QStringLiteral("picker_%1%2").arg(QString::fromLatin1(c.name), picker.late ? "_late" : ""));
    if (c.onlyBack) {
        const QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && focus->accessibleName() == QStringLiteral("Back"))
            << "the keys are on " << DeskChecks::describe(focus).toStdString();
        return;
    }

    // Enter works the control the keys are on; the page stays.
    const int section = shell()->currentIndex();
    const std::string before = DeskChecks::describe(QApplication::focusWidget()).toStdString();
    typeKey(&window(), Qt::Key_Return);
    program->settle();
    if (auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        sheet->reject();
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    }
    QApplication::setActiveWindow(&window());
    program->settle();
    EXPECT_EQ(shell()->currentIndex(), section) << "Enter on " << before << " took the keys to another section";
    EXPECT_TRUE(page && page->isVisible()) << "Enter on " << before << " left the page";
}

INSTANTIATE_TEST_SUITE_P(
    WholePickers, WholeKeysPickers,
    ::testing::Combine(
        ::testing::Values(
            PickerCase{"group_photo_cancelled", false, "groupPhotoCaptureScreen", "add-photo", true, false, false},
            PickerCase{"group_photo_picked", true, "groupPhotoCaptureScreen", "add-photo", true, true, false},
            PickerCase{"form_check_cancelled", false, "formAnalysisScreen", "addPhoto", false, false, true},
            PickerCase{"form_check_picked", true, "formAnalysisScreen", "addPhoto", false, false, false},
            PickerCase{"draw_cycle_cancelled", false, "drawCycleScreen", "addVideo", false, false, true},
            PickerCase{"draw_cycle_picked", true, "drawCycleScreen", "addVideo", false, false, false}),
        ::testing::Bool()),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_late" : "_at_once");
    });

// The same walks, each step also checked at once and by an Enter: the keys are on
// the page's own control, and an Enter there does not change the section.
class SteadyKeysWalk : public WholeKeysWalk
{
protected:
    void stepHolds(const std::string &step) override
    {
        EXPECT_TRUE(keysOnThePage(step));
        const int section = shell()->currentIndex();
        const int pages = openPages();
        typeKey(&window(), Qt::Key_Return);
        program->settle();
        EXPECT_EQ(shell()->currentIndex(), section) << "an Enter after " << step << " changed the section";
        if (auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            sheet->reject();
            ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            QApplication::setActiveWindow(&window());
        }
        // What the Enter opened closes again, by keys.
        while (openPages() > pages) {
            const int open = openPages();
            typeKey(&window(), Qt::Key_Escape);
            program->settle();
            ASSERT_LT(openPages(), open) << "Escape did not close what the Enter after " << step << " opened";
        }
        EXPECT_TRUE(keysOnThePage("the Enter after " + step));
    }
};

TEST_F(SteadyKeysWalk, EscapeTwiceFromAFinishedScorecardLeavesTheKeysInTheSection)
{
    ASSERT_NO_FATAL_FAILURE(escapeTwiceFromAFinishedScorecard(QStringLiteral("steady_after_escapes")));
    EXPECT_EQ(shell()->currentIndex(), AppShell::Score);
}

} // namespace whole_keys
