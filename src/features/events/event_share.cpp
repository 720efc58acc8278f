/*
 * Turns one event and its optional scraped details into an iCalendar file, a web calendar link, an
 * e-mail link or a share. These draw on the same helpers for place, dates and description. File
 * text is escaped, then folded, before writeIcsFile puts it in a fresh folder. The folder of a
 * file meant for the calendar app is remembered in one static for later removal, while invite
 * deletes its own at once.
 */
#include "features/events/event_share.h"

#include "features/events/event_source.h"
#include "features/events/reminder_service.h"
#include "platform/share_sheet.h"
#include "platform/url_opener.h"
#include "platform/work_folder.h"
#include "support/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrlQuery>

#include <stdexcept>
#include <utility>

namespace {

QString icsDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Both iCalendar and the calendar link take the end of an all-day event as exclusive: a last day
// of June 7 is written as 20250608, or the event would show one day short.
QDate dayAfterEnd(const ArcheryEvent &event)
{
    return event.lastDay().addDays(1);
}

QString place(const ArcheryEvent &event, const EventShare::Details &details)
{
    if (details && !details->address.isEmpty())
        return details->address;
    return event.location;
}

// US English whatever the system locale. Only the dates are compared, so an end later on the first
// day still gives a single date; a longer event carries the year once, at its end.
QString datesText(const ArcheryEvent &event)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QDate start = event.startDate.date();
    if (!event.endDate || event.endDate->date() == start)
        return locale.toString(start, QStringLiteral("ddd, MMM d, yyyy"));
    return locale.toString(start, QStringLiteral("ddd, MMM d")) + QStringLiteral(" – ")
           + locale.toString(event.endDate->date(), QStringLiteral("ddd, MMM d, yyyy"));
}

// Line breaks as LF, control characters other than tab and LF dropped.
QString plainText(const QString &text)
{
    QString out = text;
    // CRLF goes first: replacing lone CRs before it would turn each CRLF into two line feeds.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n');
    });
    return out;
}

bool isWebUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString inviteText(const ArcheryEvent &event, const EventShare::Details &details)
{
    return QStringLiteral("Want to shoot ") + event.title + QStringLiteral("?\n\n") + EventShare::description(event, details);
}

// The folder of the calendar file handed to the calendar app last: the app reads it
// when it likes, so it stays until the next one is written or the program quits.
QString &handedOutFolder()
{
    static QString folder;
    return folder;
}

// The file under its readable name, alone in a new folder of the program's work folder
// (so the name never meets a file or link already there); answers its path.
QString writeIcsFile(const ArcheryEvent &event, const EventShare::Details &details, const Clock &clock)
{
    const QDir folder = WorkFolder::newFolder(WorkFolder::area(WorkArea::calendar), QStringLiteral("event_"));
    try {
        return WorkFolder::newFile(folder, EventShare::fileName(event.title).chopped(4), QStringLiteral(".ics"),
                                   EventShare::buildIcs(event, details, clock).toUtf8());
    } catch (...) {
        // The folder exists before the file does, so a failed write must take it away again before
        // the error goes on to the caller.
        WorkFolder::remove(folder.path());
        throw;
    }
}

} // namespace

quint32 EventShare::uid(const QString &key)
{
    return ReminderService::fnv1a32(key.toUtf8());
}

// Entries are joined with line feeds, so one that begins with a line feed leaves a blank line
// above it. The address is skipped when it repeats the location, and the contact appears only in
// brackets after an organizer. With forIcs the blank line before "More:" is dropped.
QString EventShare::description(const ArcheryEvent &event, const Details &details, bool forIcs)
{
    QStringList lines;
    lines.append(event.series + QStringLiteral(" · ") + datesText(event));
    if (!event.location.isEmpty())
        lines.append(event.location);
    if (details) {
        if (!details->address.isEmpty() && details->address != event.location)
            lines.append(details->address);
        if (!details->description.isEmpty())
            lines.append(QStringLiteral("\n") + details->description);
        if (!details->organizer.isEmpty())
            lines.append(QStringLiteral("\nOrganizer: ") + details->organizer
                         + (details->contact.isEmpty() ? QString() : QStringLiteral(" (") + details->contact + QLatin1Char(')')));
        if (!details->registrationUrl.isEmpty())
            lines.append(QStringLiteral("Register: ") + details->registrationUrl);
    }
    if (!event.url.isEmpty())
        lines.append((forIcs ? QString() : QStringLiteral("\n")) + QStringLiteral("More: ") + event.url);
    return lines.join(QLatin1Char('\n'));
}

