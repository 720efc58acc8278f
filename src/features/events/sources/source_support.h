#pragma once
// Small steps the event sources share.

#include "features/events/event_source.h"
#include "features/events/event_text.h"
#include "features/events/html/html_document.h"
#include "support/local_time_memo.h"

#include <QJsonValue>

#include <memory>

namespace event_sources {

// The start of a day in local time (worked out once per read: see LocalTimeMemo).
inline QDateTime localMidnight(const QDate &day)
{
    return LocalTimeMemo::midnight(day);
}

// Scheme, host and port of an address, without a trailing slash.
QString originOf(const QUrl &url);
// `link` resolved against the listing page; an empty link gives `emptyGives`.
QString resolveLink(const QUrl &page, const QString &link, const QString &emptyGives);

// A JSON member as text: text as it is, numbers and booleans in their text form,
// nothing for null, missing, arrays and objects.
std::optional<QString> jsonText(const QJsonValue &value);
// An ISO-8601 date ("2027-03-05") or date-time ("2027-03-05T09:00", "2027-03-05 09:00",
// with or without a zone) as a local date-time; nothing when unreadable.
std::optional<QDateTime> readIsoTime(const QJsonValue &value);

ArcheryEvent makeEvent(const QString &source, const QString &series, const QString &title, const DateRange &range,
                       const QString &location, const QString &url, const QString &kind = QStringLiteral("tournament"));

// Downloads `url` and hands its text to `read`, which runs on a worker thread (it must
// not touch the event environment); a download failure, or an exception thrown by
// `read`, ends the fetch with its text. `done` is called on the calling thread.
void fetchAndRead(const QUrl &url, std::function<QList<ArcheryEvent>(const QString &)> read, EventSource::Done done);

// The Part's "\s"-aware pattern, compiled once per call site.
#define EVENT_PATTERN(name, text, ignoreCase) static const QRegularExpression name = eventPattern(QStringLiteral(text), ignoreCase)

} // namespace event_sources
