// Quitting after input was used or kept: the sight tape's calibration marks come
// back after a restart; text that was sent, stored or signed in with asks nothing;
// a file picker over a form adds nothing of its own; and a Save that refuses on a
// page of another section brings that page to the front with its problem in view.

#include "app/app_shell.h"
#include "data/archer_repository.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/sight_tape/sight_tape_controller.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "features/support/ui/feedback_screen.h"
#include "cloud/auth_service.h"
#include "widgets/expandable_section.h"
#include "widgets/form_check.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"
#include "widgets/page_builders.h"

#include "common/dev_backend.h"
#include "ui/desk/desk_key_support.h"
#include "ui/desk/quit_support.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/road_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace steady_quit {

using namespace quit_support;
using road::typeInto;

RunningProgram::Setup guestSetup(const QString &dataDir = {})
{
    RunningProgram::Setup setup;
    setup.dataDir = dataDir;
    setup.seed = seedGuestArcher;
    return setup;
}

void showProgram(RunningProgram &program)
{
    program.window().resize(1200, 800);
    showActive(program.window());
    program.settle();
}

// The sight tape of the Tools section, once it shows.
SightTapeScreen *openSightTape(RunningProgram &program)
{
    program.shell()->select(AppShell::Tools);
    return shown<SightTapeScreen>(program.shell()->currentStack());
}

// Unfolds the Calibration section (folded when the form is built).
void openCalibration(SightTapeScreen *tape)
{
    for (QWidget *w = pickerNamed(tape, QStringLiteral("Method")); w; w = w->parentWidget())
        if (auto *section = qobject_cast<ExpandableSection *>(w)) {
            section->setExpanded(true);
            break;
        }
    QApplication::processEvents();
}

// The distance and travel fields of the calibration marks, row by row.
QList<QLineEdit *> markFields(SightTapeScreen *tape)
{
    QList<QLineEdit *> fields;
    for (QLineEdit *edit : tape->findChildren<QLineEdit *>())
        if (edit->isVisible()
            && (edit->accessibleName() == QLatin1String("Distance")
                || edit->accessibleName() == QLatin1String("Travel from zero")))
            fields << edit;
    return fields;
}

QStringList textsOf(const QList<QLineEdit *> &fields)
{
    QStringList texts;
    for (const QLineEdit *field : fields)
        texts << field->text();
    return texts;
}

// The page a field that takes typed text is on: every one of them typed into.
void typeIntoEveryField(QWidget *page, const QString &text)
{
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly()) {
            typeInto(line, text);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w); plain && !plain->isReadOnly()) {
            plain->setFocus(Qt::TabFocusReason);
            typeText(plain, text);
        }
    }
}

// Marks typed for the "Launch speed + 2-4 marks" method, then Ctrl+Q: the program
// quits without a question, and the next run shows the method and every mark.
TEST(SteadyQuit, TheSightTapesMarksAndMethodSurviveAQuitAndARestart)
{
    TempDataDir data;
    const QStringList typed{QStringLiteral("30"), QStringLiteral("1.25"), QStringLiteral("50"),
                            QStringLiteral("2.5"), QStringLiteral("70"), QStringLiteral("3.75")};
    const QString method = calibrationText(TapeCalibration::marks);
    {
        RunningProgram program(guestSetup(data.path()));
        showProgram(program);
        SightTapeScreen *tape = openSightTape(program);
        ASSERT_NE(tape, nullptr);
        openCalibration(tape);
        ASSERT_TRUE(chooseLabel(pickerNamed(tape, QStringLiteral("Method")), method));
        openCalibration(tape);
        ASSERT_NE(tape->button(QStringLiteral("Add mark")), nullptr);
        clickCentre(tape->button(QStringLiteral("Add mark")));
        openCalibration(tape);
        ASSERT_TRUE(waitUntil([&] { return markFields(tape).size() == typed.size(); })) << markFields(tape).size();
        for (int i = 0; i < typed.size(); ++i)
            typeInto(markFields(tape).at(i), typed.at(i));
        ASSERT_EQ(textsOf(markFields(tape)), typed);
        QuestionAnswerer answerer(program.window(), Answer::stay);
        const int exit = runProgram([&] { pressQuitKeys(program.window()); });
        EXPECT_EQ(exit, 0) << "the program did not quit";
        EXPECT_EQ(answerer.asked, 0) << answerer.text.toStdString();
        program.quit();
    }
    RunningProgram restarted(guestSetup(data.path()));
    showProgram(restarted);
    SightTapeScreen *tape = openSightTape(restarted);
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(pickerNamed(tape, QStringLiteral("Method"))->displayedText(), method);
    openCalibration(tape);
    EXPECT_TRUE(waitUntil([&] { return markFields(tape).size() == typed.size(); })) << markFields(tape).size();
    EXPECT_EQ(textsOf(markFields(tape)), typed);
}

