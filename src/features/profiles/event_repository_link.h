#pragma once

#include "features/profiles/profile_links.h"

class EventRepository;

// The event calendar's refresh as the profile screens see it: "Refresh now" on the
// Tournament schedules line, and the archer form after a change of location.
class EventRepositoryLink final : public EventsLink
{
    Q_OBJECT
public:
    explicit EventRepositoryLink(EventRepository &events);

    bool refreshing() const override;
    std::optional<QDateTime> lastRefresh() const override;
    std::optional<QString> refreshError() const override;
    void refresh() override;

private:
    EventRepository &_events;
};
