/*
 * Passes the profile screens' refresh calls straight to the event repository and relays its change
 * signal. No state is copied, so the repository must outlive this object.
 */
#include "features/profiles/event_repository_link.h"

#include "data/event_repository.h"

EventRepositoryLink::EventRepositoryLink(EventRepository &events) : _events(events)
{
    connect(&events, &EventRepository::changed, this, &EventsLink::changed);
}

bool EventRepositoryLink::refreshing() const
{
    return _events.refreshing();
}

std::optional<QDateTime> EventRepositoryLink::lastRefresh() const
{
    return _events.lastRefresh();
}

std::optional<QString> EventRepositoryLink::refreshError() const
{
    return _events.error();
}

void EventRepositoryLink::refresh()
{
    _events.refresh();
}
