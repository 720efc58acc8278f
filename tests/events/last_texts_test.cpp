// Texts of the events and reminders that read wrong: a one-day interval in the
// plural, and a calendar file that could not be made for a very long title.

#include "events/events_test_support.h"
#include "features/events/event_share.h"
#include "features/home/events_column.h"
#include "platform/recording_share_sheet.h"
#include "platform/url_opener.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The two texts word one interval differently: at one day the subtitle drops the number and says
// "every day", while the message after marking done keeps it and says "1 day". Each row therefore
// pins both.
TEST(LastReminderTexts, OneDayIsSingular)
{
    struct Case
    {
        int days;
        const char *subtitle;
        // Only the end of the message is compared, so the words before it may change without
        // touching this table.
        const char *doneTail;
    };
    const Case cases[] = {
        {1, "Maintenance · every day", "Next one is due in 1 day."},
        {2, "Maintenance · every 2 days", "Next one is due in 2 days."},
        {30, "Maintenance · every 30 days", "Next one is due in 30 days."},
    };
    for (const Case &c : cases) {
        MaintenanceReminder reminder;
        reminder.title = QStringLiteral("Stretch");
        reminder.category = QStringLiteral("practice");
        reminder.intervalDays = c.days;
        EXPECT_EQ(home::maintenanceSubtitle(reminder, {}), QString::fromUtf8(c.subtitle));
        EXPECT_TRUE(home::markDoneMessage(reminder).endsWith(QString::fromUtf8(c.doneTail)))
            << home::markDoneMessage(reminder).toStdString();
    }
}

// Sends the cache and temporary directories to throwaway folders. Members are built in declaration
// order, so each folder must stand before the variable that takes its path. TearDown runs before
// they are destroyed, so the calendar file is removed while both variables still point there.
class LastCalendarFile : public ::testing::Test
{
protected:
    void TearDown() override { EventShare::removeCalendarFile(); }

    TempDataDir cache;
    ScopedVariable cacheHome{"XDG_CACHE_HOME", cache.path().toUtf8()};
    TempDataDir shared;
    ScopedVariable tmp{"TMPDIR", shared.path().toUtf8()};
    FakeClock clock;
};

TEST_F(LastCalendarFile, AVeryLongTitleGetsAShortenedName)
{
    struct Case
    {
        QString title;
        QString name;
    };
    const QString word = QStringLiteral("Tournament ");
    // Names are cut at 120 characters before the extension. Eleven copies of "Tournament_" make
    // 121, so the cut removes just the last "_" and the name ends in "Tournament.ics".
    const Case cases[] = {
        {word.repeated(30), QStringLiteral("Tournament_").repeated(11).left(120) + QStringLiteral(".ics")},
        {QStringLiteral("A").repeated(400), QStringLiteral("A").repeated(120) + QStringLiteral(".ics")},
        // A cut that ends on a run of other characters drops its "_".
        {QStringLiteral("B").repeated(119) + QStringLiteral(" - C"), QStringLiteral("B").repeated(119) + QStringLiteral(".ics")},
    };
    for (const Case &c : cases) {
        const QString name = EventShare::fileName(c.title);
        EXPECT_EQ(name, c.name);
        // Counted in UTF-8 bytes, since common file systems limit a name to 255 bytes, not
        // characters.
        EXPECT_LE(name.toUtf8().size(), 255);
    }

    RecordingUrlOpener opener;
    ArcheryEvent event;
    event.source = QStringLiteral("asa");
    event.title = word.repeated(30);
    event.startDate = QDateTime(QDate(2027, 6, 7), QTime(0, 0));
    EXPECT_EQ(EventShare::addToCalendar(opener, event, std::nullopt, clock), std::nullopt);
    // An assertion, because the next line takes the last opened address and an empty list has
    // none.
    ASSERT_EQ(opener.opened.size(), 1);
    const QFileInfo file(opener.opened.last().toLocalFile());
    EXPECT_TRUE(file.isFile());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("Tournament_Tournament_")));
}

} // namespace