const QString accountEmail = QStringLiteral("robin@example.com");
const QString accountPassword = QStringLiteral("Longbow-2026");

// An account at the stand-in, made by another run of the program.
void makeAccount(DevBackend &backend)
{
    RunningProgram other(guestSetup());
    AuthService &auth = other.registry().get<AuthService>();
    awaitResult(auth.signUp(accountEmail, accountPassword));
    awaitResult(auth.verifySignupCode(accountEmail, backend.lastCode(accountEmail)));
    ASSERT_TRUE(auth.signedIn());
    other.quit();
}

struct UsedPlace
{
    const char *name;
    // Types into the place and uses what was typed (starts, sends, signs in); the
    // state once it was used.
    std::function<void(RunningProgram &, DevBackend &)> use;
};

std::vector<UsedPlace> usedPlaces()
{
    return {
        {"Start match",
         [](RunningProgram &p, DevBackend &) {
             p.shell()->select(AppShell::Score);
             NavigationStack *stack = p.shell()->currentStack();
             QWidget *setup = PageBuilders::of(p.registry()).makeMatchPlay();
             stack->push(setup);
             ASSERT_TRUE(waitUntil([&] { return setup->isVisible(); }));
             typeIntoEveryField(setup, QStringLiteral("Robin"));
             auto *start = setup->findChild<QPushButton *>(QStringLiteral("start"));
             ASSERT_NE(start, nullptr);
             clickCentre(start);
             ASSERT_TRUE(waitUntil([&] { return stack->top() != setup; })) << "the match did not start";
         }},
        {"feedback Sent",
         [](RunningProgram &p, DevBackend &) {
             p.shell()->select(AppShell::Profile);
             auto *page = new FeedbackScreen(p.registry());
             p.shell()->currentStack()->push(page);
             ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
             typeIntoEveryField(page, QStringLiteral("The sight tape prints well"));
             auto *send = page->findChild<QPushButton *>(QStringLiteral("sendFeedback"));
             ASSERT_NE(send, nullptr);
             clickCentre(send);
             ASSERT_TRUE(waitUntil([&] { return !send->isVisible(); })) << "no thanks shown";
         }},
        {"a sign-in",
         [](RunningProgram &p, DevBackend &) {
             AuthService &auth = p.registry().get<AuthService>();
             p.shell()->select(AppShell::Profile);
             const QPointer<AccountCard> card = shown<AccountCard>(p.shell()->currentStack());
             ASSERT_TRUE(card);
             card->setMode(AccountCard::Mode::signIn);
             typeInto(card->emailEdit(), accountEmail);
             typeInto(card->passwordEdit(), accountPassword);
             card->submitSignIn();
             ASSERT_TRUE(waitUntil([&] { return auth.signedIn() && (!card || !card->busy()); }));
             EXPECT_TRUE(!card || card->passwordEdit()->text().isEmpty()) << "the password stays in a field";
         }},
    };
}

