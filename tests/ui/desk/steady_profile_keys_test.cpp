// The keys on the Profile page and on the Score section's list at 1200 x 800: an
// account made from the Profile page leaves them on the page's first control that
// ends nothing, never on Sign out; and the archer and course lists keep the row
// under the keys (the very same control) when their store changes around it, and
// update a changed row in place.
#include "app/app_shell.h"
#include "cloud/auth_service.h"
#include "common/dev_backend.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/profiles/ui/profiles_screen.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "platform/memory_secure_storage.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/tab_order.h"

#include "ui/desk/desk_checks.h"
#include "ui/desk/desk_key_support.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace steady_profile_keys {

using DeskChecks::buttonLabelled;
using DeskChecks::keysName;

// Robin's guest data at 1200 x 800, with the stand-in backend for an account.
class SteadyProfileFixture : public ::testing::Test
{
protected:
    // Runs after the members are built, so both backend variables are already in the environment
    // when the program starts. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        RunningProgram::Setup setup;
        setup.keyring = [] { return std::make_unique<MemorySecureStorage>(); };
        setup.seed = [](AppDatabase &database) {
            seedGuestArcher(database);
            database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
        };
        setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
        program = std::make_unique<RunningProgram>(setup);
        window().resize(1200, 800);
        activate();
        // The shell pointer is tested before it is used, because the wait may look at it before
        // the window has one.
        ASSERT_TRUE(waitUntil([&] { return shell() && shell()->isVisible(); }));
        ASSERT_TRUE(program->settle());
    }
    // Ends the program while the backend, its variables and the theme still exist. It also runs
    // when SetUp failed early, where resetting an empty pointer does nothing.
    void TearDown() override { program.reset(); }

    // The first call asks the window system, which may answer late or not at all; the second sets
    // Qt's own active window at once. QApplication::focusWidget() depends on that one, and the key
    // checks all read it.
    void activate()
    {
        window().activateWindow();
        QApplication::setActiveWindow(&window());
    }
    MainWindow &window() { return program->window(); }
    AppShell *shell() { return program->shell(); }

    void section(int index)
    {
        // The index counts from zero and the keys from one: index 0 presses Ctrl+1 with the text
        // "1". The sum stays on a digit key only for indexes 0 to 8.
        typeKey(&window(), Qt::Key_1 + index, Qt::ControlModifier, QString::number(index + 1));
        QApplication::processEvents();
        ASSERT_EQ(shell()->currentIndex(), index);
    }

    // Puts the keys on `control` as Tab would.
    void focusByKeys(QWidget *control)
    {
        // A fatal assertion returns from this helper only, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // setFocus gives a hidden or disabled widget no focus, so the result is checked before a
        // test builds on it.
        ASSERT_EQ(QApplication::focusWidget(), control) << keysName();
    }

    // Saves one picture per theme, for example steady_profile_archers_light.png and
    // steady_profile_archers_dark.png, then returns to the light theme so that what follows runs
    // as before.
    void snap(const QString &name)
    {
        for (const bool dark : {false, true}) {
            theme.apply(dark);
            program->settle();
            window().grab().save(testArtifactDir()
                                 + QStringLiteral("/steady_%1_%2.png").arg(name, dark ? "dark" : "light"));
        }
        theme.apply(false);
        program->settle();
    }

    ScopedAppTheme theme{false};
    // Must stay above the two variables, whose initial values are read from it: members are built
    // in the order they are declared.
    DevBackend backend;
    ScopedVariable url{"QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8()};
    ScopedVariable key{"QUIVORA_BACKEND_KEY", backend.key().toUtf8()};
    // Declared last and so destroyed first, should TearDown not have emptied it already.
    std::unique_ptr<RunningProgram> program;
};

using SteadyProfileKeys = SteadyProfileFixture;
using SteadyKeptLists = SteadyProfileFixture;

