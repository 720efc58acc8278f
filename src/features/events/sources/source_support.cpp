/*
 * Holds the steps that carry a source from an address to finished events: the download, the
 * background read, and the conversion of links, JSON values and dates on the way. fetchAndRead
 * drives the path and ends in one call of `done`, with either events or an error text, while the
 * other functions are small helpers that keep no state of their own.
 */
#include "features/events/sources/source_support.h"

#include "features/events/background_read.h"
#include "support/future_result.h"

#include <QJsonDocument>

namespace event_sources {

QString originOf(const QUrl &url)
{
    QString origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

QString resolveLink(const QUrl &page, const QString &link, const QString &emptyGives)
{
    if (link.isEmpty())
        return emptyGives;
    // A link that already has its scheme is returned as written and does not pass through QUrl.
    if (link.startsWith(QLatin1String("http")))
        return link;
    return page.resolved(QUrl(link)).toString();
}

std::optional<QString> jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because QString::number on a double keeps six digits:
        // 1234567 would become "1.23457e+06".
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> readIsoTime(const QJsonValue &value)
{
    std::optional<QString> text = jsonText(value);
    if (!text)
        return std::nullopt;
    QString iso = text->trimmed();
    // Ten characters is the length of a bare date such as "2027-03-05", which becomes the start of
    // that day in local time.
    if (iso.size() == 10) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        return localMidnight(day);
    }
    // Index 10 is the character right after the date, so "2027-03-05 09:00" is read as
    // "2027-03-05T09:00".
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // A text without a zone parses as local time and is kept; one with a zone or offset is
    // converted, so its clock time may change.
    return time.timeSpec() == Qt::LocalTime ? time : time.toLocalTime();
}

ArcheryEvent makeEvent(const QString &source, const QString &series, const QString &title, const DateRange &range,
                       const QString &location, const QString &url, const QString &kind)
{
    ArcheryEvent event;
    event.source = source;
    event.series = series;
    event.title = title;
    event.startDate = localMidnight(range.start);
    // A range without an end leaves endDate unset.
    if (range.end)
        event.endDate = localMidnight(*range.end);
    event.location = location;
    event.url = url;
    event.kind = kind;
    return event;
}

void fetchAndRead(const QUrl &url, std::function<QList<ArcheryEvent>(const QString &)> read, EventSource::Done done)
{
    EventSource::get(url, [read = std::move(read), done = std::move(done)](FetchedText fetched) {
        if (!fetched.text)
            return done({{}, fetched.error});
        readInBackground(
            [read, text = std::move(*fetched.text)] {
                // Has to live until `read` returns, since the localMidnight calls made there go
                // through LocalTimeMemo.
                const LocalTimeMemo localTimes;
                return read(text);
            },
            [done](QFuture<QList<ArcheryEvent>> finished) {
                FetchOutcome outcome;
                try {
                    // An exception thrown by `read` comes out here, leaving the events empty and
                    // its text as the error.
                    outcome.events = takeResult(std::move(finished));
                } catch (const std::exception &error) {
                    outcome.error = QString::fromUtf8(error.what());
                }
                done(std::move(outcome));
            });
    });
}

} // namespace event_sources
