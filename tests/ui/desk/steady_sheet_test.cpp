// Sheets and what is typed in them: Escape asks before it drops typed input, as a
// quit does, and a notes box reached by Tab shows whole.

#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/tools/ui/reminders/reminder_form.h"
#include "widgets/adaptive_sheet.h"

#include "ui/desk/desk_key_support.h"
#include "ui/desk/quit_support.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace steady_sheet {

// The question a sheet shows over itself, while it shows.
QDialog *questionOver(QWidget *sheet)
{
    // Looks through all descendants of the sheet, and the visibility test passes over a dialog
    // that is already hidden but not yet deleted.
    for (QDialog *dialog : sheet->findChildren<QDialog *>(QStringLiteral("question")))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Counts the questions shown anywhere.
class QuestionCount : public QObject
{
public:
    // A filter on the application object sees the events of every widget, so a question counts
    // whatever its parent is.
    QuestionCount() { qApp->installEventFilter(this); }
    ~QuestionCount() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The Show event reaches each widget on its own, so the name and the cast keep the
        // dialog's own children and other dialogs out of the count.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("question")
            && qobject_cast<QDialog *>(watched))
            ++shown;
        // False lets the event go on to its widget; true would swallow it.
        return false;
    }
};

QLineEdit *firstLine(QWidget *form)
{
    // Hidden, disabled and read-only fields are skipped because text typed at them would not
    // arrive.
    for (QLineEdit *line : form->findChildren<QLineEdit *>())
        if (line->isVisible() && line->isEnabled() && !line->isReadOnly())
            return line;
    return nullptr;
}

// Answers the open question over `sheet` with the button named `button`.
void answer(const QPointer<QWidget> &sheet, const char *button)
{
    // Set inside the wait below, which also ends when the sheet goes away. The checks on the sheet
    // come first, so questionOver never gets a null sheet.
    QDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible() || (question = questionOver(sheet)) != nullptr; }));
    // Still null here means the sheet closed without asking.
    ASSERT_NE(question, nullptr) << "no question: the sheet closed";
    QApplication::processEvents();
    auto *choice = question->findChild<QPushButton *>(QLatin1String(button));
    ASSERT_NE(choice, nullptr) << button;
    // Guarded because the click may delete the dialog; a deleted one counts as closed.
    const QPointer<QDialog> open(question);
    choice->click();
    ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
}

struct SheetCase
{
    const char *name;
    // Opens the sheet and runs `inside` with its form while it shows; returns once it closed.
    std::function<void(RunningProgram &, const std::function<void(QWidget *)> &)> run;
};

// Each entry hides its form's type behind a plain QWidget callback, so one test body serves all
// three forms.
std::vector<SheetCase> sheetCases()
{
    return {
        {"reminder",
         [](RunningProgram &p, const std::function<void(QWidget *)> &inside) {
             inSheet<ReminderForm>([&] { showReminderForm(p.shell(), p.registry(), ReminderFormOptions{}); },
                                   [&](ReminderForm *form) { inside(form); });
         }},
        {"bow",
         [](RunningProgram &p, const std::function<void(QWidget *)> &inside) {
             inSheet<BowForm>([&] { showBowForm(p.shell(), p.registry(), std::nullopt); },
                              [&](BowForm *form) { inside(form); });
         }},
        {"arrow",
         [](RunningProgram &p, const std::function<void(QWidget *)> &inside) {
             inSheet<ArrowForm>([&] { showArrowForm(p.shell(), p.registry(), std::nullopt); },
                                [&](ArrowForm *form) { inside(form); });
         }},
    };
}

