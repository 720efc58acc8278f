#include "features/home/home_place.h"

HomePlace::HomePlace() : _alive(std::make_shared<HomePlace *>(this)) {}

HomePlace::~HomePlace()
{
    *_alive = nullptr;
}

void HomePlace::resolve(EventRepository &events, const QString &location, std::function<void()> redraw)
{
    if (_resolvedPlace && *_resolvedPlace == location)
        return;
    _resolvedPlace = location;
    _home = events.coordsFor(location);
    if (_home || location.trimmed().isEmpty()) {
        _resolving = false;
        return;
    }
    _resolving = true;
    const std::shared_ptr<HomePlace *> alive = _alive;
    // A cached answer comes back at once, inside the build that asked: no redraw then.
    auto asking = std::make_shared<bool>(true);
    events.resolvePlace(location, [alive, asking, location, redraw = std::move(redraw)](std::optional<LatLon> position) {
        HomePlace *self = *alive;
        if (!self || self->_resolvedPlace != location)
            return;
        self->_home = position;
        self->_resolving = false;
        if (redraw && !*asking)
            redraw();
    });
    *asking = false;
}
