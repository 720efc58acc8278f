// Where the video analysis keeps its work files, and the start-up clean-up of them: links
// planted by anyone are never followed, and nothing but the program's own folders goes.

#include "features/form/video/video_tool.h"

#include "common/test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Every path under `root` with its size, links listed as links: what must not change.
QStringList contentsOf(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        found << QDir(root).relativeFilePath(info.filePath()) + (info.isSymLink() ? QStringLiteral(" link")
                                                                                  : QStringLiteral(" %1").arg(info.size()));
    }
    found.sort();
    return found;
}

// A folder of the user's that looks like frames, a day and more old.
void fillVictim(const QString &root)
{
    for (const char *folder : {"1000", "2000-1", "pose_overlay_abc123", "ffmpeg_concat_abc123"}) {
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
        QFile file(QDir(root).filePath(QString::fromLatin1(folder) + QStringLiteral("/keep.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
}

bool ownerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    return !(QFileInfo(path).permissions() & others);
}

} // namespace

class MendVideoWorkFolder : public ::testing::Test
{
protected:
    TempDataDir shared; // the system temporary folder, where anyone may write
    TempDataDir cache;  // the user's cache folder
    TempDataDir victim; // folders of the user's that nothing may touch
    ScopedVariable tmp{"TMPDIR", shared.path().toUtf8()};
    ScopedVariable cacheHome{"XDG_CACHE_HOME", cache.path().toUtf8()};
};

TEST_F(MendVideoWorkFolder, PlantedLinksAreNeverFollowed)
{
    fillVictim(victim.path());
    const QStringList before = contentsOf(victim.path());
    // Links another user could plant in the shared folder...
    for (const char *name : {"form_frames", "motion_frames", "pose_overlay_x1y2z3", "ffmpeg_concat_x1y2z3"})
        ASSERT_TRUE(QFile::link(victim.path(), QDir(shared.path()).filePath(QString::fromLatin1(name))));
    // ...and links inside the program's own folder: a holder, an overlay folder, and one
    // inside a stale call folder.
    const QDir work = videoWorkFolder();
    ASSERT_TRUE(QFile::link(victim.path(), work.filePath(QStringLiteral("form_frames"))));
    ASSERT_TRUE(QFile::link(victim.path(), work.filePath(QStringLiteral("pose_overlay_q1w2e3"))));
    ASSERT_TRUE(work.mkpath(QStringLiteral("motion_frames/1000")));
    ASSERT_TRUE(QFile::link(victim.path(), work.filePath(QStringLiteral("motion_frames/1000/inner"))));

    // Two days on, everything the clean-up looks at is stale.
    removeStaleVideoTemporaries(QDateTime::currentDateTime().addDays(2));
    EXPECT_EQ(contentsOf(victim.path()), before);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("motion_frames/1000"))))
        << "the program's own stale folder still goes";

    // A new call folder lies in the program's folder, never through the link.
    const QDir made = makeCallFolder(QStringLiteral("form_frames"));
    EXPECT_EQ(QFileInfo(made.path()).canonicalPath(),
              QFileInfo(work.filePath(QStringLiteral("form_frames"))).canonicalFilePath());
    EXPECT_FALSE(QFileInfo(work.filePath(QStringLiteral("form_frames"))).isSymLink());
    EXPECT_EQ(contentsOf(victim.path()), before);
    EXPECT_TRUE(QFileInfo(victim.path()).isDir());
    for (const QString &path : {work.path(), work.filePath(QStringLiteral("form_frames")), made.path()})
        EXPECT_TRUE(ownerOnly(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(work.path()).canonicalFilePath().startsWith(QFileInfo(cache.path()).canonicalFilePath()));
}

TEST_F(MendVideoWorkFolder, TheWorkFolderItselfAsALinkIsReplacedNotFollowed)
{
    fillVictim(victim.path());
    const QStringList before = contentsOf(victim.path());
    const QString workPath = videoWorkFolder().path();
    ASSERT_TRUE(QDir(workPath).removeRecursively());
    ASSERT_TRUE(QFile::link(victim.path(), workPath));

    removeStaleVideoTemporaries(QDateTime::currentDateTime().addDays(2));
    EXPECT_EQ(contentsOf(victim.path()), before);
    const QDir made = makeCallFolder(QStringLiteral("motion_frames"));
    EXPECT_FALSE(QFileInfo(workPath).isSymLink());
    EXPECT_TRUE(made.path().startsWith(workPath));
    EXPECT_EQ(contentsOf(victim.path()), before);
}

TEST_F(MendVideoWorkFolder, CleanUpTakesOnlyTheFoldersItMade)
{
    const QDir work = videoWorkFolder();
    struct Case
    {
        const char *path;
        bool goes;
    };
    const Case cases[] = {
        {"form_frames/1000", true},           {"form_frames/1000-3", true},
        {"motion_frames/2000", true},         {"pose_overlay_a1b2c3", true},
        {"ffmpeg_concat_a1b2c3", true},       {"form_frames/notes", false},
        {"motion_frames/1000.old", false},    {"overlays", false},
        {"form_frames/1000/nested", true},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(work.mkpath(QString::fromLatin1(c.path)));
    // An hour on, nothing is stale yet.
    removeStaleVideoTemporaries(QDateTime::currentDateTime().addSecs(3600));
    for (const Case &c : cases)
        EXPECT_TRUE(QFileInfo::exists(work.filePath(QString::fromLatin1(c.path)))) << c.path;
    removeStaleVideoTemporaries(QDateTime::currentDateTime().addDays(2));
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(work.filePath(QString::fromLatin1(c.path))), !c.goes) << c.path;
}
