/*
 * Looks up the coordinates of one location text and tracks how that lookup stands. `resolve`
 * remembers the text, takes a position the store already has or asks for one, and `settle` turns
 * the outcome into a state. Pending answers reach the object through a shared cell that the
 * destructor sets to null.
 */
#include "features/home/home_place.h"

#include <QPointer>

HomePlace::HomePlace() : _alive(std::make_shared<HomePlace *>(this)) {}

HomePlace::~HomePlace()
{
    *_alive = nullptr;
}

void HomePlace::settle(const EventRepository &events, const QString &location)
{
    if (_home)
        _state = PlaceState::found;
    else if (location.trimmed().isEmpty())
        _state = PlaceState::none;
    else
        _state = events.placeUnanswered(location) ? PlaceState::noAnswer : PlaceState::notFound;
}

void HomePlace::resolve(EventRepository &events, const QString &location, std::function<void()> redraw)
{
    // Repeated builds with the same text stop here, even after a failed lookup; only `retry` asks
    // again.
    if (_resolvedPlace && *_resolvedPlace == location)
        return;
    _resolvedPlace = location;
    _home = events.coordsFor(location);
    if (_home || location.trimmed().isEmpty()) {
        settle(events, location);
        return;
    }
    _state = PlaceState::lookingUp;
    const std::shared_ptr<HomePlace *> alive = _alive;
    const QPointer<EventRepository> store(&events);
    // A cached answer comes back at once, inside the build that asked: no redraw then.
    auto asking = std::make_shared<bool>(true);
    events.resolvePlace(location, [alive, store, asking, location, redraw = std::move(redraw)](std::optional<LatLon> position) {
        HomePlace *self = *alive;
        // The answer is dropped when the object is gone or another text has been resolved since.
        if (!self || self->_resolvedPlace != location)
            return;
        self->_home = position;
        // Only the store can tell an unknown place from a missing answer; without it, no position
        // counts as no answer.
        if (store)
            self->settle(*store, location);
        else
            self->_state = position ? PlaceState::found : PlaceState::noAnswer;
        if (redraw && !*asking)
            redraw();
    });
    *asking = false;
}

void HomePlace::retry(EventRepository &events, std::function<void()> redraw)
{
    if (!_resolvedPlace || (_state != PlaceState::notFound && _state != PlaceState::noAnswer))
        return;
    const QString location = *_resolvedPlace;
    events.forgetUnfoundPlace(location);
    // Without this reset `resolve` would see the same text and return at once.
    _resolvedPlace.reset();
    resolve(events, location, std::move(redraw));
}
