#pragma once

#include "data/event_repository.h"

#include <QString>

// Coarse US positions for place texts: a ZIP code lookup, then a city-and-state
// lookup on the postal-code service, then the state's centre from a fixed table.
class Geocoder final : public PlaceLookup
{
public:
    struct State
    {
        const char *code;
        const char *name;
        double latitude;
        double longitude;
    };

    static constexpr const char *userAgent = "Quivora/1.0 (archery app; event distances)";

    // The 50 states and the District of Columbia, in table order.
    static const QList<State> &states();
    // "tx", "Texas" -> "TX"; nothing for anything else.
    static std::optional<QString> stateCode(const QString &text);
    // Great-circle distance in statute miles (haversine, earth radius 3958.8 mi).
    static double miles(double lat1, double lon1, double lat2, double lon2);

    void resolve(const QString &place, std::function<void(std::optional<LatLon>, bool lasting)> done) override;
    double miles(const LatLon &from, const LatLon &to) const override
    {
        return miles(from.first, from.second, to.first, to.second);
    }

    // One postal-service request for `path` ("/us/62701"); `lasting` is false when the
    // service gave no answer (time-out, network, a status other than 200 and 404).
    static void lookup(const QString &path, std::function<void(std::optional<LatLon>, bool lasting)> done);
};