// Goes from the create button through email, password and code with the keyboard, and watches
// every focus change from the code onward. It then compares the resting place with the page's
// first safe control and presses Enter there.
TEST_F(SteadyProfileKeys, AnAccountMadeFromTheProfilePageLeavesTheKeysOffSignOut)
{
    section(AppShell::Profile);
    auto *page = shown<ProfilesScreen>(&window());
    ASSERT_NE(page, nullptr);
    AccountCard *card = shown<AccountCard>(page);
    ASSERT_NE(card, nullptr);
    QPushButton *create = buttonLabelled(page, QStringLiteral("Create account with email"));
    ASSERT_NO_FATAL_FAILURE(focusByKeys(create));
    typeKey(&window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == card->emailEdit(); })) << keysName();

    const QString email = QStringLiteral("robin@example.com");
    typeText(&window(), email);
    card->passwordEdit()->setFocus(Qt::TabFocusReason);
    typeText(&window(), QStringLiteral("arrows-and-bows-42"));
    typeKey(&window(), Qt::Key_Return);
    // Pending alone is not enough: the card must also have finished its request before the code's
    // field is expected to hold the keys.
    ASSERT_TRUE(waitUntil([&] { return card->mode() == AccountCard::Mode::pending && !card->busy(); }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == card->codeEdit(); })) << keysName();

    // The code verifies itself as its sixth digit is typed; the page is rebuilt under
    // the card as the account and the first sync come in.
    AuthService &auth = program->registry().get<AuthService>();
    // Filled on every focus change, so a brief stop on a destructive control or on the rail fails
    // the test even if the keys end up elsewhere.
    QStringList wrong;
    // These pointers are compared and not followed, since a control may be gone once the page is
    // rebuilt.
    QList<const QWidget *> visited; // the controls the keys went to after the code's field
    QStringList visitedNames;
    const auto check = [&] {
        QWidget *focus = QApplication::focusWidget();
        // Counts a control once however often the keys return to it, and leaves out the code's
        // field, where they start.
        if (FocusLanding::isControl(focus) && focus != card->codeEdit() && !visited.contains(focus)) {
            visited << focus;
            visitedNames << QString::fromStdString(keysName());
        }
        if (DestructiveControls::isDestructive(focus) || (focus && shell()->rail()->isAncestorOf(focus)))
            wrong << QString::fromStdString(keysName());
    };
    // Connected before the code is typed, because the last digit already sets the sign-in going.
    // No receiver object limits the connection and the lambda refers to locals, so it is undone by
    // hand below.
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, check);
    typeText(&window(), backend.lastCode(email));
    ASSERT_TRUE(waitUntil([&] { return auth.signedIn(); }));
    ASSERT_TRUE(waitUntil([&] { return program->settle(); }));
    QObject::disconnect(watch);
    // The signal reports changes only, so the place where the keys came to rest is looked at once
    // more.
    check();
    EXPECT_TRUE(wrong.isEmpty()) << "the keys went to " << wrong.join(QStringLiteral(", ")).toStdString();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && page->isAncestorOf(focus) && FocusLanding::isControl(focus)) << keysName();
    // The first control in the order the page shows them, as Tab follows it.
    TabOrder::followLayout(FocusLanding::pageOf(card));
    // Asked for after the tab order has been brought in line with the layout. Should there be no
    // safe control, the null pointer cannot pass as a match, as the check above already requires a
    // focused control.
    QWidget *firstSafe = DestructiveControls::firstSafeControl(FocusLanding::pageOf(card));
    EXPECT_EQ(focus, firstSafe) << keysName() << " instead of "
                                << (firstSafe ? DeskChecks::describe(firstSafe).toStdString() : std::string("nothing"));
    // The keys may go straight from the code's field to their resting place. A path from the field
    // to one button and on to a second gives 2 and fails, even if the second is the right one.
    EXPECT_LE(visited.size(), 1) << "the keys went on after the code: " << visitedNames.join(QStringLiteral(", ")).toStdString();

    // An Enter there opens no "Sign out?" and leaves the user signed in.
    int asked = 0;
    // A dialog that runs its own event loop would hold up the key press below. This timer fires
    // inside that loop too and closes the dialog, so the test goes on.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&asked] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Only a dialog with "Sign out" in a label is counted; any other is closed uncounted.
            // The count is of labels, so one dialog may add more than 1, and the test needs
            // exactly 0.
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->text().contains(QStringLiteral("Sign out")))
                    ++asked;
            dialog->reject();
        }
    });
    closer.start();
    typeKey(&window(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    closer.stop();
    // A dialog that opened and closed may have taken the active window with it, so the main window
    // is made active again.
    activate();
    program->settle();
    EXPECT_EQ(asked, 0) << "Enter asked to sign out";
    EXPECT_TRUE(auth.signedIn());
    EXPECT_EQ(shell()->currentIndex(), int(AppShell::Profile));
    snap(QStringLiteral("profile_signed_in"));
}

// The archer tile of `name` on the Profile page.
profiles::CardRow *archerTile(QWidget *page, const QString &name)
{
    // Hidden tiles are passed over, and the first visible one with exactly this title is returned,
    // or null if there is none.
    for (auto *tile : page->findChildren<profiles::CardRow *>(QStringLiteral("archerTile")))
        if (tile->isVisible() && tile->titleLabel()->text() == name)
            return tile;
    return nullptr;
}

TEST_F(SteadyKeptLists, TheProfilePagesArcherRowsStayUnderTheKeysAndChangeInPlace)
{
    ArcherRepository &archers = program->registry().get<ArcherRepository>();
    ArcherProfile sam;
    sam.name = QStringLiteral("Sam");
    sam.style = QStringLiteral("Compound");
    // The returned profile is kept for its id, which finds Sam again in the rename step below.
    sam = archers.save(sam);
    section(AppShell::Profile);
    auto *page = shown<ProfilesScreen>(&window());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(program->settle());
    // A QPointer turns null when its widget is destroyed. A tile rebuilt with the same text would
    // look right on screen but is caught this way.
    const QPointer<profiles::CardRow> robin = archerTile(page, QStringLiteral("Robin"));
    const QPointer<profiles::CardRow> other = archerTile(page, QStringLiteral("Sam"));
    ASSERT_TRUE(robin && other);
    ASSERT_NO_FATAL_FAILURE(focusByKeys(robin));

    // Counts moves that a look at the final focus would miss: from the row to another control and
    // back makes 2. It is not reset between steps, so a move in the first step fails the later
    // ones too.
    int moves = 0;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&moves] { ++moves; });
    struct Step
    {
        const char *name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a store notice that changed nothing", [&] { emit archers.changed(); }},
        {"the other archer renamed", [&] {
             for (ArcherProfile renamed : archers.archers())
                 if (renamed.id == sam.id) {
                     renamed.name = QStringLiteral("Sam Lee");
                     archers.save(renamed);
                 }
         }},
        {"the archer under the keys renamed", [&] {
             // Relies on Robin still being the active archer after Sam was saved; the title check
             // after the loop would show if another one had been renamed.
             ArcherProfile renamed = *archers.active();
             renamed.name = QStringLiteral("Robin Hood");
             archers.save(renamed);
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_TRUE(program->settle());
        EXPECT_TRUE(robin) << "the row under the keys was made anew";
        EXPECT_TRUE(other) << "the other row was made anew";
        EXPECT_EQ(QApplication::focusWidget(), robin.data()) << keysName();
        EXPECT_EQ(moves, 0) << "the keys moved on the way";
    }
    QObject::disconnect(watch);
    // The checks in the loop let the test go on after a failure, so both pointers are tested again
    // before they are followed.
    ASSERT_TRUE(robin && other);
    EXPECT_EQ(robin->titleLabel()->text(), QStringLiteral("Robin Hood"));
    EXPECT_EQ(other->titleLabel()->text(), QStringLiteral("Sam Lee"));
    EXPECT_EQ(robin->accessibleName(), QStringLiteral("Robin Hood"));

    // Switching the archer marks the other tile, in place, and Enter on it edits Sam.
    other->click();
    EXPECT_TRUE(program->settle());
    ASSERT_TRUE(robin && other);
    EXPECT_EQ(archers.active()->name, QStringLiteral("Sam Lee"));
    // Both tiles are checked, because the old mark has to go as well as the new one appear.
    EXPECT_TRUE(other->property("active").toBool());
    EXPECT_FALSE(robin->property("active").toBool());
    EXPECT_EQ(QApplication::focusWidget(), robin.data()) << keysName();
    snap(QStringLiteral("profile_archers"));
}

// The course card titled `name` on the Score list.
QWidget *courseCard(QWidget *root, const QString &name)
{
    // Cards are found by object name and told apart by their title label; one that is hidden or
    // has no such label is skipped.
    for (QWidget *card : root->findChildren<QWidget *>(QStringLiteral("course"))) {
        auto *title = card->findChild<QLabel *>(QStringLiteral("cardTitle"));
        if (card->isVisible() && title && title->text() == name)
            return card;
    }
    return nullptr;
}

TEST_F(SteadyKeptLists, TheScoreListsCourseRowsStayUnderTheKeysAndChangeInPlace)
{
    CourseRepository &courses = program->registry().get<CourseRepository>();
    for (const char *name : {"Bear Creek", "Oak Hollow"}) {
        Course course;
        course.name = QString::fromUtf8(name);
        course.club = QStringLiteral("Columbus Archers");
        CourseTarget target;
        target.label = QStringLiteral("1");
        course.targets = {target};
        courses.save(course);
    }
    section(AppShell::Score);
    auto *list = shown<ScoreList>(&window());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(program->settle());
    const QPointer<QWidget> bear = courseCard(list, QStringLiteral("Bear Creek"));
    const QPointer<QWidget> oak = courseCard(list, QStringLiteral("Oak Hollow"));
    ASSERT_TRUE(bear && oak);
    // Here the keys sit on a button inside the card, not on the row itself, so card and button are
    // followed separately. If the button is missing, the null check in focusByKeys ends the test.
    const QPointer<QPushButton> shoot = bear->findChild<QPushButton *>(QStringLiteral("shoot"));
    ASSERT_NO_FATAL_FAILURE(focusByKeys(shoot));

    int moves = 0;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&moves] { ++moves; });
    const auto rename = [&](const QString &from, const QString &to) {
        // Walks its own copy of the list, so saving inside the loop cannot disturb the iteration.
        const QList<Course> stored = courses.courses();
        for (const Course &course : stored)
            if (course.name == from) {
                Course renamed = course;
                renamed.name = to;
                courses.save(renamed);
            }
    };
    struct Step
    {
        const char *name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a store notice that changed nothing", [&] { emit courses.changed(); }},
        {"the other course renamed", [&] { rename(QStringLiteral("Oak Hollow"), QStringLiteral("Oak Hollow South")); }},
        {"the course under the keys renamed", [&] { rename(QStringLiteral("Bear Creek"), QStringLiteral("Bear Creek 2")); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_TRUE(program->settle());
        // The card could survive while its button is replaced, which would still lose the keys, so
        // both must be the old ones.
        EXPECT_TRUE(bear && shoot) << "the row under the keys was made anew";
        EXPECT_TRUE(oak) << "the other row was made anew";
        EXPECT_EQ(QApplication::focusWidget(), shoot.data()) << keysName();
        EXPECT_EQ(moves, 0) << "the keys moved on the way";
    }
    QObject::disconnect(watch);
    // Also guards the comparisons below: a lookup that finds nothing returns null and would equal
    // a pointer that had become null.
    ASSERT_TRUE(bear && oak);
    // Finding the old card under its new title proves both things at once: the text changed and
    // the widget did not.
    EXPECT_EQ(courseCard(list, QStringLiteral("Bear Creek 2")), bear.data());
    EXPECT_EQ(courseCard(list, QStringLiteral("Oak Hollow South")), oak.data());
    snap(QStringLiteral("score_courses"));
}

} // namespace steady_profile_keys
