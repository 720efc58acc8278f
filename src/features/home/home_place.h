#pragma once

#include "data/event_repository.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the lookup of the archer's place stands.
enum class PlaceState {
    none,      // no location text
    lookingUp, // a lookup runs
    found,     // coordinates are known
    notFound,  // the place service knows no such place
    noAnswer,  // the place service gave no answer (no network, a time-out)
};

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
    // Looks the place up once more after it could not be found; nothing otherwise.
    void retry(EventRepository &events, std::function<void()> redraw);

    const std::optional<LatLon> &home() const { return _home; }
    const std::optional<QString> &resolvedPlace() const { return _resolvedPlace; }
    bool resolving() const { return _state == PlaceState::lookingUp; }
    PlaceState state() const { return _state; }

private:
    void settle(const EventRepository &events, const QString &location);

    std::optional<LatLon> _home;
    std::optional<QString> _resolvedPlace;
    PlaceState _state = PlaceState::none;
    // Shared with pending lookups; cleared when this goes.
    std::shared_ptr<HomePlace *> _alive;
};
