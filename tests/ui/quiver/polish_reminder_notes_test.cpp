// The reminder form's notes show both of their lines whole.

#include "quiver_fixture.h"

#include "features/tools/ui/reminders/reminder_form.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>

namespace {

using PolishReminderNotes = QuiverTest;

TEST_F(PolishReminderNotes, ShowTwoWholeLines)
{
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        QWidget host;
        host.resize(1000, 900);
        host.show();
        QPointer<AdaptiveSheet> sheet = showReminderForm(&host, registry, {});
        ASSERT_TRUE(sheet);
        auto *notes = sheet->findChild<QPlainTextEdit *>(QStringLiteral("notes"));
        ASSERT_NE(notes, nullptr);
        notes->setPlainText(QStringLiteral("Wax the string\nCheck the serving"));
        // Lets the layout take in the new text before positions are measured.
        QApplication::processEvents();
        // The second line's bottom lies inside the visible part of the field.
        QTextCursor end(notes->document());
        end.movePosition(QTextCursor::End);
        // With the scroll bar at 0 the first line is at the top, so the check after it, on the
        // cursor at the text's end, covers both lines at once. cursorRect counts from the top of
        // the viewport, hence the comparison with the viewport's height.
        EXPECT_EQ(notes->verticalScrollBar()->value(), 0);
        EXPECT_LE(notes->cursorRect(end).bottom(), notes->viewport()->height()) << notes->height();
        sheet->grab().save(testArtifactDir() + QLatin1Char('/')
                           + screenshotName(dark ? QStringLiteral("polish_reminder_notes_dark")
                                                 : QStringLiteral("polish_reminder_notes_light"),
                                            sheet));
        // QPointer only watches the sheet and does not own it, so it is deleted here, before the
        // host and the theme go.
        delete sheet.data();
    }
}

} // namespace
