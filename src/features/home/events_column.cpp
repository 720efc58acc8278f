/*
 * Decides what the Home events column lists, which calendar days get flags, and how its notes,
 * cards and reminder rows read. The functions hold no state: the list and calendar ones read the
 * two stores, the place and the picked day from one input struct, the others take just the values
 * they need. `listing` chooses the form of the column, `shownEvents` fills the list form, and the
 * note functions word the cases where there is little or nothing to list. The early exit in
 * `calendar` relies on the event store keeping its events ordered by start date.
 */
#include "features/home/events_column.h"

#include "data/reminder_repository.h"
#include "support/date_skeletons.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace home {

bool near(const EventsColumnInput &in, const ArcheryEvent &event)
{
    return in.events.inRange(event, in.home, in.radiusMiles);
}

QList<ArcheryEvent> shownEvents(const EventsColumnInput &in)
{
    QList<ArcheryEvent> shown;
    // A picked day lists all its near events, without the limit of four that applies below.
    if (in.selectedDay) {
        for (const ArcheryEvent &event : in.events.onDay(*in.selectedDay))
            if (near(in, event))
                shown.append(event);
        return shown;
    }
    // Every upcoming event is measured: with many sources the near ones may come late.
    const QDateTime dayStart(in.today, QTime(0, 0));
    for (const ArcheryEvent &event : in.events.events()) {
        if (shown.size() >= 4)
            break;
        // An event with an end date counts by its end, so one that is already running stays
        // listed: on Mar 5, an event from Mar 4 to Mar 6 ends after Mar 5 00:00 and is kept.
        if ((event.endDate ? *event.endDate : event.startDate) > dayStart && near(in, event))
            shown.append(event);
    }
    return shown;
}

Listing listing(const EventsColumnInput &in)
{
    // The order of these checks sets the priority: an error hides events that are still held, and
    // an empty store is reported before a running place lookup.
    if (in.events.error())
        return Listing::error;
    if (in.events.events().isEmpty())
        return in.events.refreshing() ? Listing::loading : Listing::note;
    // Without a radius no distance is needed, so the list does not wait for the place.
    if (in.resolving && in.radiusMiles > 0)
        return Listing::finding;
    return Listing::list;
}

CalendarMonth calendar(const EventsColumnInput &in, const QDate &month)
{
    // One pass over the events and reminders, not one per day: the flags of each day
    // of the month, by day number.
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // One entry more than the month has days, so a day number is its own index: a 31-day month
    // gets 32 entries and entry 0 stays unused.
    const int count = first.daysInMonth() + 1;
    std::vector<char> withEvents(std::size_t(count), 0);
    std::vector<char> withMarks(std::size_t(count), 0);
    std::vector<char> withReminders(std::size_t(count), 0);
    for (const ArcheryEvent &event : in.events.events()) {
        const QDate start = event.startDate.date();
        if (start > last)
            break; // stored by start date
        const QDate end = event.lastDay();
        // Only this event is over before the month; a later one may still reach into it, so the
        // loop goes on.
        if (end < first)
            continue;
        const bool marked = in.events.isMarked(event);
        // A marked event is shown whatever its distance, so the distance test runs only for
        // unmarked ones.
        const bool shown = marked || near(in, event);
        // The event is clipped to the month: in March, one from Feb 27 to Mar 2 flags days 1 to 2,
        // and one from Mar 30 to Apr 2 flags days 30 to 31.
        const int from = start < first ? 1 : start.day();
        const int to = end > last ? last.day() : end.day();
        for (int d = from; d <= to; ++d) {
            // Flags are combined with "or", so a far event does not clear a day that a near one
            // has already set.
            withEvents[std::size_t(d)] |= char(shown);
            withMarks[std::size_t(d)] |= char(marked);
        }
    }
    for (const MaintenanceReminder &reminder : in.reminders.reminders()) {
        // The due day is taken in local time, to match the dates of the grid.
        const QDate due = reminder.nextDate.toLocalTime().date();
        if (due >= first && due <= last)
            withReminders[std::size_t(due.day())] = 1;
    }
    const auto flag = [](const std::vector<char> &flags) {
        // The test refers to the vector and does not copy it, so it may be used only while the
        // vectors above exist. The index stays in range because `build` asks only for days of this
        // same month.
        return [&flags](const QDate &day) { return flags[std::size_t(day.day())] != 0; };
    };
    return CalendarMonth::build(month, in.selectedDay, in.today, flag(withEvents), flag(withMarks),
                                flag(withReminders));
}

