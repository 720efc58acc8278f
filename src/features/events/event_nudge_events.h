#pragma once

#include "notifications/nudge_events.h"

class EventRepository;

// The nudge snapshot's view of the event store: its upcoming events and marks.
class EventNudgeEvents final : public NudgeEvents
{
public:
    explicit EventNudgeEvents(const EventRepository &events) : _events(events) {}

    QList<UpcomingEvent> upcoming(int count, const QDateTime &from) const override;
    bool isMarked(const QString &eventKey) const override;

private:
    const EventRepository &_events;
};
