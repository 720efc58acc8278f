// Where a save starts, and what a new e-mail leaves behind when no mail program
// takes it: nothing on the terminal.

#include "platform/ui/desktop_share_sheet.h"
#include "platform/url_opener.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

TEST(PolishDeskFiles, SavesStartInDocumentsOrElseHome)
{
    TempDataDir home;
    ScopedVariable homeVariable("HOME", home.path().toUtf8());
    TempDataDir config; // no user-dirs file: documents are HOME/Documents
    ScopedVariable configVariable("XDG_CONFIG_HOME", config.path().toUtf8());
    ASSERT_EQ(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
              QDir(home.file(QStringLiteral("Documents"))));

    RecordingUrlOpener opener;
    DesktopShareSheet sheet(opener);
    // No documents folder: home, never the folder the program started in.
    EXPECT_EQ(QDir(sheet.saveFolder()), QDir(home.path()));
    EXPECT_NE(QDir(sheet.saveFolder()), QDir(QDir::currentPath()));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(QDir(sheet.saveFolder()), QDir(home.file(QStringLiteral("Documents"))));
}

// Collects every message Qt logs while it lives.
class LogCatcher
{
public:
    LogCatcher() { _previous = qInstallMessageHandler(&LogCatcher::catchOne); }
    ~LogCatcher() { qInstallMessageHandler(_previous); }
    static QStringList &caught()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void catchOne(QtMsgType, const QMessageLogContext &, const QString &message) { caught() << message; }
    QtMessageHandler _previous = nullptr;
};

TEST(PolishDeskFiles, ANewEmailPrintsNothingWhateverTakesIt)
{
    const QString recap = QStringLiteral("Club night recap: Ann 540, Sam 532, Robin 498");
    const QUrl mail = newEmailUrl(QStringLiteral("Club night"), recap);
    const QByteArray encodedRecap = QUrl::toPercentEncoding(recap);

    // No program for it: the opener says no (the caller copies the text instead), silently.
    TempDataDir emptyPath;
    {
        ScopedVariable path("PATH", emptyPath.path().toUtf8());
        LogCatcher::caught().clear();
        LogCatcher catcher;
        DesktopUrlOpener opener;
        EXPECT_FALSE(opener.open(mail));
        for (const QString &message : LogCatcher::caught())
            EXPECT_FALSE(message.contains(QStringLiteral("recap")) || message.contains(QString::fromLatin1(encodedRecap)))
                << message.toStdString();
    }

    // A desktop opener takes it with its output going nowhere.
    TempDataDir bin;
    const QString seen = bin.file(QStringLiteral("seen.txt"));
    QFile script(bin.file(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"opening $1\" >&2\nout=$(readlink /proc/$$/fd/1)\n"
                                "err=$(readlink /proc/$$/fd/2)\n"
                                "{ echo \"$1\"; echo \"$out\"; echo \"$err\"; } > '%1.part' && mv '%1.part' '%1'\n")
                     .arg(seen)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    ScopedVariable path("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
    DesktopUrlOpener opener;
    EXPECT_TRUE(opener.open(mail));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(seen); }));
    QFile result(seen);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(result.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(QUrl(lines[0]), mail);
    EXPECT_EQ(lines[1], QStringLiteral("/dev/null"));
    EXPECT_EQ(lines[2], QStringLiteral("/dev/null"));
}

} // namespace
