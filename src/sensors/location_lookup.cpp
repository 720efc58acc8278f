/*
 * Asks web services for places and reduces their JSON replies to one-line texts. search and
 * fromZip make one request each, whereas fromDevice works through permission, position, reverse
 * geocoding and finally the IP location until something yields a place. Replies are formatted by
 * _format for the geocoder and _formatIp for the IP service. A failed request reaches the handler
 * as nullopt, or as an empty list from search. The callbacks hold `this`, so the lookup must
 * outlive its requests.
 */
#include "sensors/location_lookup.h"

#include "build_config.h"
#include "platform/position_source.h"
#include "support/http_client.h"

#include <QJsonArray>
#include <QLocale>
#include <QPointer>

namespace {

QString text(const QJsonObject &object, const char *key)
{
    // A missing key or a value that is not a string gives an empty text, so callers that must tell
    // absence apart ask has() first.
    return object.value(QLatin1String(key)).toString();
}

bool has(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).isString();
}

} // namespace

LocationServices LocationServices::fromBuild()
{
    // The time-outs keep their defaults and `positions` stays null, which makes the lookup use the
    // source given to its constructor.
    LocationServices services;
    services.geocoderUrl = QUrl(QString::fromUtf8(BuildConfig::geocoderUrl));
    services.postcodeUrl = QUrl(QString::fromUtf8(BuildConfig::postcodeUrl));
    services.ipLocationUrl = QUrl(QString::fromUtf8(BuildConfig::ipLocationUrl));
    return services;
}

LocationLookup::LocationLookup(HttpClient &http, PositionSource &positions, LocationServices services)
    : _http(http)
    , _positions(positions)
    , _services(std::move(services))
{
}

LocationLookup &LocationLookup::shared()
{
    static LocationLookup lookup(HttpClient::shared(), PositionSource::system(), LocationServices::fromBuild());
    return lookup;
}

QUrl LocationLookup::address(const QUrl &base, const QString &pathAndQuery) const
{
    // The paths added here begin with a slash, so trailing ones on the base are cut: a base ending
    // in "/geo/" plus "/json/" ends in "/geo/json/".
    QString root = base.toString();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return QUrl(root + pathAndQuery);
}

