// Quitting with typed input where no Save row stands: a sheet with its own Save
// (the club editor), the first-run profile page, a plain dialog, pages with a send
// or start button. Ctrl+Q and the window's close ask once; Stay keeps the text,
// Discard quits, Save on a page with a Save row keeps it. Notes written a moment
// after typing are on disk after a quit that asked nothing.

#include "app/app_shell.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/tuning_repository.h"
#include "features/clubs/ui/club_editor.h"
#include "features/coaching/ui/coach_chat_screen.h"
#include "features/support/ui/feedback_screen.h"
#include "features/tools/ui/odometer/odometer_dialogs.h"
#include "support/service_registry.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include "common/stepped_time.h"
#include "ui/desk/desk_key_support.h"
#include "ui/desk/quit_support.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace whole_quit {

using namespace quit_support;

// The first field to type into, visible and enabled, under `root`.
QWidget *firstTypedField(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly())
            return line;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w); plain && !plain->isReadOnly())
            return plain;
    }
    return nullptr;
}

QString textOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    return {};
}

// Types into the first field of the modal window that opened over `before` (or of the
// window's current page when `modal` is false), as a user does: into the field with
// the keys, replacing what the program put there.
QPointer<QWidget> typeIntoWhatOpened(MainWindow &window, QWidget *before, const QString &text, bool modal = true)
{
    QWidget *root = &window;
    if (modal) {
        const bool opened = waitUntil([&] {
            QWidget *open = QApplication::activeModalWidget();
            root = open && open != before ? open : nullptr;
            return root != nullptr;
        });
        EXPECT_TRUE(opened) << "nothing opened";
        if (!opened)
            return nullptr;
    }
    QApplication::setActiveWindow(root->window());
    QPointer<QWidget> field;
    if (!waitUntil([&] { return (field = firstTypedField(root)) != nullptr; }))
        return nullptr;
    field->setFocus(Qt::TabFocusReason);
    typeKey(field, Qt::Key_A, Qt::ControlModifier);
    typeText(field, text);
    return field;
}

struct Place
{
    const char *name;
    // Runs the program as this place needs (an archer or a first run).
    bool withArcher;
    // A sheet or a dialog, not a page.
    bool modal;
    // Opens the sheet, dialog or page, from inside the program's loop (a sheet may run
    // its own loop until it closes).
    std::function<void(RunningProgram &)> open;
};

std::vector<Place> places()
{
    const auto pushOn = [](RunningProgram &program, int section, QWidget *page) {
        program.shell()->select(section);
        program.shell()->currentStack()->push(page);
    };
    return {
        {"the club editor", true, true,
         [](RunningProgram &p) { editClub(p.window().centralWidget(), p.registry(), std::nullopt); }},
        {"the first-run profile page", false, false, [](RunningProgram &) {}},
        {"the odometer's number dialog", true, true,
         [](RunningProgram &p) {
             askNumber(p.window().centralWidget(), QStringLiteral("Add arrows"), QStringLiteral("Arrows"), {},
                       std::nullopt, [](std::optional<int>) {});
         }},
        {"the feedback page", true, false,
         [pushOn](RunningProgram &p) {
             pushOn(p, AppShell::Profile, new FeedbackScreen(p.registry()));
         }},
        {"the coach chat's question", true, false,
         [pushOn](RunningProgram &p) {
             pushOn(p, AppShell::Coaching, new CoachChatScreen(p.registry(), [] { return QString(); }));
         }},
        {"the match play page", true, false,
         [pushOn](RunningProgram &p) { pushOn(p, AppShell::Score, PageBuilders::of(p.registry()).makeMatchPlay()); }},
    };
}

RunningProgram::Setup setupFor(const Place &place)
{
    RunningProgram::Setup setup;
    if (place.withArcher)
        setup.seed = seedGuestArcher;
    else
        setup.seed = [](AppDatabase &database) { database.setSetting(QStringLiteral("guest_mode"), QStringLiteral("1")); };
    return setup;
}

