// "Add to my calendar" and "Share .ics" write the calendar file into the program's own
// work folder under a readable name, never through a link another user of the machine
// planted in the shared temporary folder under that name, and the file goes when done.

#include "events/events_test_support.h"
#include "features/events/event_share.h"
#include "platform/recording_share_sheet.h"
#include "platform/url_opener.h"
#include "platform/work_folder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

ArcheryEvent titled(const QString &title)
{
    ArcheryEvent e;
    e.source = QStringLiteral("asa");
    e.series = QStringLiteral("ASA Pro/Am");
    e.title = title;
    e.startDate = QDateTime(QDate(2027, 6, 7), QTime(0, 0));
    e.location = QStringLiteral("Foley, AL");
    return e;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ownerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    return !(QFileInfo(path).permissions() & others);
}

// What the calendar area of the work folder holds, files listed by their names.
QStringList calendarFiles()
{
    QStringList files;
    const QDir area(WorkFolder::areaPath(WorkArea::calendar));
    for (const QString &folder : area.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        for (const QString &file : QDir(area.filePath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System))
            files << file;
    files.sort();
    return files;
}

class FinishCalendarFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(victimText);
        file.close();
        // Event titles are public: another user plants links under the names they give.
        for (const char *name : {"Spring_Shoot.ics", "Autumn_Shoot.ics"})
            ASSERT_TRUE(QFile::link(victim, QDir(shared.path()).filePath(QString::fromLatin1(name))));
    }
    void TearDown() override { EventShare::removeCalendarFile(); }

    void expectVictimUntouched()
    {
        EXPECT_EQ(contentOf(victim), victimText);
        EXPECT_TRUE(QFileInfo(QDir(shared.path()).filePath(QStringLiteral("Spring_Shoot.ics"))).isSymLink());
    }

    // A work folder of its own: a calendar file another test left for its calendar app
    // is not this one's to count.
    TempDataDir cache;
    ScopedVariable cacheHome{"XDG_CACHE_HOME", cache.path().toUtf8()};
    TempDataDir shared; // the system's temporary folder, where anyone may write
    ScopedVariable tmp{"TMPDIR", shared.path().toUtf8()};
    TempDataDir home;
    const QString victim = home.file(QStringLiteral(".profile"));
    const QByteArray victimText = QByteArrayLiteral("export PATH=$HOME/bin:$PATH\n");
    FakeClock clock;
};

TEST_F(FinishCalendarFile, AddToCalendarWritesItsOwnFileAndRemovesItWhenDone)
{
    RecordingUrlOpener opener;
    QByteArray seen;
    opener.onOpen = [&](const QUrl &url) { seen = contentOf(url.toLocalFile()); };
    EXPECT_EQ(EventShare::addToCalendar(opener, titled(QStringLiteral("Spring Shoot")), std::nullopt, clock),
              std::nullopt);
    expectVictimUntouched();
    ASSERT_EQ(opener.opened.size(), 1);
    const QString first = opener.opened.last().toLocalFile();
    const QFileInfo file(first);
    EXPECT_EQ(file.fileName(), QStringLiteral("Spring_Shoot.ics")) << "the calendar app shows a readable name";
    EXPECT_TRUE(file.isFile() && !file.isSymLink());
    EXPECT_TRUE(seen.startsWith("BEGIN:VCALENDAR") && seen.contains("SUMMARY:Spring Shoot"));
    EXPECT_TRUE(file.canonicalFilePath().startsWith(WorkFolder::root().canonicalPath() + QLatin1Char('/')));
    for (const QString &path : {first, file.path(), WorkFolder::rootPath()})
        EXPECT_TRUE(ownerOnly(path)) << path.toStdString();

    // It stays for the calendar app until the next one; then only the next one is there.
    EXPECT_EQ(calendarFiles(), QStringList{QStringLiteral("Spring_Shoot.ics")});
    EventShare::addToCalendar(opener, titled(QStringLiteral("Autumn Shoot")), std::nullopt, clock);
    EXPECT_FALSE(QFileInfo::exists(file.path())) << "the first file's folder went";
    EXPECT_EQ(calendarFiles(), QStringList{QStringLiteral("Autumn_Shoot.ics")});

    // Shared as bytes: nothing of it stays.
    RecordingShareSheet sheet;
    EventShare::invite(sheet, nullptr, titled(QStringLiteral("Spring Shoot")), std::nullopt, clock);
    ASSERT_EQ(sheet.files.size(), 1);
    EXPECT_EQ(sheet.files.first().fileName, QStringLiteral("Spring_Shoot.ics"));
    EXPECT_TRUE(sheet.files.first().bytes.contains("SUMMARY:Spring Shoot"));
    EXPECT_EQ(calendarFiles(), QStringList{QStringLiteral("Autumn_Shoot.ics")});

    // The program quits.
    EventShare::removeCalendarFile();
    EXPECT_TRUE(calendarFiles().isEmpty());
    expectVictimUntouched();
}

// The same title twice, with a file already under that name in the work folder: each
// write gets its own file and the older one goes.
TEST_F(FinishCalendarFile, TheSameTitleAgainNeverReusesAFileThatIsThere)
{
    const QString first = EventShare::writeIcs(titled(QStringLiteral("Spring Shoot")), std::nullopt, clock);
    QFile::link(victim, QFileInfo(first).dir().filePath(QStringLiteral("planted.ics")));
    const QString second = EventShare::writeIcs(titled(QStringLiteral("Spring Shoot")), std::nullopt, clock);
    EXPECT_NE(QFileInfo(first).path(), QFileInfo(second).path());
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo(second).isFile());
    expectVictimUntouched();
}

} // namespace
