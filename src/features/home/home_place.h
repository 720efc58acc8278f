#pragma once

#include "data/event_repository.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Keeps the Home page's home coordinates in step with the archer's location text: a
// new text is looked up once through the event store's place cache; an answer for an
// older text is dropped.
class HomePlace
{
public:
    HomePlace();
    // Answers that arrive after the owner is gone are dropped.
    ~HomePlace();
    HomePlace(const HomePlace &) = delete;
    HomePlace &operator=(const HomePlace &) = delete;

    // Called at every build; `redraw` runs when a lookup it started has answered.
    void resolve(EventRepository &events, const QString &location, std::function<void()> redraw);

    const std::optional<LatLon> &home() const { return _home; }
    const std::optional<QString> &resolvedPlace() const { return _resolvedPlace; }
    bool resolving() const { return _resolving; }

private:
    std::optional<LatLon> _home;
    std::optional<QString> _resolvedPlace;
    bool _resolving = false;
    // Shared with pending lookups; cleared when this goes.
    std::shared_ptr<HomePlace *> _alive;
};
