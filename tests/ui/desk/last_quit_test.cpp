// Quitting from anywhere: Ctrl+Q and the window manager's close of the program's
// window quit the program with sheets and dialogs open over it, in their nested
// event loops too. Where a form holds unsaved input the program asks once (save,
// discard or stay); nothing else holds the quit.

#include "app/app_shell.h"
#include "app/program_quit.h"
#include "data/course_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "platform/ui/blocked_window_close.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/page_builders.h"

#include "ui/desk/desk_key_support.h"
#include "ui/desk/quit_support.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

namespace last_quit {

using namespace quit_support;

// A sheet with one field and a Save row, as the program's forms are; a Save of
// "bad" is refused and keeps the sheet open.
struct FormSheet
{
    FormSheet(QWidget *context, QStringList *saved)
    {
        sheet = openAdaptiveSheet(
            [this, saved](AdaptiveSheet &sheet) {
                auto *form = new QWidget;
                auto *column = new QVBoxLayout(form);
                field = new QLineEdit(form);
                column->addWidget(field);
                picker = new QPushButton(QStringLiteral("Pick a date"), form);
                column->addWidget(picker);
                FormActionsOptions options;
                options.onSave = [this, saved, &sheet] {
                    if (field->text() == QLatin1String("bad"))
                        return;
                    *saved << field->text();
                    sheet.closeWith(field->text());
                };
                column->addWidget(new FormActions(options, form));
                return form;
            },
            context, {});
    }

