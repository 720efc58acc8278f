#pragma once

#include "data/catalog/catalog_entries.h"
#include "data/models/archery_event.h"
#include "data/models/event_mark.h"
#include "data/repository.h"
#include "data/source_failures.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <functional>
#include <optional>

// What the event store asks of the events subsystem, as interfaces it is given.

// Runs every event source at once and reports all outcomes together, in run order.
class EventFeed
{
public:
    struct Outcome
    {
        QString sourceId;
        QString sourceName;
        QList<ArcheryEvent> events;
        std::optional<QString> error;
    };
    virtual ~EventFeed() = default;
    virtual void fetchAll(const QList<DiscoveredEventSource> &discovered, std::function<void(QList<Outcome>)> done) = 0;
};

// Reads an event's page for its details; never fails (empty details instead).
class EventDetailsFetcher
{
public:
    virtual ~EventDetailsFetcher() = default;
    virtual void fetch(const ArcheryEvent &event, std::function<void(EventDetails)> done) = 0;
};

using LatLon = std::pair<double, double>;

// Turns a place text into coordinates. `lasting` says whether the answer came from the
// service (a position, or "not found"); other answers (a failed request) hold for this
// run only.
class PlaceLookup
{
public:
    virtual ~PlaceLookup() = default;
    virtual void resolve(const QString &place, std::function<void(std::optional<LatLon> position, bool lasting)> done) = 0;
    virtual double miles(const LatLon &from, const LatLon &to) const = 0;
};

// Receives the events and the marks after every load, mark and unmark.
class EventReminderSink
{
public:
    virtual ~EventReminderSink() = default;
    virtual void sync(const QList<ArcheryEvent> &events, const QMap<QString, EventMark> &marks) = 0;
};

// What the event store is given; any of them may be missing (then it does without).
struct EventCollaborators
{
    EventFeed *feed = nullptr;
    EventDetailsFetcher *details = nullptr;
    PlaceLookup *places = nullptr;
    EventReminderSink *reminders = nullptr;
    std::function<QList<DiscoveredEventSource>()> discoveredSources;
};

// The calendar of outside events (`events`), the archer's marks on them (`event_marks`,
// mirrored) and the place cache (`geocache`).
class EventRepository : public Repository
{
    Q_OBJECT
public:
    using Collaborators = EventCollaborators;

    static constexpr const char *refreshErrorText =
        "Something went wrong refreshing tournament schedules. Try again in a bit.";

    explicit EventRepository(AppDatabase &db, Collaborators collaborators = {}, const Clock &clock = Clock::system(),
                             QObject *parent = nullptr);

    void setCollaborators(Collaborators collaborators) { _collaborators = std::move(collaborators); }

    void load() override;
    // Fetches every source and replaces the rows of each that answered. A second call
    // while one runs returns at once. `done` runs when this call has finished.
    void refresh(std::function<void()> done = {});

    // The store's clock: what the Home section and the event sheet count days from.
    QDateTime now() const { return clock().now(); }
    const QList<ArcheryEvent> &events() const { return _events; }
    const QMap<QString, EventMark> &marks() const { return _marks; }
    bool refreshing() const { return _refreshing; }
    const SourceFailures &sourceErrors() const { return _sourceErrors; }
    std::optional<QString> error() const { return _error; }
    std::optional<QDateTime> lastRefresh() const { return _lastRefresh; }

    // The first n events, in stored order, whose last day has not passed on `from`'s day.
    QList<ArcheryEvent> upcoming(int n, const std::optional<QDateTime> &from = std::nullopt) const;
    QList<ArcheryEvent> onDay(const QDate &day) const;
    bool markedOnDay(const QDate &day) const;

    bool isMarked(const ArcheryEvent &event) const { return _marks.contains(event.key()); }
    std::optional<EventMark> markFor(const ArcheryEvent &event) const;
    void mark(const ArcheryEvent &event, int reminderDays = 7);
    void unmark(const ArcheryEvent &event);
    // Marked events that have not ended before today.
    QList<ArcheryEvent> marked() const;
    // Marked events whose reminder window (reminderDays calendar days before the start) has opened.
    QList<ArcheryEvent> reminders() const;

    // The details, kept with the mark once read; empty details while a read for the
    // event runs.
    void fetchDetails(const ArcheryEvent &event, std::function<void(EventDetails)> done = {});
    bool detailsLoading(const ArcheryEvent &event) const { return _detailsLoading.contains(event.key()); }

    void resolvePlace(const QString &place, std::function<void(std::optional<LatLon>)> done);
    std::optional<LatLon> coordsFor(const QString &place) const;
    // Whether the last lookup of the place got no answer (no network, a time-out, a
    // failed request), as opposed to the service's own "not found".
    bool placeUnanswered(const QString &place) const { return _unansweredPlaces.contains(place.trimmed()); }
    // Drops what is held for a place without coordinates, so that the next
    // resolvePlace asks the service again.
    void forgetUnfoundPlace(const QString &place);
    std::optional<double> milesFrom(const ArcheryEvent &event, const LatLon &home) const;
    bool inRange(const ArcheryEvent &event, const std::optional<LatLon> &home, int radiusMiles) const;
    bool geocoding() const { return _geocoding; }

private:
    QDate today() const { return clock().now().date(); }
    void applyOutcomes(const QList<EventFeed::Outcome> &outcomes, const QDateTime &refreshTime);
    void storePlace(const QString &place, const std::optional<LatLon> &position, bool lasting);
    void geocodeMissing();
    void geocodeBatch(std::shared_ptr<QStringList> places, qsizetype from);
    void handToReminders();

    Collaborators _collaborators;
    QList<ArcheryEvent> _events;
    QMap<QString, EventMark> _marks;
    bool _refreshing = false;
    SourceFailures _sourceErrors;
    std::optional<QString> _error;
    std::optional<QDateTime> _lastRefresh;
    QHash<QString, std::optional<LatLon>> _placeCache;
    // Places whose last lookup got no answer; held for this run only.
    QSet<QString> _unansweredPlaces;
    QHash<QString, QList<std::function<void(std::optional<LatLon>)>>> _pendingPlaces;
    QSet<QString> _detailsLoading;
    bool _geocoding = false;
};