QString radiusLine(int radiusMiles, const std::optional<LatLon> &home, const QString &location, PlaceState place)
{
    if (radiusMiles <= 0)
        return QStringLiteral("All events, everywhere");
    // A known home skips all of these, whatever `place` says. The remaining order matters too: a
    // blank location is reported before any lookup state, since there is nothing to look up.
    if (!home) {
        if (location.trimmed().isEmpty())
            return QStringLiteral("Set a location on your profile to filter events by distance.");
        if (place == PlaceState::noAnswer)
            return QStringLiteral("Couldn't find \"") + location
                   + QStringLiteral("\": the place lookup got no answer. Check your connection.");
        if (place == PlaceState::notFound)
            return QStringLiteral("Couldn't find \"") + location
                   + QStringLiteral("\". Check the location on your profile.");
        // Any other state reads as a lookup still under way, including `none`, the default of the
        // parameter.
        return QStringLiteral("Finding \"") + location + QStringLiteral("\"…");
    }
    return QStringLiteral("Within %1 mi of ").arg(radiusMiles) + location;
}

bool offersPlaceRetry(int radiusMiles, const std::optional<LatLon> &home, const QString &location, PlaceState place)
{
    // The conditions mirror the two "Couldn't find" branches of `radiusLine`, so the offer appears
    // with just those texts; change both together.
    return radiusMiles > 0 && !home && !location.trimmed().isEmpty()
           && (place == PlaceState::noAnswer || place == PlaceState::notFound);
}

bool unfiltered(const EventsColumnInput &in)
{
    // Either sign of a running lookup, `resolving` or `place`, is enough to hold the note back.
    return in.radiusMiles > 0 && !in.home && !in.resolving && in.place != PlaceState::lookingUp;
}

QString unfilteredNote()
{
    return QStringLiteral("Not filtered by distance: events from everywhere are listed.");
}

QString noEventsNote(const std::optional<QDateTime> &lastRefresh, const SourceFailures &sourceErrors)
{
    // Without an earlier refresh an empty store says nothing about the season, so the text asks
    // for a refresh and does not claim that no events were found.
    if (!lastRefresh)
        return QStringLiteral("Tap Refresh to load this season's tournament schedules: ASA and IBO (3D shoots), NFAA "
                              "and USA Archery (target and field) and World Archery (international).");
    QString note = QStringLiteral("No events found");
    // The keys of the failures are the names shown, so two failed sources read as "No events found
    // -- A, B could not be read."
    if (!sourceErrors.isEmpty())
        note += QStringLiteral(" -- ") + sourceErrors.keys().join(QStringLiteral(", "))
                + QStringLiteral(" could not be read");
    return note + QStringLiteral(".");
}

QString nothingShownNote(int radiusMiles, const std::optional<QDate> &selectedDay, bool unfiltered)
{
    // The day comes first, so a picked day gets its own wording whether or not the list is
    // filtered; only the ending differs.
    if (selectedDay)
        return QStringLiteral("Nothing on ") + formatSkeleton(*selectedDay, DateSkeleton::MMMEd)
               + (unfiltered ? QStringLiteral(".") : QStringLiteral(" within range."));
    if (unfiltered)
        return QStringLiteral("Nothing upcoming.");
    return QStringLiteral("Nothing upcoming within %1 miles -- widen the radius on your profile.").arg(radiusMiles);
}

QString updatedLine(const QDateTime &lastRefresh)
{
    return QStringLiteral("Updated ") + formatSkeleton(lastRefresh, DateSkeleton::yMMMd) + QLatin1Char(' ')
           + formatSkeleton(lastRefresh, DateSkeleton::jm);
}

