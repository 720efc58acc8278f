/*
 * Checks what an event turns into when it is shared: the calendar file text, its folded lines, the
 * description, and the links and share actions. Events come from sample, and calendar lines are
 * looked up through unfoldedLines and line, so folding does not disturb the exact string
 * comparisons. The last test goes through checkWithPython instead, where a separate Python script
 * reads the written file and compares it with expected values passed as JSON. The clock, URL
 * opener and share sheet are test doubles, which keeps time stamps predictable and records what
 * would have been opened or shared.
 */
#include "events/events_test_support.h"
#include "features/events/event_share.h"
#include "platform/recording_share_sheet.h"
#include "platform/url_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Both dates are set to midnight, and without an end the endDate member is left at its default,
// which is how these tests express a one-day event.
ArcheryEvent sample(const QString &title, QDate start, std::optional<QDate> end = std::nullopt)
{
    ArcheryEvent e;
    e.source = QStringLiteral("asa");
    e.series = QStringLiteral("ASA Pro/Am");
    e.title = title;
    e.startDate = QDateTime(start, QTime(0, 0));
    if (end)
        e.endDate = QDateTime(*end, QTime(0, 0));
    e.location = QStringLiteral("Foley, AL");
    e.url = QStringLiteral("https://asa.example/events/classic/");
    return e;
}

// Undoes folding before splitting, since a fold is a line break followed by one space:
// "SUMMARY:ab\r\n c" becomes "SUMMARY:abc". Splitting first would leave continuation pieces as
// lines of their own.
QStringList unfoldedLines(const QString &ics)
{
    QString text = ics;
    text.replace(QStringLiteral("\r\n "), QString());
    return text.split(QStringLiteral("\r\n"));
}

// Matches by prefix because a property name may be followed by parameters, as in
// "DTSTART;VALUE=DATE:". The first match wins, and a missing property gives an empty string, which
// the tests use to prove that a line was left out.
QString line(const QString &ics, const QString &name)
{
    for (const QString &l : unfoldedLines(ics))
        if (l.startsWith(name))
            return l;
    return {};
}

// Writes the file, keeps a copy in the artifacts folder and runs the checker on it with
// the values it must give back.
void checkWithPython(const ArcheryEvent &event, const EventShare::Details &details, const QJsonObject &expected)
{
    FakeClock clock(QDateTime(QDate(2027, 3, 1), QTime(10, 0)));
    const QString written = EventShare::writeIcs(event, details, clock);
    const QString path = QDir(testArtifactDir()).filePath(QFileInfo(written).fileName());
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(written, path));
    const QString json = path + QStringLiteral(".expected.json");
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(expected).toJson());
    // Closing flushes the JSON to disk before the script starts and reads it.
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/tests/events/check_ics.py"), path, json});
    // A failed ASSERT in this helper returns from the helper only, so the calling test carries on
    // with its next statement. The wait also fails when the interpreter could not be started.
    ASSERT_TRUE(python.waitForFinished(waitLimitMs));
    EXPECT_EQ(python.exitCode(), 0) << path.toStdString() << "\n" << python.readAllStandardOutput().toStdString()
                                    << python.readAllStandardError().toStdString();
}