QString LocationLookup::coordinateText(double value)
{
    // The 'f' format avoids exponents, so 0.00001 does not become "1e-05", and the shortest
    // precision keeps just the digits needed to read the same double back.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<QString> LocationLookup::_format(const QJsonObject &address)
{
    QString place;
    // The first key present wins, from city down to county, so an address with both a town and a
    // county is named after the town.
    for (const char *key : {"city", "town", "village", "hamlet", "municipality", "county"}) {
        if (has(address, key)) {
            place = text(address, key);
            break;
        }
    }
    if (place.isNull())
        return std::nullopt;
    const QString country = text(address, "country_code").toUpper();
    std::optional<QString> region;
    // The part after the last hyphen is the region: "US-WA" gives "WA". The full state name serves
    // only when the code is absent.
    if (has(address, "ISO3166-2-lvl4"))
        region = text(address, "ISO3166-2-lvl4").section(QLatin1Char('-'), -1);
    else if (has(address, "state"))
        region = text(address, "state");

    QString result = place;
    // US and Canadian places read "Tacoma, WA 98402", with the postcode and without the country;
    // elsewhere the country ends the text and the postcode is left out.
    if (country == QLatin1String("US") || country == QLatin1String("CA")) {
        if (region)
            result += QStringLiteral(", ") + *region;
        if (has(address, "postcode"))
            result += QLatin1Char(' ') + text(address, "postcode");
    } else {
        // A city that is its own region is not named twice: city and state both "Berlin", with no
        // region code, give "Berlin, Germany".
        if (region && *region != place)
            result += QStringLiteral(", ") + *region;
        if (has(address, "country"))
            result += QStringLiteral(", ") + text(address, "country");
    }
    return result;
}

std::optional<QString> LocationLookup::_formatIp(const QJsonObject &reply)
{
    // Here an empty field counts the same as a missing one, unlike in _format, which goes by the
    // presence of the key.
    const QString city = text(reply, "city");
    if (city.isEmpty())
        return std::nullopt;
    const QString country = text(reply, "country_code").toUpper();
    const QString region = text(reply, "region_code");
    const QString postal = text(reply, "postal");
    const QString countryName = text(reply, "country_name");
    QString result = city;
    if (country == QLatin1String("US") || country == QLatin1String("CA")) {
        if (!region.isEmpty())
            result += QStringLiteral(", ") + region;
        if (!postal.isEmpty())
            result += QLatin1Char(' ') + postal;
    } else {
        if (!region.isEmpty() && region != city)
            result += QStringLiteral(", ") + region;
        if (!countryName.isEmpty())
            result += QStringLiteral(", ") + countryName;
    }
    return result;
}

void LocationLookup::_reverse(double latitude, double longitude, const QObject *caller, PlaceHandler done)
{
    const QUrl url = address(_services.geocoderUrl, QStringLiteral("/reverse?format=jsonv2&lat=") + coordinateText(latitude)
                                                        + QStringLiteral("&lon=") + coordinateText(longitude)
                                                        + QStringLiteral("&zoom=14&addressdetails=1"));
    _http.getJson(HttpGet{url, _services.reverseTimeoutMs, userAgent}, JsonShape::object, caller,
                  [done = std::move(done)](std::optional<QJsonValue> reply) {
                      // No reply, a reply without an address object and an address without a place
                      // name all end as nullopt, which sends fromDevice on to the IP location.
                      const QJsonValue address = reply ? reply->toObject().value(QLatin1String("address")) : QJsonValue();
                      done(address.isObject() ? _format(address.toObject()) : std::nullopt);
                  });
}

void LocationLookup::_fromIp(const QObject *caller, PlaceHandler done)
{
    const QUrl url = address(_services.ipLocationUrl, QStringLiteral("/json/"));
    _http.getJson(HttpGet{url, _services.ipTimeoutMs, userAgent}, JsonShape::object, caller,
                  [done = std::move(done)](std::optional<QJsonValue> reply) {
                      done(reply ? _formatIp(reply->toObject()) : std::nullopt);
                  });
}

void LocationLookup::search(const QString &typed, const QObject *caller, PlacesHandler done)
{
    // Encoding keeps typed characters such as "&" or "#" from ending the query value: "A & B" is
    // sent as "A%20%26%20B". The encoded text is plain ASCII, so fromLatin1 loses nothing.
    const QUrl url = address(_services.geocoderUrl,
                             QStringLiteral("/search?format=jsonv2&addressdetails=1&limit=5&q=")
                                 + QString::fromLatin1(QUrl::toPercentEncoding(typed)));
    _http.getJson(HttpGet{url, _services.searchTimeoutMs, userAgent}, JsonShape::array, caller,
                  [done = std::move(done)](std::optional<QJsonValue> reply) {
                      QStringList places;
                      if (reply) {
                          for (const QJsonValue &element : reply->toArray()) {
                              const QJsonValue address = element.toObject().value(QLatin1String("address"));
                              if (!address.isObject())
                                  continue;
                              const std::optional<QString> place = _format(address.toObject());
                              // Different hits can shorten to the same text, for instance two
                              // streets of one town, so five hits may give fewer places. The order
                              // of the service is kept.
                              if (place && !places.contains(*place))
                                  places.append(*place);
                          }
                      }
                      // A failed request and a search without hits look the same to the caller: an
                      // empty list.
                      done(places);
                  });
}

void LocationLookup::fromZip(const QString &zip, const QObject *caller, PlaceHandler done)
{
    const QUrl url = address(_services.postcodeUrl, QStringLiteral("/us/") + zip);
    _http.getJson(HttpGet{url, _services.postcodeTimeoutMs, {}}, JsonShape::object, caller,
                  [zip, done = std::move(done)](std::optional<QJsonValue> reply) {
                      // A reply without a "places" array turns into an empty array here, so one
                      // check covers failed requests and unknown codes.
                      const QJsonArray places = reply ? reply->toObject().value(QLatin1String("places")).toArray() : QJsonArray();
                      if (places.isEmpty() || !places.first().isObject()) {
                          done(std::nullopt);
                          return;
                      }
                      const QJsonObject first = places.first().toObject();
                      // The first place is taken when a code has several: "Tacoma", "WA" and 98402
                      // give "Tacoma, WA 98402".
                      done(text(first, "place name") + QStringLiteral(", ") + text(first, "state abbreviation")
                           + QLatin1Char(' ') + zip);
                  });
}

void LocationLookup::fromDevice(const QObject *caller, PlaceHandler done)
{
    // The handler is shared because both the reverse lookup and the IP fallback may deliver the
    // answer, and the std::function callbacks holding it must be copyable.
    auto shared = std::make_shared<PlaceHandler>(std::move(done));
    QPointer<const QObject> guard(caller);
    // A null guard alone cannot tell a caller that was destroyed from one that was never given;
    // without a caller there is no lifetime to check.
    const bool hasCaller = caller != nullptr;
    // Falls back to the IP location, then gives up.
    auto viaIp = [this, caller, shared, guard, hasCaller] {
        // `caller` is a plain pointer and may dangle by the time the fallback runs, so it must not
        // be handed on once the guard is null.
        if (hasCaller && !guard)
            return;
        _fromIp(caller, [shared](std::optional<QString> place) { (*shared)(place); });
    };
    auto withPosition = [this, caller, shared, viaIp](std::optional<GeoPosition> position) {
        if (!position) {
            viaIp();
            return;
        }
        // The desktop has no reverse geocoder of its own, so a miss goes on to the IP location.
        _reverse(position->latitude, position->longitude, caller, [shared, viaIp](std::optional<QString> place) {
            if (place)
                (*shared)(place);
            else
                viaIp();
        });
    };
    // Without permission this goes on as if no position was found, so the user still gets a place
    // from the IP location.
    auto readPosition = [this, caller, withPosition](LocationPermission permission) {
        if (permission != LocationPermission::granted) {
            withPosition(std::nullopt);
            return;
        }
        positions().currentPosition(_services.positionTimeoutMs, caller, withPosition);
    };
    const LocationPermission permission = positions().permission();
    // After a denial the user is asked once more and readPosition judges the outcome; other states
    // go to it directly, and only a granted one reads the position.
    if (permission == LocationPermission::denied)
        positions().requestPermission(caller, readPosition);
    else
        readPosition(permission);
}