// Typed, then used: a quit asks nothing and the program closes.
TEST(SteadyQuit, InputThatWasUsedAsksNothing)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    const ScopedVariable url("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
    const ScopedVariable key("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
    ASSERT_NO_FATAL_FAILURE(makeAccount(backend));
    for (const UsedPlace &place : usedPlaces()) {
        SCOPED_TRACE(place.name);
        RunningProgram program(guestSetup());
        showProgram(program);
        place.use(program, backend);
        if (testing::Test::HasFatalFailure())
            return;
        QuestionAnswerer answerer(program.window(), Answer::stay);
        const int exit = runProgram([&] { pressQuitKeys(program.window()); });
        EXPECT_EQ(exit, 0) << "the program did not quit";
        EXPECT_EQ(answerer.asked, 0) << answerer.text.toStdString();
        program.quit();
    }
}

// The system's file picker open over the archer sheet, nothing typed: Ctrl+Q in the
// picker quits without a question.
TEST(SteadyQuit, AFilePickerOverAnUntouchedSheetAsksNothing)
{
    RunningProgram program(guestSetup());
    showProgram(program);
    QuestionAnswerer answerer(program.window(), Answer::stay);
    const ArcherProfile archer = *program.registry().get<ArcherRepository>().active();
    const int exit = runProgram([&] {
        QTimer::singleShot(0, &program.window(), [&] {
            ArcherForm *form = shown<ArcherForm>(&program.window());
            ASSERT_NE(form, nullptr);
            QPushButton *upload = nullptr;
            for (QPushButton *b : form->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("Upload photo") && b->isVisible())
                    upload = b;
            ASSERT_NE(upload, nullptr);
            // The picker opens once the click is over, over the sheet's window, and runs
            // its own loop: a watch from the loop presses the keys in it once it shows.
            auto *watch = new QTimer(form->window());
            watch->setInterval(5);
            QObject::connect(watch, &QTimer::timeout, [watch] {
                // A look that does not wait: the watch runs again until the picker shows.
                QFileDialog *picker = nullptr;
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible())
                        picker = dialog;
                    else if (!picker)
                        picker = showingNow<QFileDialog>(top);
                if (!picker)
                    return;
                watch->stop();
                QApplication::setActiveWindow(picker);
                pressQuitKeys(*picker);
            });
            watch->start();
            upload->click();
        });
        showArcherForm(program.shell(), program.registry(), archer);
    });
    EXPECT_EQ(exit, 0) << "the program did not quit";
    EXPECT_EQ(answerer.asked, 0) << answerer.text.toStdString();
}

// A course editor with its name typed, the user gone to Coaching: "Save and quit"
// is refused (no targets yet), and the editor shows in front with its problem in view
// and the keys in it.
TEST(SteadyQuit, ARefusedSaveShowsItsPageWithTheProblem)
{
    RunningProgram program(guestSetup());
    showProgram(program);
    program.shell()->select(AppShell::Score);
    QWidget *editor = PageBuilders::of(program.registry()).makeCourseEditor(std::nullopt);
    program.shell()->currentStack()->push(editor);
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    QLineEdit *name = nullptr;
    for (QLineEdit *line : editor->findChildren<QLineEdit *>())
        if (!name && line->isVisible() && !line->isReadOnly())
            name = line;
    ASSERT_NE(name, nullptr);
    typeInto(name, QStringLiteral("Pine Ridge"));
    program.shell()->select(AppShell::Coaching);
    ASSERT_TRUE(waitUntil([&] { return !editor->isVisible(); }));

    QuestionAnswerer answerer(program.window(), Answer::save);
    const int exit = runProgram([&] { pressQuitKeys(program.window()); });
    EXPECT_EQ(exit, 5) << "the refused Save quit all the same";
    EXPECT_EQ(answerer.asked, 1) << answerer.text.toStdString();
    EXPECT_EQ(program.shell()->currentIndex(), int(AppShell::Score));
    auto *scoreButton = qobject_cast<QAbstractButton *>(program.shell()->rail()->destination(AppShell::Score));
    ASSERT_NE(scoreButton, nullptr);
    EXPECT_TRUE(scoreButton->isChecked()) << "the rail does not show the section shown";
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); })) << "the editor is not in front";
    QWidget *problem = FormCheck::firstInvalid(editor);
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(waitUntil([&] { return problem->isVisible() && !problem->visibleRegion().isEmpty(); }))
        << "the problem is out of view";
    EXPECT_TRUE(waitUntil([&] {
        const QWidget *focus = QApplication::focusWidget();
        return focus && editor->isAncestorOf(focus);
    })) << "the keys are not in the editor";
    program.window().grab().save(testArtifactDir() + QStringLiteral("/steady_quit_refused_save.png"));
}

} // namespace steady_quit
