#pragma once

#include "data/event_repository.h"

class EventSource;

// The event store's feed: the built-in sources, then one events-calendar source for
// every catalog site not built in, all fetched at once.
class SourceEventFeed final : public EventFeed
{
public:
    void fetchAll(const QList<DiscoveredEventSource> &discovered, std::function<void(QList<Outcome>)> done) override;

    // The run list for these catalog sites (the discovered ones are owned by the caller).
    static QList<std::shared_ptr<const EventSource>> runList(const QList<DiscoveredEventSource> &discovered);
};
