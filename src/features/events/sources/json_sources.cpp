/*
 * Turns the JSON of two kinds of web API into events. The World Archery source reads numbered
 * pages one after another and adds them to a shared state until readPage says there is no more or
 * the page limit is reached. The events-calendar source makes one request per site and parses a
 * single answer. In both, an entry that is not an object or has no readable start is skipped,
 * while JSON of the wrong shape throws, so a changed API shows up as an error and not as an empty
 * calendar.
 */
#include "features/events/sources/json_sources.h"

#include "features/events/sources/source_support.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

using namespace event_sources;

namespace {

// `what` names the sender in the error text. The exception must be caught by whoever runs the
// parser; WorldArcherySource::fetch does so itself.
QJsonDocument decodeJson(const QString &text, const QString &what)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(QStringLiteral("%1 sent JSON that does not parse").arg(what).toStdString());
    return document;
}

// Gives cleaned text, or an empty string when the value yields no text, so callers need only test
// for empty.
QString textOf(const QJsonObject &object, const char *key)
{
    return cleanEventText(jsonText(object.value(QLatin1String(key))).value_or(QString()));
}

} // namespace

// Two shapes are accepted: an object with the list under "items", or the bare list. A missing,
// null or empty list means the pages are at an end, not an error. Events are added to the list
// from earlier pages, which is left as it is.
bool WorldArcherySource::readPage(const QJsonDocument &document, const QDateTime &fetchStart, QList<ArcheryEvent> &events)
{
    const LocalTimeMemo localTimes;
    QJsonValue listValue;
    if (document.isObject())
        listValue = document.object().value(QStringLiteral("items"));
    else
        listValue = document.array();
    if (listValue.isUndefined() || listValue.isNull())
        return false;
    if (!listValue.isArray())
        throw std::runtime_error("World Archery sent a page that is not a list");
    const QJsonArray list = listValue.toArray();
    if (list.isEmpty())
        return false;
    // The lower bound is midnight of the day before the fetch: on 10 May an event ending 8 May is
    // skipped and one ending 9 May is kept.
    const QDateTime yesterday = localMidnight(fetchStart.date().addDays(-1));
    QDateTime earliest = fetchStart;
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            continue;
        const QJsonObject item = entry.toObject();
        const std::optional<QDateTime> start = readIsoTime(item.value(QStringLiteral("DFrom")));
        if (!start)
            continue;
        // Comes before the checks below, so that cancelled and finished events also count when
        // deciding whether the pages have reached the past.
        earliest = std::min(earliest, *start);
        if (item.value(QStringLiteral("IsCancelled")).toBool(false))
            continue;
        const std::optional<QDateTime> end = readIsoTime(item.value(QStringLiteral("DTo")));
        // An event without an end is judged by its start; one that began long ago but still runs
        // stays in.
        if ((end ? *end : *start) < yesterday)
            continue;
        const QJsonValue addressValue = item.value(QStringLiteral("Address"));
        const QJsonObject address = addressValue.isObject() ? addressValue.toObject() : QJsonObject();
        QString place = textOf(item, "Place");
        // The address is used only when "Place" is absent or null. An empty "Place" is taken as
        // given and leaves the location to the state alone. "Level" and "SubLevel" below work the
        // same way.
        if (!item.contains(QStringLiteral("Place")) || item.value(QStringLiteral("Place")).isNull())
            place = textOf(address, "Place");
        const QString state = textOf(address, "State");
        QString level = textOf(item, "Level");
        if (!item.contains(QStringLiteral("Level")) || item.value(QStringLiteral("Level")).isNull())
            level = textOf(item, "SubLevel");
        QStringList where;
        if (!place.isEmpty())
            where.append(place);
        if (!state.isEmpty())
            where.append(state);
        ArcheryEvent event;
        event.source = QStringLiteral("worldarchery");
        event.series = level.isEmpty() ? QStringLiteral("World Archery") : QStringLiteral("World Archery · ") + level;
        event.title = textOf(item, "Name");
        event.startDate = *start;
        event.endDate = end;
        event.location = where.join(QStringLiteral(", "));
        events.append(event);
    }
    // One start before yesterday is enough to stop: this page is still used, but no later one is
    // asked for.
    if (earliest < yesterday)
        return false;
    // A page holds 50 entries, as the request's RBP=50 asks, so a shorter one is the last. The
    // count includes skipped entries; counting only the events added would end the reading too
    // early.
    return list.size() >= 50;
}

