#pragma once

#include "data/event_repository.h"

#include <functional>
#include <utility>

// The event calendar's sources, answering `outcomes` at once, or (with `hold`) once
// the test calls `finish`.
class StandInEventFeed final : public EventFeed
{
public:
    void fetchAll(const QList<DiscoveredEventSource> &discovered, std::function<void(QList<Outcome>)> done) override
    {
        ++calls;
        lastDiscovered = discovered;
        pending = std::move(done);
        if (!hold)
            finish();
    }
    void finish()
    {
        if (pending)
            std::exchange(pending, nullptr)(outcomes);
    }

    QList<Outcome> outcomes;
    QList<DiscoveredEventSource> lastDiscovered;
    std::function<void(QList<Outcome>)> pending;
    bool hold = false;
    int calls = 0;
};
