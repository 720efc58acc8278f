/*
 * Copies four fields of each upcoming event into the nudge snapshot's own type, and counts an
 * event as marked when the store's marks contain its key.
 */
#include "features/events/event_nudge_events.h"

#include "data/event_repository.h"

QList<UpcomingEvent> EventNudgeEvents::upcoming(int count, const QDateTime &from) const
{
    QList<UpcomingEvent> out;
    for (const ArcheryEvent &event : _events.upcoming(count, from))
        out.append({event.key(), event.title, event.location, event.startDate});
    return out;
}

bool EventNudgeEvents::isMarked(const QString &eventKey) const
{
    return _events.marks().contains(eventKey);
}
