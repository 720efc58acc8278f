#pragma once

#include "data/event_repository.h"
#include "data/models/maintenance_reminder.h"
#include "features/home/calendar_month.h"
#include "features/home/home_place.h"

#include <QString>

#include <optional>

class ReminderRepository;

// What the Home events column shows, worked out from the event and reminder stores,
// the archer's place and radius, and the day picked in the calendar.
struct EventsColumnInput
{
    const EventRepository &events;
    const ReminderRepository &reminders;
    std::optional<LatLon> home;
    int radiusMiles = 0;
    QString location;
    bool resolving = false;
    std::optional<QDate> selectedDay;
    QDate today;
    // How the lookup of `location` stands (a missing home is looked up until told).
    PlaceState place = PlaceState::none;
};

// Which one of its forms the listing under the calendar takes.
enum class Listing { error, loading, note, finding, list };

struct MarkedEventItem
{
    ArcheryEvent event;
    bool reminderDue = false;
};

namespace home {

// Whether the event counts as near the archer (marked ones always do).
bool near(const EventsColumnInput &in, const ArcheryEvent &event);

// The events listed: with no day picked, the first 4 upcoming that are near; with a
// day, every near event of that day.
QList<ArcheryEvent> shownEvents(const EventsColumnInput &in);
Listing listing(const EventsColumnInput &in);
CalendarMonth calendar(const EventsColumnInput &in, const QDate &month);

// "All events, everywhere", the Finding form, the set-a-location hint, the could-not-
// find form once the lookup has ended without a place, or "Within …".
QString radiusLine(int radiusMiles, const std::optional<LatLon> &home, const QString &location,
                   PlaceState place = PlaceState::none);
// Whether the radius line offers to look the place up again.
bool offersPlaceRetry(int radiusMiles, const std::optional<LatLon> &home, const QString &location, PlaceState place);
// Whether the events are listed unfiltered although a radius is set: no home is
// known and none is being looked up.
bool unfiltered(const EventsColumnInput &in);
// The note over an unfiltered list.
QString unfilteredNote();
// The note while no events are held, before any refresh or after one.
QString noEventsNote(const std::optional<QDateTime> &lastRefresh, const SourceFailures &sourceErrors);
// The note when nothing is listed (an unfiltered list names no radius).
QString nothingShownNote(int radiusMiles, const std::optional<QDate> &selectedDay, bool unfiltered = false);
// "Updated " and the refresh time.
QString updatedLine(const QDateTime &lastRefresh);
// The subtitle of an event row.
QString eventSubtitle(const EventRepository &events, const ArcheryEvent &event, const std::optional<LatLon> &home);

// The marked events that have not ended, each with whether its reminder window is open.
QList<MarkedEventItem> markedCards(const EventRepository &events, const QDate &today);
// The window opens `reminderDays` calendar days before the start.
bool reminderDue(const ArcheryEvent &event, int reminderDays, const QDate &today);
// "Happening now", "Today", "Tomorrow" or "In n days · Thu, Mar 5".
QString markedWhen(const ArcheryEvent &event, const QDate &today);
QString markedSubtitle(const ArcheryEvent &event, const QDate &today);

// Reminders: overdue before today; the "Your events" card and the maintenance row lines.
bool overdue(const MaintenanceReminder &reminder, const QDate &today);
QString reminderCardSubtitle(const MaintenanceReminder &reminder, const QDate &today, const QString &bowName);
QString maintenanceSubtitle(const MaintenanceReminder &reminder, const QString &bowName);
// The reminders listed with the events: the next 45 days, or those of the picked day.
QList<MaintenanceReminder> maintenanceRows(const ReminderRepository &reminders, const std::optional<QDate> &day);
// "Marked "Wax string" done. Next one is due in 30 days."
QString markDoneMessage(const MaintenanceReminder &reminder);

// The icon name of an event kind.
QString kindIcon(const QString &kind);

} // namespace home
