/*
 * Holds the outside events, the archer's marks and the known place positions in memory, backed by
 * their tables. A refresh asks the feed for the sources, replaces the rows of those that answered,
 * and then loads again, which also starts lookups for unknown places and hands events and marks to
 * the reminders. Marking and unmarking write the table first, then the map in memory, then notify
 * and update the reminders. Answers from the collaborators may come after the store is gone, so
 * their callbacks hold a guarded pointer and do nothing once it is null.
 */
#include "data/event_repository.h"

#include "support/error_log.h"
#include "support/local_time_memo.h"

#include <QPointer>

namespace {

const char *const lastRefreshKey = "events_last_refresh";

QString isoLocal(const QDateTime &time)
{
    // Written without an offset, so the load's ISO parse takes it as local time again.
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The stored row of `mark`, stamped `stamp` (later than the version it replaces).
SqlRow markRow(const EventMark &mark, const Clock &clock, qint64 stamp)
{
    SqlRow row = mark.toRow(clock);
    row.insert(QStringLiteral("updated_at"), stamp);
    return row;
}

} // namespace

EventRepository::EventRepository(AppDatabase &db, Collaborators collaborators, const Clock &clock, QObject *parent)
    : Repository(db, clock, parent)
    , _collaborators(std::move(collaborators))
{
    watch({QStringLiteral("events"), QStringLiteral("event_marks")});
}

void EventRepository::load()
{
    {
        // Thousands of events on a few hundred days: each local time is worked out once.
        const LocalTimeMemo localTimes;
        _events = readRows<ArcheryEvent>(QStringLiteral("events"), QStringLiteral("SELECT * FROM events ORDER BY start_date ASC, id ASC"),
                                         {}, &ArcheryEvent::fromRow);
    }
    // Marks are tied to events by key and not by row id, because a refresh deletes event rows and
    // inserts them anew with other ids.
    QMap<QString, EventMark> marks;
    for (const EventMark &mark : readRows<EventMark>(QStringLiteral("event_marks"),
                                                     QStringLiteral("SELECT * FROM event_marks WHERE deleted_at IS NULL"), {},
                                                     &EventMark::fromRow))
        marks.insert(mark.key, mark);
    _marks = std::move(marks);
    // A row without coordinates is a stored "not found". It enters the cache as an empty position,
    // which keeps geocodeMissing from asking for that place again. This has to come before that
    // call.
    for (const SqlRow &row : _raw().rawQuery(QStringLiteral("SELECT place, lat, lon FROM geocache"))) {
        const QVariant lat = row.value(QStringLiteral("lat"));
        const QVariant lon = row.value(QStringLiteral("lon"));
        std::optional<LatLon> position;
        if (!lat.isNull() && !lon.isNull())
            position = LatLon{lat.toDouble(), lon.toDouble()};
        _placeCache.insert(row.value(QStringLiteral("place")).toString(), position);
    }
    geocodeMissing();
    // Cleared first, so that a missing or unreadable setting leaves no time rather than an old
    // one.
    _lastRefresh.reset();
    if (const std::optional<QString> stored = database().getSetting(QLatin1String(lastRefreshKey))) {
        const QDateTime parsed = QDateTime::fromString(*stored, Qt::ISODateWithMs);
        if (parsed.isValid())
            _lastRefresh = parsed;
    }
    notify();
    handToReminders();
}

void EventRepository::handToReminders()
{
    if (_collaborators.reminders)
        _collaborators.reminders->sync(_events, _marks);
}

void EventRepository::refresh(std::function<void()> done)
{
    if (_refreshing) {
        if (done)
            done();
        return;
    }
    // Set before notifying, so listeners see the running state with the previous errors already
    // gone.
    _refreshing = true;
    _sourceErrors.clear();
    _error.reset();
    notify();
    const QDateTime refreshTime = clock().now();
    QPointer<EventRepository> self(this);
    const auto finish = [self, refreshTime, done](const QList<EventFeed::Outcome> &outcomes) {
        if (!self)
            return;
        try {
            // The order matters: the rows are replaced and the time is stored before the load,
            // which reads both back into memory.
            self->applyOutcomes(outcomes, refreshTime);
            self->database().setSetting(QLatin1String(lastRefreshKey), isoLocal(refreshTime));
            self->load();
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Tournament schedule refresh"), error);
            self->_error = QString::fromLatin1(refreshErrorText);
        }
        // Placed after the try block so that a failed refresh also ends; otherwise the flag would
        // block later calls.
        self->_refreshing = false;
        self->notify();
        if (done)
            done();
    };
    // Without a feed the same ending runs with no outcomes, so the flag is cleared and `done` is
    // still called.
    if (!_collaborators.feed) {
        finish({});
        return;
    }
    // The function may be unset, and calling an empty std::function throws.
    const QList<DiscoveredEventSource> discovered =
        _collaborators.discoveredSources ? _collaborators.discoveredSources() : QList<DiscoveredEventSource>();
    _collaborators.feed->fetchAll(discovered, finish);
}

void EventRepository::applyOutcomes(const QList<EventFeed::Outcome> &outcomes, const QDateTime &refreshTime)
{
    const LocalTimeMemo localTimes;
    const QDate day = today();
    for (const EventFeed::Outcome &outcome : outcomes) {
        // A source that failed keeps its stored events, and its message is held under its name.
        if (outcome.error) {
            _sourceErrors.insert(outcome.sourceName, *outcome.error);
            continue;
        }
        // One transaction per source, so the removal of its old rows and the insertion of the new
        // ones go together.
        transact([&] {
            // An event the archer marked stays until it has ended, even when its page
            // no longer lists it: its mark and reminders still need it.
            QVariantList keep;
            if (!_marks.isEmpty()) {
                for (const SqlRow &row : _raw().rawQuery(QStringLiteral("SELECT * FROM events WHERE source = ?"), {outcome.sourceId})) {
                    // A row that cannot be read as an event is not kept, and goes with the
                    // source's other old rows.
                    try {
                        const ArcheryEvent event = ArcheryEvent::fromRow(row);
                        if (_marks.contains(event.key()) && event.lastDay() >= day)
                            keep.append(*event.id);
                    } catch (const std::exception &) {
                    }
                }
            }
            if (keep.isEmpty()) {
                _raw().remove(QStringLiteral("events"), QStringLiteral("source = ?"), {outcome.sourceId});
            } else {
                // One placeholder per kept id, so three ids give "?,?,?". The values are bound
                // after the source id, in the order the statement names them.
                QStringList placeholders(keep.size(), QStringLiteral("?"));
                _raw().remove(QStringLiteral("events"), QStringLiteral("source = ? AND id NOT IN (%1)").arg(placeholders.join(QLatin1Char(','))),
                              QVariantList{outcome.sourceId} + keep);
            }
            // Copied so it can be altered: the id is dropped for the table to assign, and the
            // source is set to the one the next refresh will delete by. Replace lets the fetched
            // row win over a row it conflicts with.
            for (ArcheryEvent event : outcome.events) {
                event.id.reset();
                event.source = outcome.sourceId;
                _raw().insert(QStringLiteral("events"), event.toRow(refreshTime), ConflictAlgorithm::Replace);
            }
        });
    }
}

QList<ArcheryEvent> EventRepository::upcoming(int n, const std::optional<QDateTime> &from) const
{
    const QDateTime dayStart((from ? *from : clock().now()).date(), QTime(0, 0));
    QList<ArcheryEvent> out;
    for (const ArcheryEvent &event : _events) {
        // Tested before appending, so n of zero or less gives an empty list.
        if (out.size() >= n)
            break;
        if ((event.endDate ? *event.endDate : event.startDate) > dayStart)
            out.append(event);
    }
    return out;
}

QList<ArcheryEvent> EventRepository::onDay(const QDate &day) const
{
    QList<ArcheryEvent> out;
    for (const ArcheryEvent &event : _events) {
        // Both ends count: an event that starts on the 3rd and has its last day on the 5th is
        // found on the 3rd, 4th and 5th.
        if (day >= event.startDate.date() && day <= event.lastDay())
            out.append(event);
    }
    return out;
}

bool EventRepository::markedOnDay(const QDate &day) const
{
    const QList<ArcheryEvent> events = onDay(day);
    return std::any_of(events.begin(), events.end(), [this](const ArcheryEvent &event) { return isMarked(event); });
}

std::optional<EventMark> EventRepository::markFor(const ArcheryEvent &event) const
{
    const auto it = _marks.constFind(event.key());
    return it == _marks.constEnd() ? std::nullopt : std::optional<EventMark>(*it);
}

void EventRepository::mark(const ArcheryEvent &event, int reminderDays)
{
    // Marking an event again changes its reminder days but keeps the details already read and the
    // time it was first marked.
    const std::optional<EventMark> existing = markFor(event);
    EventMark mark;
    mark.key = event.key();
    mark.reminderDays = reminderDays;
    mark.details = existing ? existing->details : std::nullopt;
    mark.markedAt = existing ? existing->markedAt : clock().now();
    // The stored stamp is looked up by key alone, so the soft-deleted row of an earlier unmark
    // counts too and the new version is stamped later than it.
    transact([&] {
        _raw().insert(QStringLiteral("event_marks"),
                      markRow(mark, clock(), stampAfter(storedStamp(QStringLiteral("event_marks"), QStringLiteral("key = ?"), {mark.key}))),
                      ConflictAlgorithm::Replace);
    });
    // Follows the transaction, so a failed write leaves memory as it was. It must precede
    // fetchDetails, whose answer is stored with the mark found in this map.
    _marks.insert(mark.key, mark);
    notify();
    handToReminders();
    if (!existing || !existing->details)
        fetchDetails(event);
}

void EventRepository::unmark(const ArcheryEvent &event)
{
    const QString key = event.key();
    // The row stays with a deletion stamp, which the load filters out, and both columns take the
    // same value.
    transact([&] {
        const qint64 now = stampAfter(storedStamp(QStringLiteral("event_marks"), QStringLiteral("key = ?"), {key}));
        _raw().update(QStringLiteral("event_marks"), {{QStringLiteral("deleted_at"), now}, {QStringLiteral("updated_at"), now}},
                      QStringLiteral("key = ?"), {key});
    });
    _marks.remove(key);
    notify();
    handToReminders();
}

QList<ArcheryEvent> EventRepository::marked() const
{
    if (_marks.isEmpty())
        return {};
    const QDate day = today();
    QList<ArcheryEvent> out;
    for (const ArcheryEvent &event : _events) {
        if (event.lastDay() >= day && isMarked(event))
            out.append(event);
    }
    return out;
}

QList<ArcheryEvent> EventRepository::reminders() const
{
    const QDate day = today();
    QList<ArcheryEvent> out;
    // A start on 20 May with 7 reminder days opens the window on 13 May. marked() returns events
    // that have a mark, so the lookup here finds one.
    for (const ArcheryEvent &event : marked()) {
        if (event.startDate.date().addDays(-_marks.value(event.key()).reminderDays) <= day)
            out.append(event);
    }
    return out;
}

void EventRepository::fetchDetails(const ArcheryEvent &event, std::function<void(EventDetails)> done)
{
    const QString key = event.key();
    // Details already held with the mark are returned at once, with no new read.
    if (const std::optional<EventMark> mark = markFor(event); mark && mark->details) {
        if (done)
            done(*mark->details);
        return;
    }
    // A second request during a read does not wait for it: its caller gets empty details
    // immediately, as when there is no fetcher.
    if (_detailsLoading.contains(key) || !_collaborators.details) {
        if (done)
            done(EventDetails{});
        return;
    }
    _detailsLoading.insert(key);
    notify();
    QPointer<EventRepository> self(this);
    _collaborators.details->fetch(event, [self, key, done](EventDetails details) {
        if (!self)
            return;
        self->_detailsLoading.remove(key);
        // Looked up again because the mark may have been removed or given other reminder days
        // while the page was read. Without a mark the details are not stored and go just to the
        // caller.
        const auto it = self->_marks.constFind(key);
        if (it != self->_marks.constEnd()) {
            EventMark mark = *it;
            mark.details = details;
            mark.updatedAt.reset();
            self->transact([&] {
                self->_raw().insert(QStringLiteral("event_marks"),
                                    markRow(mark, self->clock(),
                                            self->stampAfter(self->storedStamp(QStringLiteral("event_marks"),
                                                                               QStringLiteral("key = ?"), {mark.key}))),
                                    ConflictAlgorithm::Replace);
            });
            self->_marks.insert(key, mark);
        }
        self->notify();
        if (done)
            done(details);
    });
}

void EventRepository::storePlace(const QString &place, const std::optional<LatLon> &position, bool lasting)
{
    // Cached even without a lasting answer, so a failed request is not repeated at once. Such an
    // answer is not written to the table, so a later run asks again.
    _placeCache.insert(place, position);
    if (!lasting) {
        _unansweredPlaces.insert(place);
        return;
    }
    _unansweredPlaces.remove(place);
    SqlRow row;
    // Null coordinates record the service's "not found", which the load turns back into an empty
    // position.
    row.insert(QStringLiteral("place"), place);
    row.insert(QStringLiteral("lat"), position ? QVariant(position->first) : QVariant());
    row.insert(QStringLiteral("lon"), position ? QVariant(position->second) : QVariant());
    row.insert(QStringLiteral("resolved_at"), nowMs());
    transact([&] { _raw().insert(QStringLiteral("geocache"), row, ConflictAlgorithm::Replace); });
}

void EventRepository::resolvePlace(const QString &text, std::function<void(std::optional<LatLon>)> done)
{
    const QString place = text.trimmed();
    if (place.isEmpty() || !_collaborators.places)
        return done(std::nullopt);
    // A cached "not found" also answers here without a lookup, until forgetUnfoundPlace drops it.
    if (const auto it = _placeCache.constFind(place); it != _placeCache.constEnd())
        return done(*it);
    // Has to be asked before the next line, which creates the entry. Three callers for one place
    // during a lookup thus share a single request, and each gets the answer.
    const bool running = _pendingPlaces.contains(place);
    _pendingPlaces[place].append(std::move(done));
    if (running)
        return;
    QPointer<EventRepository> self(this);
    _collaborators.places->resolve(place, [self, place](std::optional<LatLon> position, bool lasting) {
        if (!self)
            return;
        // Taken out before storing and calling back, so a failed write does not leave the place
        // pending, and a callback that resolves a place cannot alter the list being walked.
        const auto waiting = self->_pendingPlaces.take(place);
        // A lookup whose answer cannot be stored ends with no coordinates for its callers.
        std::optional<LatLon> answer = position;
        try {
            self->storePlace(place, position, lasting);
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Place lookup"), error);
            answer.reset();
        }
        self->notify();
        for (const auto &callback : waiting)
            callback(answer);
    });
}

void EventRepository::forgetUnfoundPlace(const QString &text)
{
    const QString place = text.trimmed();
    // A position that was found stays; just an empty one is dropped.
    if (const auto it = _placeCache.constFind(place); it != _placeCache.constEnd() && !*it)
        _placeCache.erase(it);
    _unansweredPlaces.remove(place);
}

std::optional<LatLon> EventRepository::coordsFor(const QString &place) const
{
    // A place not yet looked up and one not found both give no position here.
    return _placeCache.value(place.trimmed(), std::nullopt);
}

std::optional<double> EventRepository::milesFrom(const ArcheryEvent &event, const LatLon &home) const
{
    const std::optional<LatLon> position = coordsFor(event.location);
    if (!position || !_collaborators.places)
        return std::nullopt;
    return _collaborators.places->miles(home, *position);
}

bool EventRepository::inRange(const ArcheryEvent &event, const std::optional<LatLon> &home, int radiusMiles) const
{
    // Without a radius or a home there is nothing to measure, so the event passes.
    if (radiusMiles <= 0 || !home)
        return true;
    // Marked events always count; the distance is the cheaper test, so it goes first.
    const std::optional<double> distance = milesFrom(event, *home);
    // With a radius of 50, a distance of exactly 50 is in range. An event whose place has no known
    // position passes only if marked.
    return (distance && *distance <= radiusMiles) || isMarked(event);
}

void EventRepository::geocodeMissing()
{
    // A load can come while lookups from an earlier one still run; the flag keeps a second chain
    // from starting.
    if (_geocoding || !_collaborators.places)
        return;
    // Shared, because the list has to outlive this call until the last callback has used it.
    auto places = std::make_shared<QStringList>();
    for (const ArcheryEvent &event : _events) {
        const QString place = event.location.trimmed();
        if (!place.isEmpty() && !_placeCache.contains(place) && !places->contains(place))
            places->append(place);
    }
    if (places->isEmpty())
        return;
    // Set before the first batch, since a lookup that answers immediately could run the chain to
    // its end within the call.
    _geocoding = true;
    geocodeBatch(places, 0);
}

void EventRepository::geocodeBatch(std::shared_ptr<QStringList> places, qsizetype from)
{
    if (from >= places->size()) {
        _geocoding = false;
        return;
    }
    // Ten places go as batches of 4, 4 and 2, and the call with `from` at 10 then ends the chain.
    const qsizetype count = std::min<qsizetype>(4, places->size() - from);
    // Counts the answers still due in this batch. They may arrive in any order, and the last one
    // notifies and starts the next batch, so the chain relies on one callback per lookup.
    auto left = std::make_shared<qsizetype>(count);
    QPointer<EventRepository> self(this);
    for (qsizetype i = from; i < from + count; ++i) {
        const QString place = places->at(i);
        _collaborators.places->resolve(place, [self, place, places, from, count, left](std::optional<LatLon> position, bool lasting) {
            if (!self)
                return;
            self->storePlace(place, position, lasting);
            if (--*left > 0)
                return;
            self->notify();
            self->geocodeBatch(places, from + count);
        });
    }
}