QString EventShare::escapeText(const QString &text)
{
    QString out = plainText(text);
    // The backslash is doubled first; done later, it would also double the ones put before
    // semicolons, commas and the n of a line break. A;B\C becomes A\;B\\C.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    out.replace(QLatin1Char(','), QStringLiteral("\\,"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out;
}

// Counts UTF-16 units and UTF-8 octets side by side and breaks before the character that would
// pass either limit. For 160 ASCII letters the units decide: lines of 73, 72 and 15. For 3-octet
// characters the octets do: 25 on the first line (75 octets), 24 on the next (72).
QString EventShare::fold(const QString &line)
{
    QStringList physical;
    QString current;
    int units = 0;
    int octets = 0;
    bool first = true;
    // Later lines get one less of each because the blank that join puts in front counts too.
    const auto limitUnits = [&] { return first ? 73 : 72; };
    const auto limitOctets = [&] { return first ? 75 : 74; };
    for (qsizetype i = 0; i < line.size();) {
        // A surrogate pair is taken as one character of two units, since half a pair has no valid
        // UTF-8 form.
        const bool pair = line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
        const int charUnits = pair ? 2 : 1;
        const int charOctets = int(line.mid(i, charUnits).toUtf8().size());
        if (units + charUnits > limitUnits() || octets + charOctets > limitOctets()) {
            physical.append(current);
            current.clear();
            units = octets = 0;
            first = false;
        }
        current += line.mid(i, charUnits);
        units += charUnits;
        octets += charOctets;
        i += charUnits;
    }
    physical.append(current);
    return physical.join(QStringLiteral("\r\n "));
}