// One place, by Ctrl+Q (Stay: the text stays) or by the window's close (Discard: the
// program quits): asked once. A failure ends this case only.
void quitWithTypedInput(const Place &place, bool byKeys)
{
    const QString typed = QStringLiteral("Pine Ridge");
    RunningProgram program(setupFor(place));
    MainWindow &window = program.window();
    window.resize(1200, 800);
    showActive(window);
    ASSERT_TRUE(program.settle());
    QuestionAnswerer answerer(window, byKeys ? Answer::stay : Answer::discard);
    QPointer<QWidget> field;
    const int exit = runProgram([&] {
        QWidget *before = QApplication::activeModalWidget();
        QTimer::singleShot(0, &window, [&, before] {
            field = typeIntoWhatOpened(window, before, typed, place.modal);
            ASSERT_TRUE(field) << "no field to type into";
            ASSERT_EQ(textOf(field), typed);
            byKeys ? pressQuitKeys(*field) : closeFromWindowManager(window);
        });
        place.open(program);
    });
    EXPECT_EQ(answerer.asked, 1) << answerer.text.toStdString();
    if (byKeys) {
        EXPECT_EQ(exit, 5) << "the program did not stay";
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(field) << "the stay lost the field";
        if (field) {
            EXPECT_EQ(textOf(field), typed);
        }
    } else {
        EXPECT_EQ(exit, 0) << "the program did not quit";
        EXPECT_FALSE(window.isVisible());
    }
    // What stays open after a Stay goes without a question.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        QPointer<QWidget> open(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        waitUntil([&] { return !open || !open->isVisible(); });
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every place, both ways: every case reports, also after one failed.
TEST(WholeQuitTypedInput, EveryPlaceWithTypedInputAsksOnce)
{
    for (const Place &place : places()) {
        for (const bool byKeys : {true, false}) {
            SCOPED_TRACE(std::string(place.name) + (byKeys ? ", Ctrl+Q, stay" : ", the window's close, discard"));
            quitWithTypedInput(place, byKeys);
        }
    }
}

// Untouched places and fields that keep what is typed (a search) hold no quit.
TEST(WholeQuitTypedInput, NothingTypedOrASearchQuitsAtOnce)
{
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    showActive(window);
    program.shell()->select(AppShell::Score);
    program.shell()->currentStack()->push(PageBuilders::of(program.registry()).makeClubDirectory());
    ASSERT_TRUE(program.settle());
    QuestionAnswerer answerer(window, Answer::stay);
    const int exit = runProgram([&] {
        QWidget *search = firstTypedField(program.shell()->currentStack()->top());
        ASSERT_NE(search, nullptr);
        search->setFocus(Qt::TabFocusReason);
        typeText(search, QStringLiteral("Oak"));
        pressQuitKeys(*search);
    });
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(answerer.asked, 0) << answerer.text.toStdString();
}

// The first-run page's Save row: "Save and quit" creates the archer typed in it; a
// Save that the form refuses (no style chosen) keeps the program with the name.
TEST(WholeQuitTypedInput, TheFirstRunPageSavesTheArcherOnSaveAndQuit)
{
    for (const bool styleChosen : {false, true}) {
        SCOPED_TRACE(styleChosen ? "a style chosen" : "no style chosen");
        RunningProgram program(setupFor({"", false, false, {}}));
        MainWindow &window = program.window();
        showActive(window);
        ASSERT_TRUE(program.settle());
        if (styleChosen) {
            OptionPickerFieldBase *style = nullptr;
            for (OptionPickerFieldBase *picker : window.findChildren<OptionPickerFieldBase *>())
                if (!style && picker->isVisible() && picker->accessibleName().contains(QStringLiteral("style"), Qt::CaseInsensitive))
                    style = picker;
            ASSERT_NE(style, nullptr);
            ASSERT_TRUE(chooseRow(style, 0));
        }
        QuestionAnswerer answerer(window, Answer::save);
        QPointer<QWidget> name;
        const int exit = runProgram([&] {
            name = typeIntoWhatOpened(window, nullptr, QStringLiteral("Robin Hood"), false);
            ASSERT_TRUE(name);
            pressQuitKeys(*name);
        });
        EXPECT_EQ(answerer.asked, 1) << answerer.text.toStdString();
        QStringList names;
        for (const ArcherProfile &archer : program.registry().get<ArcherRepository>().archers())
            names << archer.name;
        if (styleChosen) {
            EXPECT_EQ(exit, 0);
            EXPECT_EQ(names, QStringList{QStringLiteral("Robin Hood")});
        } else {
            EXPECT_EQ(exit, 5) << "a refused Save quit all the same";
            EXPECT_TRUE(names.isEmpty());
            ASSERT_TRUE(name);
            EXPECT_EQ(textOf(name), QStringLiteral("Robin Hood"));
        }
    }
}

// A stored paper-tuning session of a new bow, opened on the Tools section; its id.
qint64 openTuningSession(RunningProgram &program)
{
    ProfileRepository &profiles = program.registry().get<ProfileRepository>();
    BowProfile bow;
    bow.name = QStringLiteral("Club recurve");
    profiles.saveBow(bow);
    TuningSession session;
    session.bowId = *profiles.bows().front().id;
    session.workflow = QStringLiteral("paper");
    session.startedAt = QDateTime::currentDateTime();
    const qint64 id = *program.registry().get<TuningRepository>().save(session).id;
    program.shell()->select(AppShell::Tools);
    program.shell()->currentStack()->push(PageBuilders::of(program.registry()).makeTuningSession(id));
    return id;
}

// Tuning notes are written a moment after the typing stops: typed, then Ctrl+Q at
// once, quits without a question with the notes on disk.
TEST(WholeQuitTypedInput, TuningNotesTypedJustBeforeAQuitAreOnDisk)
{
    SteppedTime time;
    TempDataDir data;
    RunningProgram::Setup setup;
    setup.dataDir = data.path();
    setup.seed = seedGuestArcher;
    setup.afterStart = [&time](ServiceRegistry &registry) { registry.addExternal<TimerScheduler>(time); };
    qint64 sessionId = 0;
    {
        RunningProgram program(setup);
        MainWindow &window = program.window();
        showActive(window);
        sessionId = openTuningSession(program);
        ASSERT_TRUE(program.settle());
        auto *notes = program.shell()->currentStack()->top()->findChild<QToolButton *>(QStringLiteral("notes-button"));
        ASSERT_NE(notes, nullptr);
        QuestionAnswerer answerer(window, Answer::stay);
        const int exit = runProgram([&] {
            QTimer::singleShot(0, &window, [&] {
                QPointer<QWidget> field = typeIntoWhatOpened(window, nullptr, QStringLiteral("Rest moved 1/16 left"));
                ASSERT_TRUE(field);
                pressQuitKeys(*field);
            });
            notes->click();
        });
        EXPECT_EQ(exit, 0);
        EXPECT_EQ(answerer.asked, 0) << answerer.text.toStdString();
        ASSERT_TRUE(program.registry().get<TuningRepository>().byId(sessionId).has_value());
        EXPECT_EQ(program.registry().get<TuningRepository>().byId(sessionId)->notes, QStringLiteral("Rest moved 1/16 left"));
        program.quit();
    }
    RunningProgram::Setup again;
    again.dataDir = data.path();
    RunningProgram restarted(again);
    const std::optional<TuningSession> stored = restarted.registry().get<TuningRepository>().byId(sessionId);
    ASSERT_TRUE(stored.has_value()) << restarted.registry().get<TuningRepository>().sessions().size() << " sessions";
    EXPECT_EQ(stored->notes, QStringLiteral("Rest moved 1/16 left"));
}

// The same notes, then the page goes without Back (its section is reset): written.
TEST(WholeQuitTypedInput, TuningNotesTypedJustBeforeThePageGoesAreStored)
{
    SteppedTime time;
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    setup.afterStart = [&time](ServiceRegistry &registry) { registry.addExternal<TimerScheduler>(time); };
    RunningProgram program(setup);
    showActive(program.window());
    const qint64 id = openTuningSession(program);
    TuningRepository &sessions = program.registry().get<TuningRepository>();
    NavigationStack *tools = program.shell()->currentStack();
    ASSERT_TRUE(program.settle());
    auto *notes = tools->top()->findChild<QToolButton *>(QStringLiteral("notes-button"));
    ASSERT_NE(notes, nullptr);
    notes->click();
    QPointer<QWidget> field = typeIntoWhatOpened(program.window(), nullptr, QStringLiteral("Nock point up 1/32"));
    ASSERT_TRUE(field);
    static_cast<QDialog *>(QApplication::activeModalWidget())->reject();
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    tools->popToRoot();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(sessions.byId(id).has_value());
    EXPECT_EQ(sessions.byId(id)->notes, QStringLiteral("Nock point up 1/32"));
}

} // namespace whole_quit