QString eventSubtitle(const EventRepository &events, const ArcheryEvent &event, const std::optional<LatLon> &home)
{
    QStringList parts;
    if (event.kind == QLatin1String("expo"))
        parts << QStringLiteral("Expo");
    parts << event.series;
    if (!event.location.isEmpty())
        parts << event.location;
    // The distance is left out when no home is known or the store can give none for the event. It
    // is rounded to whole miles, so 12.4 reads "12 mi" and 12.5 reads "13 mi".
    if (home)
        if (const std::optional<double> miles = events.milesFrom(event, *home))
            parts << QStringLiteral("%1 mi").arg(qint64(std::llround(*miles)));
    if (event.endDate)
        parts << QStringLiteral("through ") + formatSkeleton(*event.endDate, DateSkeleton::MMMd);
    return parts.join(QStringLiteral(" · "));
}

bool reminderDue(const ArcheryEvent &event, int reminderDays, const QDate &today)
{
    // With 7 reminder days an event on Mar 10 is due from Mar 3 on. There is no upper limit, so it
    // stays due after the start.
    return event.startDate.date().addDays(-reminderDays) <= today;
}

QList<MarkedEventItem> markedCards(const EventRepository &events, const QDate &today)
{
    QList<MarkedEventItem> cards;
    for (const ArcheryEvent &event : events.marked()) {
        const std::optional<EventMark> mark = events.markFor(event);
        // An event for which no mark is found still gets its card, with the reminder flag off.
        cards.append({event, mark && reminderDue(event, mark->reminderDays, today)});
    }
    return cards;
}

QString markedWhen(const ArcheryEvent &event, const QDate &today)
{
    // Whole calendar days are counted, so the time of day plays no part. A negative count means
    // the event has started; it reads as running, so events that have ended must be left out by
    // the caller.
    const qint64 days = today.daysTo(event.startDate.date());
    if (days < 0)
        return QStringLiteral("Happening now");
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Tomorrow");
    return QStringLiteral("In %1 days · ").arg(days) + formatSkeleton(event.startDate, DateSkeleton::MMMEd);
}

QString markedSubtitle(const ArcheryEvent &event, const QDate &today)
{
    QString text = markedWhen(event, today);
    if (!event.location.isEmpty())
        text += QStringLiteral(" · ") + event.location;
    return text;
}

bool overdue(const MaintenanceReminder &reminder, const QDate &today)
{
    // The limit is the start of today, so a reminder due at any time today is not overdue: on Mar
    // 5, one from Mar 4 23:59 is, and one from Mar 5 00:00 is not.
    return reminder.nextDate < QDateTime(today, QTime(0, 0));
}

namespace {

QString bowPart(const QString &bowName)
{
    // The separator belongs to the name, so a reminder without a bow name leaves no dangling dot.
    return bowName.isEmpty() ? QString() : QStringLiteral(" · ") + bowName;
}

} // namespace

QString reminderCardSubtitle(const MaintenanceReminder &reminder, const QDate &today, const QString &bowName)
{
    return (overdue(reminder, today) ? QStringLiteral("Overdue · was due") : QStringLiteral("Due")) + QLatin1Char(' ')
           + formatSkeleton(reminder.nextDate, DateSkeleton::MMMEd) + bowPart(bowName);
}

QString maintenanceSubtitle(const MaintenanceReminder &reminder, const QString &bowName)
{
    return QStringLiteral("Maintenance · ") + reminder.intervalText() + bowPart(bowName);
}

QList<MaintenanceReminder> maintenanceRows(const ReminderRepository &reminders, const std::optional<QDate> &day)
{
    // A picked day replaces the 45-day window, so it can also show reminders that lie outside it.
    return day ? reminders.onDay(*day) : reminders.upcoming(45);
}

QString markDoneMessage(const MaintenanceReminder &reminder)
{
    return QStringLiteral("Marked \"") + reminder.title
           + QStringLiteral("\" done. Next one is due in ") + MaintenanceReminder::daysText(reminder.intervalDays)
           + QLatin1Char('.');
}

QString kindIcon(const QString &kind)
{
    if (kind == QLatin1String("expo"))
        return QStringLiteral("storefront");
    if (kind == QLatin1String("festival"))
        return QStringLiteral("celebration");
    // Unknown kinds get this icon too.
    return QStringLiteral("emoji_events");
}

} // namespace home
