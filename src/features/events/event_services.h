#pragma once

#include "data/event_repository.h"
#include "features/events/event_details_scraper.h"
#include "features/events/geocoder.h"
#include "features/events/reminder_service.h"
#include "features/events/source_event_feed.h"

#include <memory>

class Notifier;

// What the events calendar runs on, created once at start-up: the source feed, the
// details scraper, the geocoder and the reminder service with its notifier.
class EventServices
{
public:
    // Tests replace the notifier, the clock and the timers of the next start-up.
    struct Overrides
    {
        Notifier *notifier = nullptr;
        const Clock *clock = nullptr;
        TimerScheduler *scheduler = nullptr;
    };
    static void setOverrides(const Overrides &overrides);
    static const Overrides &overrides();

    // `notifier` is used unless an override names another.
    explicit EventServices(std::unique_ptr<Notifier> notifier);
    ~EventServices();

    ReminderService &reminders() { return *_reminders; }
    const Clock &clock() const { return *_clock; }
    EventRepository::Collaborators collaborators(std::function<QList<DiscoveredEventSource>()> discovered);

private:
    std::unique_ptr<Notifier> _notifier;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    const Clock *_clock;
    SourceEventFeed _feed;
    EventDetailsScraper _scraper;
    Geocoder _geocoder;
    std::unique_ptr<ReminderService> _reminders;
};