TEST(EventsShare, CalendarFileLines)
{
    // The clock is in UTC so that the expected DTSTAMP of 10:00:00Z holds in whatever time zone
    // the test runs.
    FakeClock clock(QDateTime(QDate(2027, 3, 1), QTime(10, 0), Qt::UTC));
    const ArcheryEvent event = sample(QStringLiteral("Shoot; Day 1, Open"), QDate(2027, 6, 7));
    const QString ics = EventShare::buildIcs(event, std::nullopt, clock);
    const QStringList lines = unfoldedLines(ics);
    EXPECT_EQ(lines.first(), QStringLiteral("BEGIN:VCALENDAR"));
    EXPECT_EQ(lines.last(), QStringLiteral("END:VCALENDAR"));
    // The text ends right after END:VCALENDAR. With a final line break the split above would yield
    // an empty last element.
    EXPECT_FALSE(ics.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(line(ics, "SUMMARY"), QStringLiteral("SUMMARY:Shoot\\; Day 1\\, Open"));
    EXPECT_EQ(line(ics, "DTSTART"), QStringLiteral("DTSTART;VALUE=DATE:20270607"));
    // The end date is exclusive: a one-day event on June 7 ends on June 8.
    EXPECT_EQ(line(ics, "DTEND"), QStringLiteral("DTEND;VALUE=DATE:20270608"));
    EXPECT_EQ(line(ics, "DTSTAMP"), QStringLiteral("DTSTAMP:20270301T100000Z"));
    EXPECT_EQ(line(ics, "UID"), QStringLiteral("UID:%1@quivora").arg(EventShare::uid(event.key())));
    EXPECT_EQ(line(ics, "URL"), QStringLiteral("URL:https://asa.example/events/classic/"));
    EXPECT_EQ(EventShare::uid(QStringLiteral("a")), 0xE40C292Cu); // FNV-1a 32

    // The exclusive end is counted from the last day, so June 6 to 8 gives June 9. The next check
    // does the same across a year boundary, from December 31, 2027 to January 1, 2028.
    EXPECT_EQ(line(EventShare::buildIcs(sample("x", QDate(2027, 6, 6), QDate(2027, 6, 8)), std::nullopt, clock), "DTEND"),
              QStringLiteral("DTEND;VALUE=DATE:20270609"));
    EXPECT_EQ(line(EventShare::buildIcs(sample("x", QDate(2027, 12, 31)), std::nullopt, clock), "DTEND"),
              QStringLiteral("DTEND;VALUE=DATE:20280101"));

    // An empty location and an address with a space in its host must drop their lines entirely,
    // not write them with empty values.
    ArcheryEvent nowhere = sample(QStringLiteral("x"), QDate(2027, 6, 7));
    nowhere.location.clear();
    nowhere.url = QStringLiteral("https://bad host/with space");
    const QString bare = EventShare::buildIcs(nowhere, std::nullopt, clock);
    EXPECT_TRUE(line(bare, "LOCATION").isEmpty());
    EXPECT_TRUE(line(bare, "URL").isEmpty());
    EXPECT_FALSE(EventShare::googleCalendarUrl(nowhere, std::nullopt).toString().contains(QLatin1String("location=")));

    // Two exports differ only in their time stamp.
    FakeClock later(clock.now().addSecs(90));
    // With DTSTAMP removed, the files must match line for line, which includes the UID: it must
    // not depend on the time of export.
    QStringList a = unfoldedLines(EventShare::buildIcs(event, std::nullopt, clock));
    QStringList b = unfoldedLines(EventShare::buildIcs(event, std::nullopt, later));
    a.removeIf([](const QString &l) { return l.startsWith(QLatin1String("DTSTAMP")); });
    b.removeIf([](const QString &l) { return l.startsWith(QLatin1String("DTSTAMP")); });
    EXPECT_EQ(a, b);

    // A run of separators collapses into one underscore, so " - " does not become three. A title
    // with no usable characters falls back to "event".
    EXPECT_EQ(EventShare::fileName(QStringLiteral("Spring 3D Shoot - Day 1")), QStringLiteral("Spring_3D_Shoot_Day_1.ics"));
    EXPECT_EQ(EventShare::fileName(QStringLiteral("!!! ???")), QStringLiteral("event.ics"));
}

TEST(EventsShare, FoldingCountsUnitsAndOctets)
{
    // The leading space of a continuation counts toward the limit of 73 units: 73 letters, then a
    // space and 72, then a space and the last 5, which adds up to 150.
    const QString l150 = QString(150, QLatin1Char('a'));
    EXPECT_EQ(EventShare::fold(l150).split(QStringLiteral("\r\n")),
              (QStringList{QString(73, 'a'), " " + QString(72, 'a'), " " + QString(5, 'a')}));
    EXPECT_EQ(EventShare::fold(QString(73, 'a')), QString(73, 'a'));
    // One letter over the limit is enough to fold, while exactly 73 stay on one line.
    EXPECT_EQ(EventShare::fold(QString(74, 'a')).split(QStringLiteral("\r\n")), (QStringList{QString(73, 'a'), " a"}));
    // Accented letters take two octets, an emoji two units and four octets: no physical
    // line passes 75 octets and no character is split.
    for (const QString &text : {QString(300, QChar(0xE9)), QString::fromUtf8("\xF0\x9F\x8F\xB9").repeated(60),
                                QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x8F\xB9").repeated(60)}) {
        const QStringList physical = EventShare::fold(QStringLiteral("SUMMARY:") + text).split(QStringLiteral("\r\n"));
        QString joined;
        for (qsizetype i = 0; i < physical.size(); ++i) {
            EXPECT_LE(physical[i].toUtf8().size(), 75);
            EXPECT_LE(physical[i].size(), 73);
            // A line ending in a high surrogate would mean that an emoji was cut in half. The
            // extra "a" in the third text shifts the pairs by one unit, so that both alignments
            // are tried.
            EXPECT_FALSE(physical[i].back().isHighSurrogate());
            // Each continuation loses its one leading space; what remains must add up to the
            // original text.
            joined += i == 0 ? physical[i] : physical[i].mid(1);
        }
        EXPECT_EQ(joined, QStringLiteral("SUMMARY:") + text);
    }
}

TEST(EventsShare, DescriptionAndLinks)
{
    ArcheryEvent event = sample(QStringLiteral("Classic"), QDate(2025, 6, 7), QDate(2025, 6, 8));
    EventDetails details{QStringLiteral("Two days."), QStringLiteral("Foley, AL"), QStringLiteral("ASA"), QString(),
                         QStringLiteral("https://asa.example/register")};
    // "Foley, AL" is in both the event and the details, yet is expected only once.
    EXPECT_EQ(EventShare::description(event, details),
              QStringLiteral("ASA Pro/Am · Sat, Jun 7 – Sun, Jun 8, 2025\nFoley, AL\n\nTwo days.\n\nOrganizer: ASA\n"
                             "Register: https://asa.example/register\n\nMore: https://asa.example/events/classic/"));
    details.contact = QStringLiteral("a@b.org");
    details.address = QStringLiteral("1 Beach Rd, Foley, AL");
    // A street address that differs from the location gets its own line, and the contact appears
    // in parentheses after the organizer.
    const QString forIcs = EventShare::description(sample("Classic", QDate(2025, 6, 7)), details, true);
    EXPECT_EQ(forIcs, QStringLiteral("ASA Pro/Am · Sat, Jun 7, 2025\nFoley, AL\n1 Beach Rd, Foley, AL\n\nTwo days.\n\n"
                                     "Organizer: ASA (a@b.org)\nRegister: https://asa.example/register\n"
                                     "More: https://asa.example/events/classic/"));
    // The contact is shown only as part of the organizer line, so clearing the organizer must
    // remove it too.
    details.organizer.clear();
    EXPECT_FALSE(EventShare::description(event, details).contains(QLatin1String("a@b.org")));

    const QUrl google = EventShare::googleCalendarUrl(event, details);
    EXPECT_EQ(google.path(), QStringLiteral("/calendar/render"));
    const QString query = google.query(QUrl::FullyEncoded);
    // The Google link also takes an exclusive end, so June 8 becomes 20250609, and it prefers the
    // address in the details over the event's location. Spaces are written as plus signs here.
    EXPECT_TRUE(query.startsWith(QLatin1String("action=TEMPLATE&text=Classic&dates=20250607%2F20250609&location=1+Beach+Rd%2C+Foley%2C+AL&details=")))
        << query.toStdString();

    RecordingUrlOpener opener;
    // The plus sign in the title tests the escaping: in the mail link it must become %2B and
    // spaces %20, because mail programs do not read a plus as a space.
    event.title = QStringLiteral("A+B Shoot");
    EXPECT_TRUE(EventShare::inviteByEmail(opener, event, std::nullopt));
    const QString mail = opener.opened.last().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(mail.startsWith(QLatin1String("mailto:?subject=Invite%3A%20A%2BB%20Shoot&body=Want%20to%20shoot%20A%2BB%20Shoot%3F%0A%0A")))
        << mail.toStdString();
    // The flag stays set, so addToCalendar below also meets a failing opener and has to answer
    // with its message.
    opener.failing = true;
    EXPECT_FALSE(EventShare::openGoogleCalendar(opener, event, std::nullopt));

    FakeClock clock;
    const std::optional<QString> message = EventShare::addToCalendar(opener, event, std::nullopt, clock);
    const QString prefix = QStringLiteral("No calendar app registered for .ics files -- the file is at ");
    ASSERT_TRUE(message && message->startsWith(prefix));
    // The message ends with the path, so cutting off the prefix leaves a path that can be checked
    // on disk.
    const QString path = message->mid(prefix.size());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("A_B_Shoot.ics"));
    EXPECT_TRUE(QFileInfo(path).isFile()) << "the file stays for the user to import";
    RecordingShareSheet sheet;
    EventShare::invite(sheet, nullptr, event, std::nullopt, clock);
    ASSERT_EQ(sheet.files.size(), 1);
    EXPECT_EQ(sheet.files.first().mimeType, QStringLiteral("text/calendar"));
    EXPECT_EQ(sheet.files.first().subject, QStringLiteral("Invite: A+B Shoot"));
    EXPECT_TRUE(sheet.texts.first().text.startsWith(QLatin1String("Want to shoot A+B Shoot?\n\n")));
}

TEST(EventsShare, FilesParseAndRoundTripInAnotherReader)
{
    const QString accented = QString(300, QChar(0xE9));
    // Mixes the characters that need escaping with a tab, an emoji and enough accented letters to
    // force folding.
    ArcheryEvent event = sample(QStringLiteral("Shoot; Day 1, Open \\ back\tslash \U0001F3F9 ") + accented, QDate(2027, 6, 7),
                                QDate(2027, 6, 9));
    event.location = QStringLiteral("Erie,\r\nPA; \x01 lake");
    event.url = QStringLiteral("https://example.org/a%20b?x=1&y=2");
    EventDetails details;
    // Holds all three kinds of line break and a control character. The space after \x07 matters,
    // since the b of "bell" would otherwise be read as another hex digit.
    details.description = QStringLiteral("Line one\r\nLine two\rLine three\n\x07 bell");
    const QString description = EventShare::description(event, details, true);
    // Computes the text expected back from the file: line breaks become \n and control characters
    // other than tab and newline disappear. CRLF is replaced first, or it would turn into two
    // newlines.
    const auto plain = [](QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Control && c != '\t' && c != '\n'; });
        return text;
    };
    checkWithPython(event, details,
                    {{"SUMMARY", event.title},
                     {"LOCATION", plain(event.location)},
                     {"DESCRIPTION", plain(description)},
                     {"URL", event.url},
                     {"DTSTART", "20270607"},
                     {"DTEND", "20270610"}});
    // A one-day event without details, whose exclusive end crosses into the next month.
    ArcheryEvent spaced = sample(QStringLiteral("Plain"), QDate(2027, 1, 31));
    spaced.url = QStringLiteral("https://example.org/with space");
    checkWithPython(spaced, std::nullopt, {{"SUMMARY", "Plain"}, {"DTEND", "20270201"}});
}

} // namespace