// The pages are read in sequence because each answer decides whether another is needed. `started`
// stays the same for all of them, so the day limit does not shift if midnight passes in between.
void WorldArcherySource::fetch(Done done) const
{
    struct State
    {
        QList<ArcheryEvent> events;
        QDateTime started;
        int page = 0;
        Done done;
        std::function<void()> next;
    };
    auto state = std::make_shared<State>();
    state->started = EventEnvironment::current().now();
    state->done = std::move(done);
    // Holds the state weakly, since the state owns this function; the download callback's strong
    // pointer keeps it alive between pages.
    state->next = [weak = std::weak_ptr<State>(state)] {
        auto state = weak.lock();
        const QUrl url = EventEnvironment::current().sites.url(
            QStringLiteral("worldarchery"),
            QStringLiteral("/?v=3&content=COMPETITIONS&RBP=50&Country=USA&Page=%1").arg(state->page));
        EventSource::get(url, [state](FetchedText fetched) {
            if (!fetched.text) {
                state->next = nullptr;
                // An error on any page drops the events of the earlier ones, so the caller gets
                // either the full result or an error, never a part that looks complete.
                return state->done({{}, fetched.error});
            }
            bool more = false;
            try {
                more = readPage(decodeJson(*fetched.text, QStringLiteral("World Archery")), state->started, state->events);
            } catch (const std::exception &error) {
                state->next = nullptr;
                return state->done({{}, QString::fromUtf8(error.what())});
            }
            // Pages count from 0, so the last one read is page 11, even if it was full.
            if (more && ++state->page < 12)
                return state->next();
            state->next = nullptr;
            state->done({state->events, std::nullopt});
        });
    };
    state->next();
}

TribeEventsSource TribeEventsSource::wisconsin()
{
    return TribeEventsSource(QStringLiteral("wiarchery"), QStringLiteral("Wisconsin Archery"), QStringLiteral("WI 3D shoots"),
                             EventSites::wisconsinHost());
}

// An answer without an "events" list gives no events, but "events" of another type throws. Source
// id and series come from this object, which lets one parser serve every site.
QList<ArcheryEvent> TribeEventsSource::parse(const QByteArray &json) const
{
    const QJsonDocument document = decodeJson(QString::fromUtf8(json), _name);
    QList<ArcheryEvent> events;
    if (!document.isObject())
        return events;
    const QJsonValue listValue = document.object().value(QStringLiteral("events"));
    if (listValue.isUndefined() || listValue.isNull())
        return events;
    if (!listValue.isArray())
        throw std::runtime_error(QStringLiteral("%1 sent events that are not a list").arg(_name).toStdString());
    for (const QJsonValue &entry : listValue.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject item = entry.toObject();
        const std::optional<QDateTime> start = readIsoTime(item.value(QStringLiteral("start_date")));
        if (!start)
            continue;
        const QString rawTitle = jsonText(item.value(QStringLiteral("title"))).value_or(QString());
        // Titles arrive as HTML, so they are parsed to turn entities such as "&amp;" into
        // characters and to drop tags.
        const HtmlDocument titleDocument = HtmlDocument::parse(rawTitle);
        ArcheryEvent event;
        event.source = _id;
        event.series = _series;
        event.title = cleanEventText(titleDocument.body().text());
        event.startDate = *start;
        event.endDate = readIsoTime(item.value(QStringLiteral("end_date")));
        const QJsonValue venueValue = item.value(QStringLiteral("venue"));
        const QJsonObject venue = venueValue.isObject() ? venueValue.toObject() : QJsonObject();
        QStringList where;
        // Either part may be missing: city and state give "Madison, WI", a state alone gives "WI".
        for (const char *key : {"city", "state"}) {
            const QString part = jsonText(venue.value(QLatin1String(key))).value_or(QString());
            if (!part.isEmpty())
                where.append(part);
        }
        event.location = where.join(QStringLiteral(", "));
        event.url = jsonText(item.value(QStringLiteral("url"))).value_or(QString());
        events.append(event);
    }
    return events;
}

void TribeEventsSource::fetch(Done done) const
{
    const EventEnvironment &environment = EventEnvironment::current();
    // Trailing slashes are removed because the path added below begins with one.
    QString base = environment.sites.tribeBase(_host).toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The start date in the query leaves past events to the server; one request asks for up to 50
    // events.
    const QUrl url(base + QStringLiteral("/wp-json/tribe/events/v1/events?start_date=")
                   + environment.today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("&per_page=50"));
    // The parser works on a copy, so it does not need this source to exist any longer once fetch
    // has returned.
    const TribeEventsSource self = *this;
    fetchAndRead(url, [self](const QString &text) { return self.parse(text.toUtf8()); }, std::move(done));
}
