#pragma once

#include "data/models/archery_event.h"
#include "data/models/maintenance_reminder.h"
#include "features/home/events_column.h"

#include <QWidget>

#include <functional>
#include <vector>

class KeptWidgets;
class ProfileRepository;
class TimerScheduler;

// What the events column does when tapped; the Home page answers.
struct EventsColumnActions
{
    std::function<void(const QDate &month)> showMonth;
    std::function<void(const QDate &day)> tapDay;
    std::function<void(const QDate &day)> focusDay;
    std::function<void(const ArcheryEvent &event)> openEvent;
    // `pressed`: the control pressed (the star, the Done), alive for the call.
    std::function<void(const ArcheryEvent &event, QWidget *pressed)> toggleMark;
    std::function<void(const MaintenanceReminder &reminder, QWidget *pressed)> markDone;
    std::function<void(const MaintenanceReminder &reminder)> openReminder;
    std::function<void()> refresh;
    // The timers the refresh's ring turns on (real timers when none).
    TimerScheduler *timers = nullptr;
    // Looks the archer's place up again after it could not be found.
    std::function<void()> retryPlace;
};

// The property naming what a row of the column stands for (its kind and the event or
// reminder it shows), the same in every build while that is the same.
inline constexpr char homeRowKey[] = "homeRowKey";

// The right-hand items of the Home page: "Your events" (due reminders and marked
// events), "Upcoming events" with the refresh action, the month calendar, the radius
// line and the listing. Items that show what they showed in the last build are taken
// over from `kept`; the caller sweeps it once the new items are in place.
std::vector<QWidget *> buildEventsColumn(const EventsColumnInput &in, const QDate &monthShown,
                                         const ProfileRepository &profiles, const EventsColumnActions &actions,
                                         std::optional<QDate> calendarFocus, KeptWidgets &kept);
