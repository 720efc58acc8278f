// The program's private work folder: a real folder of the user's that only the user can
// enter, whatever was planted where it belongs, and new files in it that never go
// through a link.

#include "common/test_support.h"
#include "platform/work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives empty bytes for a file that can't be opened, so compare with expected text to prove that
// it exists.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the permission
// bits with setuid, setgid and sticky; a missing path gives 0, which matches none of the modes
// expected here.
mode_t modeOf(const QString &path)
{
    struct stat found {};
    return ::lstat(QFile::encodeName(path).constData(), &found) == 0 ? found.st_mode & 07777 : 0;
}

// Victim stands for the user's own data outside the work folder. Tests aim links at it and then
// check that its one folder and file are unchanged.
class FinishWorkFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(victim.path()).mkpath(QStringLiteral("keep")));
        QFile file(victim.file(QStringLiteral("keep/notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    QStringList victimEntries() const
    {
        return QDir(victim.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    void expectVictimUntouched() const
    {
        EXPECT_EQ(victimEntries(), QStringList{QStringLiteral("keep")});
        EXPECT_EQ(contentOf(victim.file(QStringLiteral("keep/notes.txt"))), QByteArray("the user's own"));
    }

    TempDataDir cache;
    // Declared after cache because it uses its path. It is in place before a test body runs, so
    // the work folder falls inside the temporary folder and not in the real cache.
    ScopedVariable cacheHome{"XDG_CACHE_HOME", cache.path().toUtf8()};
    TempDataDir victim;
};

TEST_F(FinishWorkFolder, WhatStandsWhereAFolderBelongsIsReplacedNeverFollowed)
{
    const QString root = WorkFolder::rootPath();
    // Stops the test before the loop below deletes root, should root lie outside the temporary
    // folder.
    ASSERT_TRUE(root.startsWith(cache.path()));
    struct Case
    {
        const char *name;
        std::function<void()> plant;
    };
    // Each entry puts something wrong at root itself. The last makes a real folder whose flags
    // grant full rights to owner, user, group and others, so it is the mode that has to change,
    // not the kind.
    const Case cases[] = {
        {"a link to a folder", [&] { QFile::link(victim.path(), root); }},
        {"a link to a file", [&] { QFile::link(victim.file(QStringLiteral("keep/notes.txt")), root); }},
        {"a file", [&] {
             QFile file(root);
             file.open(QIODevice::WriteOnly);
         }},
        {"an open folder", [&] { QDir().mkdir(root, QFile::Permissions(0x7777)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, folder or file, then recreates just the parent, so
        // that plant() finds the name free.
        QDir(root).removeRecursively();
        QFile::remove(root);
        QDir().mkpath(QFileInfo(root).path());
        c.plant();
        const QDir calendar = WorkFolder::area(WorkArea::calendar);
        EXPECT_FALSE(QFileInfo(root).isSymLink());
        EXPECT_TRUE(QFileInfo(root).isDir());
        EXPECT_EQ(modeOf(root), 0700u);
        EXPECT_EQ(modeOf(calendar.path()), 0700u);
        // The parent of the calendar folder, with links resolved, must be root: the area lies
        // directly inside it and not somewhere a link leads.
        EXPECT_EQ(QFileInfo(calendar.path()).canonicalPath(), QFileInfo(root).canonicalFilePath());
        expectVictimUntouched();
    }
}

TEST_F(FinishWorkFolder, NewFilesAreCreatedWhereNothingWasAndGoWithoutTouchingWhatLinksPointAt)
{
    const QDir recordings = WorkFolder::area(WorkArea::recordings);
    // Two names are taken in advance, chrono_1 by a link and chrono_1-1 by a plain file, so the
    // new file must become chrono_1-2. Writing through the link would overwrite the victim's
    // notes.
    ASSERT_TRUE(QFile::link(victim.file(QStringLiteral("keep/notes.txt")), recordings.filePath(QStringLiteral("chrono_1.wav"))));
    QFile taken(recordings.filePath(QStringLiteral("chrono_1-1.wav")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    const QString made = WorkFolder::newFile(recordings, QStringLiteral("chrono_1"), QStringLiteral(".wav"), "RIFF");
    EXPECT_EQ(QFileInfo(made).fileName(), QStringLiteral("chrono_1-2.wav"));
    EXPECT_EQ(contentOf(made), QByteArray("RIFF"));
    EXPECT_EQ(modeOf(made), 0600u);
    expectVictimUntouched();

    const QDir folder = WorkFolder::newFolder(WorkFolder::area(WorkArea::calendar), QStringLiteral("event_"));
    EXPECT_TRUE(folder.dirName().startsWith(QLatin1String("event_")));
    EXPECT_EQ(modeOf(folder.path()), 0700u);
    // The same prefix gives a different folder while the first still exists.
    EXPECT_NE(WorkFolder::newFolder(WorkFolder::area(WorkArea::calendar), QStringLiteral("event_")).path(), folder.path());
    // Removing the folder has to delete this link itself; following it would empty the victim.
    ASSERT_TRUE(QFile::link(victim.path(), folder.filePath(QStringLiteral("inner"))));
    WorkFolder::remove(folder.path());
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
    WorkFolder::remove(victim.file(QStringLiteral("keep"))); // outside the work folder: left alone
    expectVictimUntouched();

    // Left over from a run that ended early: what is older than the cutoff goes, links as links.
    WorkFolder::removeOlderThan(WorkArea::recordings, QDateTime::currentDateTime().addSecs(-3600));
    // Everything was made moments ago, so a cutoff one hour back spares all three: the link, the
    // taken file and the new one.
    EXPECT_EQ(recordings.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 3);
    // A cutoff one hour ahead makes every entry count as old without waiting or changing file
    // times.
    WorkFolder::removeOlderThan(WorkArea::recordings, QDateTime::currentDateTime().addSecs(3600));
    EXPECT_TRUE(recordings.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    expectVictimUntouched();
}

} // namespace
