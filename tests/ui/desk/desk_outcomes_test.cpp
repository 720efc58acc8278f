// What a user expects after acting: names as the form capitalises them, exports
// saved where they look and confirmed, text shares that always land somewhere.
#include "platform/ui/desktop_share_sheet.h"
#include "platform/url_opener.h"
#include "widgets/required_text_field.h"

#include "common/test_support.h"
#include "ui/desk/desk_key_support.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

// Covers name entry, saving a file and sharing text, with no file dialog and no real mail program.
// Names go in through typeText, one key at a time, so the field reacts as it does to a user. The
// share sheet works over a RecordingUrlOpener, whose `failing` flag decides how a text share ends,
// and saves get their path directly, inside a temporary folder.
TEST(DeskOutcomes, PeoplesNamesAreCapitalisedAsTyped)
{
    RequiredTextFieldOptions options;
    options.label = QStringLiteral("Name");
    options.nameMode = true;
    RequiredTextField field(options);
    field.show();
    QApplication::setActiveWindow(&field);
    field.editor()->setFocus(Qt::OtherFocusReason);
    // Only lower-case letters are sent, so the capitals in the result come from the field.
    typeText(&field, QStringLiteral("sam archer"));
    EXPECT_EQ(field.text(), QStringLiteral("Sam Archer"));
    // A letter typed inside a word stays as typed, and the cursor stays put.
    auto *line = qobject_cast<QLineEdit *>(field.editor());
    // Position 1 lies between "S" and "am", so the cursor must end at 2. A field that replaced its
    // text with setText would throw the cursor to the end, at 11.
    line->setCursorPosition(1);
    typeText(&field, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("Sxam Archer"));
    EXPECT_EQ(line->cursorPosition(), 2);
}

TEST(DeskOutcomes, SavedFilesAreConfirmedAndTheNextSaveOpensWhereTheLastWent)
{
    RecordingUrlOpener opener;
    DesktopShareSheet sheet(opener);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Before the first save the sheet offers the documents folder, or the home folder where
    // documents has no path or does not exist, so the check holds on either kind of machine.
    EXPECT_EQ(sheet.saveFolder(), documents.isEmpty() || !QDir(documents).exists() ? QDir::homePath() : documents);

    TempDataDir folder;
    QWidget window;
    window.resize(900, 700);
    window.show();
    const SharedFile file{QByteArray("Archer,Total\nAnn,540\n"), QStringLiteral("Club_night-totals.csv"),
                          QStringLiteral("text/csv"), QStringLiteral("Quivora results")};
    sheet.save(&window, file, folder.file(file.fileName));
    QFile written(folder.file(file.fileName));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), file.bytes);
    auto *message = window.findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Saved Club_night-totals.csv"));
    // Compared as QDir, not as strings, so a different spelling of the same path does not matter.
    EXPECT_EQ(QDir(sheet.saveFolder()), QDir(folder.path()));

    // A folder that is gone is not offered again.
    EXPECT_THROW(sheet.save(&window, file, folder.file(QStringLiteral("missing/x.csv"))), ShareError);
    // The failed save must leave the remembered folder at that of the last save that worked.
    EXPECT_EQ(QDir(sheet.saveFolder()), QDir(folder.path()));
}

TEST(DeskOutcomes, ATextShareWithoutAMailProgramGoesToTheClipboard)
{
    RecordingUrlOpener opener;
    opener.failing = true;
    DesktopShareSheet sheet(opener);
    const QString text = QStringLiteral("Sam Archer 6 - 2 Robin (sets)");
    EXPECT_EQ(sheet.shareText(nullptr, text, QStringLiteral("Sam Archer v Robin")), TextShared::toClipboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    opener.failing = false;
    // The same sheet now reports the mail program: an earlier fall back to the clipboard must not
    // stick.
    EXPECT_EQ(sheet.shareText(nullptr, text, QStringLiteral("Sam Archer v Robin")), TextShared::toMailProgram);
}

} // namespace
