/*
 * Builds the objects the calendar runs on and hands the event repository pointers to them.
 * Overrides sit in one static, so they must be set before the constructor, which reads them once.
 * The pointers given out lead into this object, so it has to outlive the repository that uses
 * them.
 */
#include "features/events/event_services.h"

#include "platform/notifier.h"
#include "support/clock.h"

namespace {

EventServices::Overrides &storedOverrides()
{
    static EventServices::Overrides overrides;
    return overrides;
}

} // namespace

void EventServices::setOverrides(const Overrides &overrides)
{
    storedOverrides() = overrides;
}

const EventServices::Overrides &EventServices::overrides()
{
    return storedOverrides();
}

EventServices::EventServices(std::unique_ptr<Notifier> notifier)
    : _notifier(std::move(notifier))
    , _ownScheduler(overrides().scheduler ? nullptr : std::make_unique<QtTimerScheduler>())
    , _clock(overrides().clock ? overrides().clock : &Clock::system())
{
    Notifier &used = overrides().notifier ? *overrides().notifier : *_notifier;
    TimerScheduler &timers = overrides().scheduler ? *overrides().scheduler : *_ownScheduler;
    _reminders = std::make_unique<ReminderService>(used, *_clock, timers);
    ReminderService::setInstance(_reminders.get());
}

// Defined here because the header only forward-declares Notifier, and deleting it through the
// unique_ptr needs the full type.
EventServices::~EventServices() = default;

EventRepository::Collaborators EventServices::collaborators(std::function<QList<DiscoveredEventSource>()> discovered)
{
    EventRepository::Collaborators collaborators;
    collaborators.feed = &_feed;
    collaborators.details = &_scraper;
    collaborators.places = &_geocoder;
    collaborators.reminders = _reminders.get();
    collaborators.discoveredSources = std::move(discovered);
    return collaborators;
}
