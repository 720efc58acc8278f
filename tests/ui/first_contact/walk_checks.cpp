/*
 * Checks what one stop of a walk shows and reports the problems as test failures. walkChecks()
 * hands out a table of named checks; apart from the screenshot, which only saves a picture, they
 * gather problem texts and pass them to expectNone. checkSheet runs a set of its own on a sheet
 * the caller passes in, using the stop for the report and the window's size.
 */
#include "ui/first_contact/walk_checks.h"

#include "common/test_support.h"
#include "ui/desk/desk_checks.h"
#include "ui/first_contact/choice_list_checks.h"
#include "widgets/multi_line_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

// What a stop shows the user: the sheet of a sheet stop, else the whole window.
QWidget *shownOf(const WalkStop &stop)
{
    return stop.isSheet ? stop.page : stop.window;
}

// The multi-line text fields under `root` that are not the program's own: their
// middle click goes to the plain text editor's own paste.
QStringList unguardedMultiLineFields(QWidget *root)
{
    QStringList problems;
    // Read-only editors pass, since nothing can be pasted into them.
    for (QPlainTextEdit *edit : root->findChildren<QPlainTextEdit *>())
        if (!edit->isReadOnly() && !qobject_cast<MultiLineField *>(edit))
            problems << DeskChecks::describe(edit) + QStringLiteral(" is a multi-line field of its own kind");
    return problems;
}

// An expectation rather than an assertion, so one failing check does not keep later ones from
// running.
void expectNone(const QStringList &problems, const WalkStop &stop)
{
    EXPECT_TRUE(problems.isEmpty()) << stop.name.toStdString() << (stop.dark ? " (dark) " : " (light) ")
                                    << stop.window->width() << "x" << stop.window->height() << ":\n  "
                                    << problems.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace

void writeWalkScreenshot(const WalkStop &stop)
{
    // Pending layout and paint events run first, so the picture shows the current state.
    QApplication::processEvents();
    // The theme is part of the file name, so a stop called "home" gives walk_home_dark.png beside
    // walk_home_light.png.
    shownOf(stop)->grab().save(testArtifactDir()
                               + QStringLiteral("/walk_%1_%2.png")
                                     .arg(stop.name, stop.dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

void checkSheet(QWidget *sheet, const WalkStop &stop)
{
    expectNone(DeskChecks::loneMnemonics(sheet) + DeskChecks::clippedTexts(sheet) + DeskChecks::sheetScrollBars(sheet)
                   + DeskChecks::sheetTooTall(sheet, stop.window) + unsettledChoiceLists(sheet),
               stop);
}

const std::vector<WalkCheck> &walkChecks()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<WalkCheck> checks = {
        {"screenshot", writeWalkScreenshot},
        {"lone mnemonic", [](const WalkStop &stop) { expectNone(DeskChecks::loneMnemonics(shownOf(stop)), stop); }},
        {"text fits", [](const WalkStop &stop) { expectNone(DeskChecks::clippedTexts(shownOf(stop)), stop); }},
        {"sheet fits",
         [](const WalkStop &stop) {
             // A stop that is no sheet passes without a look.
             if (stop.isSheet)
                 expectNone(DeskChecks::sheetScrollBars(stop.page) + DeskChecks::sheetTooTall(stop.page, stop.window),
                            stop);
         }},
        {"multi-line fields",
         [](const WalkStop &stop) { expectNone(unguardedMultiLineFields(shownOf(stop)), stop); }},
        {"focus ring", [](const WalkStop &stop) { expectNone(DeskChecks::focusRingsMissing(shownOf(stop)), stop); }},
    };
    return checks;
}