// Untouched, Escape closes the sheet at once. Typed into, Escape asks once: Stay
// keeps the sheet and the text, a second Escape asks again and Discard closes it.
TEST(SteadySheetEscape, TypedInputIsAskedAboutBeforeEscapeDropsIt)
{
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    program.window().resize(1200, 800);
    // A widget gets the keyboard focus only while its window is active, so this comes before any
    // key is typed.
    quit_support::showActive(program.window());
    program.settle();
    for (const SheetCase &c : sheetCases()) {
        SCOPED_TRACE(c.name);
        {
            // A counter of its own for the untouched sheet; the typed part below starts again from
            // zero.
            QuestionCount questions;
            c.run(program, [&](QWidget *form) { typeKey(form, Qt::Key_Escape); });
            EXPECT_EQ(questions.shown, 0) << "asked about a sheet nothing was typed in";
        }
        QuestionCount questions;
        c.run(program, [&](QWidget *form) {
            // Guarded pointers, since closing the sheet may delete it and its form while this
            // callback still looks at them.
            const QPointer<QWidget> sheet = form->window();
            const QPointer<QLineEdit> field = firstLine(form);
            ASSERT_TRUE(field);
            field->setFocus(Qt::TabFocusReason);
            typeText(field, QStringLiteral("Pine"));
            // Read back from the field rather than taken as "Pine", so text that was already there
            // does not upset the comparison after Stay.
            const QString typed = field->text();
            typeKey(field, Qt::Key_Escape);
            // A failed ASSERT inside answer returns only from answer; this wrapper makes the
            // callback stop too.
            ASSERT_NO_FATAL_FAILURE(answer(sheet, "confirmCancel"));
            ASSERT_TRUE(sheet && sheet->isVisible()) << "Stay closed the sheet";
            ASSERT_TRUE(field);
            EXPECT_EQ(field->text(), typed);
            typeKey(sheet, Qt::Key_Escape);
            ASSERT_NO_FATAL_FAILURE(answer(sheet, "confirmAlternative"));
            EXPECT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); })) << "Discard kept the sheet";
        });
        // One question for the Escape answered with Stay and one for the Escape answered with
        // Discard; a question shown twice for one Escape would make it three.
        EXPECT_EQ(questions.shown, 2);
    }
}

// A notes box (several lines high) at the end of a sheet that scrolls: reached by
// Tab, the whole box comes into view, not only its first line.
TEST(SteadySheetTab, AMultiLineFieldReachedByTabShowsWhole)
{
    // QTextEdit and QPlainTextEdit are separate classes, neither derived from the other, so each
    // gets its own pass.
    for (const bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "a text box" : "a plain text box");
        QWidget window;
        window.resize(800, 500);
        window.show();
        QPointer<QWidget> notes;
        QPointer<AdaptiveSheet> sheet = openAdaptiveSheet(
            [&](AdaptiveSheet &) {
                auto *content = new QWidget;
                auto *column = new QVBoxLayout(content);
                for (int i = 0; i < 12; ++i)
                    column->addWidget(new QLineEdit(content));
                // The cast gives both branches a common type; the two editor pointers have none of
                // their own.
                QWidget *box = rich ? static_cast<QWidget *>(new QTextEdit(content)) : new QPlainTextEdit(content);
                box->setFixedHeight(160);
                column->addWidget(box);
                notes = box;
                return content;
            },
            &window, {});
        ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
        QApplication::setActiveWindow(sheet);
        auto *scroller = sheet->findChild<QScrollArea *>(QStringLiteral("sheetScroller"));
        ASSERT_NE(scroller, nullptr);
        ASSERT_LT(scroller->viewport()->height(), scroller->widget()->height()) << "the sheet does not scroll";
        // Twelve line fields come before the box. The limit of 20 leaves room for other stops and
        // ends the loop if Tab never gets there.
        for (int i = 0; i < 20 && !notes->hasFocus(); ++i)
            typeKey(sheet, Qt::Key_Tab);
        ASSERT_TRUE(notes->hasFocus());
        const auto whollyShown = [&] {
            // The box in the viewport's coordinates. In a viewport 300 high, a box 160 high whose
            // top is at 200 would end below the edge and fail; its top must lie between 0 and 140.
            const QRect box(notes->mapTo(scroller->viewport(), QPoint(0, 0)), notes->size());
            return scroller->viewport()->rect().contains(box);
        };
        // Waits, so scrolling that follows the focus change a little later still counts.
        EXPECT_TRUE(waitUntil(whollyShown)) << "only part of the box shows";
        sheet->grab().save(testArtifactDir()
                           + QStringLiteral("/steady_sheet_tab_%1.png").arg(rich ? QStringLiteral("rich") : QStringLiteral("plain")));
        sheet->reject();
        // Carries out pending deleteLater calls now, while the parent window still exists, so that
        // nothing put off by the closed sheet runs into the next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace steady_sheet