// The event's dates carry VALUE=DATE and no time, so they do not shift between time zones; only
// DTSTAMP is a moment, given in UTC.
QString EventShare::buildIcs(const ArcheryEvent &event, const Details &details, const Clock &clock)
{
    QStringList lines = {
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Quivora//EN"),
        QStringLiteral("METHOD:PUBLISH"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:%1@quivora").arg(uid(event.key())),
        QStringLiteral("DTSTAMP:") + clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
        QStringLiteral("DTSTART;VALUE=DATE:") + icsDate(event.startDate.date()),
        QStringLiteral("DTEND;VALUE=DATE:") + icsDate(dayAfterEnd(event)),
        QStringLiteral("SUMMARY:") + escapeText(event.title),
    };
    const QString where = place(event, details);
    if (!where.isEmpty())
        lines.append(QStringLiteral("LOCATION:") + escapeText(where));
    const QString text = description(event, details, true);
    if (!text.isEmpty())
        lines.append(QStringLiteral("DESCRIPTION:") + escapeText(text));
    // The URL is written without escapeText, since its value is a URI and not text; what isWebUrl
    // turns down still appears in the description.
    if (!event.url.isEmpty() && isWebUrl(event.url))
        lines.append(QStringLiteral("URL:") + event.url);
    lines.append(QStringLiteral("END:VEVENT"));
    lines.append(QStringLiteral("END:VCALENDAR"));
    for (QString &line : lines)
        line = fold(line);
    return lines.join(QStringLiteral("\r\n"));
}

// "3D Shoot: Day 1!" becomes "3D_Shoot_Day_1.ics". A run of other characters gives one underscore,
// so removing one at each end is enough, the last after the cut, which may expose one. A title
// without ASCII letters or digits ends up as "event.ics".
QString EventShare::fileName(const QString &title)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    // File systems allow 255 bytes per name: a long title is cut well short of that.
    constexpr qsizetype longestName = 120;
    QString name = QString(title).replace(others, QStringLiteral("_"));
    if (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    name.truncate(longestName);
    if (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return (name.isEmpty() ? QStringLiteral("event") : name) + QStringLiteral(".ics");
}

QString EventShare::writeIcs(const ArcheryEvent &event, const Details &details, const Clock &clock)
{
    // The old folder goes first and its path is cleared, so if writing throws, no stale folder is
    // remembered.
    removeCalendarFile();
    const QString path = writeIcsFile(event, details, clock);
    handedOutFolder() = QFileInfo(path).path();
    return path;
}

void EventShare::removeCalendarFile()
{
    WorkFolder::remove(std::exchange(handedOutFolder(), QString()));
}

std::optional<QString> EventShare::addToCalendar(UrlOpener &opener, const ArcheryEvent &event, const Details &details,
                                                 const Clock &clock)
{
    const QString path = writeIcs(event, details, clock);
    if (opener.open(QUrl::fromLocalFile(path)))
        return std::nullopt;
    return QStringLiteral("No calendar app registered for .ics files -- the file is at ") + path;
}

QUrl EventShare::googleCalendarUrl(const ArcheryEvent &event, const Details &details)
{
    const auto encode = [](const QString &value) {
        // Blanks are kept out of the percent encoding and then made "+"; a real plus is already
        // "%2B" by then, so "A + B" gives "A+%2B+B".
        return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArray(" "))).replace(QLatin1Char(' '), QLatin1Char('+'));
    };
    QStringList query = {
        QStringLiteral("action=TEMPLATE"),
        QStringLiteral("text=") + encode(event.title),
        QStringLiteral("dates=") + icsDate(event.startDate.date()) + QStringLiteral("%2F") + icsDate(dayAfterEnd(event)),
    };
    const QString where = place(event, details);
    if (!where.isEmpty())
        query.append(QStringLiteral("location=") + encode(where));
    query.append(QStringLiteral("details=") + encode(description(event, details)));
    QString base = EventEnvironment::current().sites.base(QStringLiteral("calendar")).toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/calendar/render?") + query.join(QLatin1Char('&')), QUrl::TolerantMode);
}

bool EventShare::openGoogleCalendar(UrlOpener &opener, const ArcheryEvent &event, const Details &details)
{
    try {
        return opener.open(googleCalendarUrl(event, details));
    } catch (const std::exception &) {
        return false;
    }
}

QUrl EventShare::emailInviteUrl(const ArcheryEvent &event, const Details &details)
{
    return newEmailUrl(QStringLiteral("Invite: ") + event.title, inviteText(event, details));
}

bool EventShare::inviteByEmail(UrlOpener &opener, const ArcheryEvent &event, const Details &details)
{
    try {
        return opener.open(emailInviteUrl(event, details));
    } catch (const std::exception &) {
        return false;
    }
}

void EventShare::invite(ShareSheet &sheet, QWidget *parent, const ArcheryEvent &event, const Details &details,
                        const Clock &clock)
{
    // Uses writeIcsFile and not writeIcs, so the file the calendar app may still be reading is
    // left alone.
    const QString path = writeIcsFile(event, details, clock);
    // The share sheet takes the bytes: the file is done with once they are read.
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    SharedFile shared;
    shared.bytes = opened ? file.readAll() : QByteArray();
    // Closed before its folder is removed, as some systems refuse to delete an open file. A failed
    // open is reported only after the removal, so that the error path cleans up too.
    file.close();
    WorkFolder::remove(QFileInfo(path).path());
    if (!opened)
        throw std::runtime_error("The calendar file could not be read back");
    shared.fileName = QFileInfo(path).fileName();
    shared.mimeType = QStringLiteral("text/calendar");
    shared.subject = QStringLiteral("Invite: ") + event.title;
    sheet.shareFile(parent, shared);
    sheet.shareText(parent, inviteText(event, details), shared.subject);
}
