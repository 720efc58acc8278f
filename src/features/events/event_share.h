#pragma once

#include "data/models/archery_event.h"
#include "data/models/event_details.h"

#include <QString>
#include <QUrl>

#include <optional>

class Clock;
class ShareSheet;
class UrlOpener;
class QWidget;

// Takes one event elsewhere: an iCalendar file, a calendar link, an e-mail invitation
// and the share sheet with the file attached.
class EventShare
{
public:
    using Details = std::optional<EventDetails>;

    static QString buildIcs(const ArcheryEvent &event, const Details &details, const Clock &clock);
    // Writes the file for the calendar app under its readable name, in a folder of its
    // own in the program's work folder, and answers its path. The file stays for the
    // app to read until the next one is written or removeCalendarFile runs. Throws
    // std::runtime_error when it cannot be written.
    static QString writeIcs(const ArcheryEvent &event, const Details &details, const Clock &clock);
    // Removes the file writeIcs wrote last; run when the program quits.
    static void removeCalendarFile();
    // Writes the file and opens it; answers the message to show when nothing opened it.
    static std::optional<QString> addToCalendar(UrlOpener &opener, const ArcheryEvent &event, const Details &details,
                                                const Clock &clock);
    static QUrl googleCalendarUrl(const ArcheryEvent &event, const Details &details);
    static bool openGoogleCalendar(UrlOpener &opener, const ArcheryEvent &event, const Details &details);
    static QUrl emailInviteUrl(const ArcheryEvent &event, const Details &details);
    static bool inviteByEmail(UrlOpener &opener, const ArcheryEvent &event, const Details &details);
    // Shares the file and the invitation text; the file is removed once it is read.
    static void invite(ShareSheet &sheet, QWidget *parent, const ArcheryEvent &event, const Details &details,
                       const Clock &clock);

    static QString description(const ArcheryEvent &event, const Details &details, bool forIcs = false);
    static QString fileName(const QString &title);
    // Lines longer than 73 UTF-16 units or 75 octets continue on lines that start with
    // a blank; characters are never split.
    static QString fold(const QString &line);
    static QString escapeText(const QString &text);
    static quint32 uid(const QString &key);
};