    QPointer<AdaptiveSheet> sheet;
    QPointer<QLineEdit> field;
    QPushButton *picker = nullptr;
};

// A sheet open over the window, with or without typed input, maybe under a dialog's
// nested loop: Ctrl+Q and the window manager's close quit, asking once where input
// would be lost. Save keeps it, Discard drops it, Stay and a refused Save keep the
// program with the sheet and its text.
TEST(LastQuit, FromASheetWithAndWithoutUnsavedInput)
{
    enum class Over { nothing, nestedDialog, fileDialog };
    struct Case
    {
        const char *name;
        QString typed;
        bool byKeys;
        Over over;
        Answer answer;
        int asked;
        int exit;
        QStringList saved;
    };
    const QString robin = QStringLiteral("Robin");
    const Case cases[] = {
        {"nothing typed, Ctrl+Q", {}, true, Over::nothing, Answer::stay, 0, 0, {}},
        {"nothing typed, the window's close", {}, false, Over::nothing, Answer::stay, 0, 0, {}},
        {"typed, Ctrl+Q, discard", robin, true, Over::nothing, Answer::discard, 1, 0, {}},
        {"typed, the window's close, save", robin, false, Over::nothing, Answer::save, 1, 0, {robin}},
        {"typed, Ctrl+Q, stay", robin, true, Over::nothing, Answer::stay, 1, 5, {}},
        {"typed, a refused save", QStringLiteral("bad"), true, Over::nothing, Answer::save, 1, 5, {}},
        {"typed, under a dialog's loop, Ctrl+Q, discard", robin, true, Over::nestedDialog, Answer::discard, 1, 0, {}},
        {"typed, under a dialog's loop, the window's close, save", robin, false, Over::nestedDialog, Answer::save, 1,
         0, {robin}},
        {"nothing typed, under a save-file dialog, Ctrl+Q", {}, true, Over::fileDialog, Answer::stay, 0, 0, {}},
        {"nothing typed, under a save-file dialog, the window's close", {}, false, Over::fileDialog, Answer::stay, 0,
         0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRegistry registry;
        MainWindow window(registry);
        showActive(window);
        QStringList saved;
        FormSheet form(window.centralWidget(), &saved);
        ASSERT_TRUE(waitUntil([&] { return form.sheet && form.sheet->isVisible(); }));
        QApplication::setActiveWindow(form.sheet);
        form.field->setFocus();
        typeText(form.field, c.typed);
        bool nestedReturned = false;
        QObject::connect(form.picker, &QPushButton::clicked, form.picker, [&, over = c.over] {
            // A handler that runs a modal dialog's own loop, as the pickers do.
            if (over == Over::fileDialog) {
                QFileDialog files(form.sheet, QStringLiteral("Save the tape"));
                files.setOption(QFileDialog::DontUseNativeDialog);
                files.setAcceptMode(QFileDialog::AcceptSave);
                files.exec();
            } else {
                QDialog picker(form.sheet);
                picker.setLayout(new QVBoxLayout);
                picker.layout()->addWidget(new QLineEdit(&picker));
                picker.exec();
            }
            nestedReturned = true;
        });
        QuestionAnswerer answerer(window, c.answer);
        const int exit = runProgram([&] {
            if (c.over != Over::nothing)
                QTimer::singleShot(0, form.picker, [&] { form.picker->click(); });
            // Once the nested dialog (if any) is up.
            const auto quit = [&] {
                if (c.byKeys)
                    pressQuitKeys(window);
                else
                    closeFromWindowManager(window);
            };
            if (c.over == Over::nothing)
                quit();
            else
                QTimer::singleShot(0, &window, [&, quit] {
                    waitUntil([&] { return QApplication::activeModalWidget() != form.sheet.data(); });
                    quit();
                });
        });
        EXPECT_EQ(exit, c.exit);
        EXPECT_EQ(answerer.asked, c.asked) << answerer.text.toStdString();
        EXPECT_EQ(saved, c.saved);
        if (c.over != Over::nothing) {
            EXPECT_TRUE(nestedReturned) << "the nested dialog's loop did not return";
        }
        if (c.exit == 0) {
            EXPECT_FALSE(window.isVisible());
            EXPECT_FALSE(form.sheet && form.sheet->isVisible());
        } else {
            EXPECT_TRUE(window.isVisible());
            ASSERT_TRUE(form.sheet && form.sheet->isVisible()) << "the stay lost the sheet";
            EXPECT_EQ(form.field->text(), c.typed);
        }
        if (form.sheet)
            form.sheet->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The program's own forms: a changed course in its editor (a page, not a sheet) asks
// on the window's close and on Ctrl+Q, once, and a Save stores the course; the bow
// sheet, opened through its blocking form, asks over its typed name and quits.
TEST(LastQuit, TheCourseEditorAndTheBowSheetAskOnceThenQuit)
{
    struct Case
    {
        const char *name;
        bool byKeys;
        Answer answer;
        bool stored;
    };
    const Case cases[] = {
        {"the window's close, discard", false, Answer::discard, false},
        {"Ctrl+Q, save", true, Answer::save, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunningProgram::Setup setup;
        setup.seed = seedGuestArcher;
        RunningProgram program(setup);
        MainWindow &window = program.window();
        showActive(window);
        AppShell *shell = program.shell();
        ASSERT_NE(shell, nullptr);
        shell->select(AppShell::Score);
        shell->currentStack()->push(PageBuilders::of(program.registry()).makeCourseEditor(std::nullopt));
        auto *editor = shown<CourseEditorScreen>(&window);
        ASSERT_NE(editor, nullptr);
        editor->setName(QStringLiteral("Pine Ridge"));
        CourseTarget target;
        target.label = QStringLiteral("1");
        target.animal = QStringLiteral("Deer");
        target.yards = 30;
        editor->applyTarget(std::nullopt, target);
        // Home is shown: the editor waits in its section, hidden, with its changes.
        shell->select(AppShell::Home);

        QuestionAnswerer answerer(window, c.answer);
        const int exit = runProgram([&] { c.byKeys ? pressQuitKeys(window) : closeFromWindowManager(window); });
        EXPECT_EQ(exit, 0);
        EXPECT_EQ(answerer.asked, 1) << answerer.text.toStdString();
        EXPECT_FALSE(window.isVisible());
        bool stored = false;
        for (const Course &course : program.registry().get<CourseRepository>().courses())
            stored = stored || course.name == QLatin1String("Pine Ridge");
        EXPECT_EQ(stored, c.stored);
    }

    // The bow sheet runs its own loop until it closes; Ctrl+Q in its typed name field.
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    showActive(window);
    QuestionAnswerer answerer(window, Answer::discard);
    std::optional<std::optional<BowProfile>> returned;
    const int exit = runProgram([&] {
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(waitUntil([] { return qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget()); }));
            QWidget *sheet = QApplication::activeModalWidget();
            QApplication::setActiveWindow(sheet);
            QLineEdit *name = nullptr;
            for (QLineEdit *field : sheet->findChildren<QLineEdit *>())
                if (!name && field->isVisible() && field->isEnabled() && !field->isReadOnly())
                    name = field;
            ASSERT_NE(name, nullptr);
            name->setFocus();
            typeText(name, QStringLiteral("Hunting rig"));
            pressQuitKeys(*name);
        });
        returned = showBowForm(window.centralWidget(), program.registry(), std::nullopt);
    });
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(answerer.asked, 1) << answerer.text.toStdString();
    ASSERT_TRUE(returned.has_value()) << "the sheet's loop did not return";
    EXPECT_FALSE(returned->has_value()) << "a discarded bow came back";
    EXPECT_FALSE(window.isVisible());
}

// The question over a sheet, in both themes; the keys start on "Save and quit".
TEST(LastQuit, TheQuestionShowsOverTheSheetWithTheKeysOnSave)
{
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        ServiceRegistry registry;
        MainWindow window(registry);
        window.resize(900, 700);
        showActive(window);
        QStringList saved;
        FormSheet form(window.centralWidget(), &saved);
        ASSERT_TRUE(waitUntil([&] { return form.sheet && form.sheet->isVisible(); }));
        QApplication::setActiveWindow(form.sheet);
        form.field->setFocus();
        typeText(form.field, QStringLiteral("Robin"));
        pressQuitKeys(window);
        ASSERT_TRUE(waitUntil([&] { return window.quit()->question() && window.quit()->question()->isVisible(); }));
        QDialog *question = window.quit()->question();
        EXPECT_EQ(question->parentWidget(), form.sheet.data());
        auto *save = question->findChild<QPushButton *>(QStringLiteral("confirmAction"));
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), QStringLiteral("Save and quit"));
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == save; }));
        question->grab().save(testArtifactDir() + QStringLiteral("/last_quit_question")
                              + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
        // A second Ctrl+Q while it is open asks nothing more.
        pressQuitKeys(*question);
        QApplication::processEvents();
        EXPECT_EQ(window.quit()->question(), question);
        question->reject();
        form.sheet->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace last_quit
