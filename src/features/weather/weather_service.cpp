/*
 * Fetches current weather and finds the user's position through HTTP services and the device,
 * turning replies into optional values. Each request works on a copy of one process-wide
 * WeatherServices, whose null pointers are replaced by the shared client, system source or system
 * clock at the point of use. fetch() and fetchAir() send a forecast request and parse its
 * "current" object with _snapshot() and _air(). locateDetailed() tries the device, then the typed
 * place, then the network address, and locate() wraps it.
 */
#include "features/weather/weather_service.h"

#include "build_config.h"
#include "platform/position_source.h"
#include "support/clock.h"
#include "support/http_client.h"

#include <QJsonArray>
#include <QLocale>
#include <QPointer>
#include <QUrlQuery>

#include <cmath>
#include <memory>

namespace {

// Built from the build settings on first use. The reference is mutable so that setServices() can
// replace the whole object.
WeatherServices &current()
{
    static WeatherServices services = WeatherServices::fromBuild();
    return services;
}

// The object behind the pointer is not owned, and copies of the setup share it. A replacement
// given to setServices() must therefore outlive the calls started with it.
HttpClient &http(const WeatherServices &setup)
{
    return setup.http ? *setup.http : HttpClient::shared();
}

PositionSource &positions(const WeatherServices &setup)
{
    return setup.positions ? *setup.positions : PositionSource::system();
}

const Clock &clock(const WeatherServices &setup)
{
    return setup.clock ? *setup.clock : Clock::system();
}

// `base` with `path` appended and the query keys in their given order.
QUrl address(const QUrl &base, const QString &path, const QList<QPair<QString, QString>> &keys)
{
    // Trailing slashes go because the paths begin with one; otherwise the join would hold "//".
    QString root = base.toString();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    QString query;
    for (const auto &[key, value] : keys) {
        query += query.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
        // Values are percent-encoded but keys are not, so keys must be plain names. Example: q =
        // "a b, c" then limit = "1" gives "?q=a%20b%2C%20c&limit=1".
        query += key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return QUrl(root + path + query, QUrl::StrictMode);
}

QList<QPair<QString, QString>> positionKeys(double lat, double lon)
{
    return {{QStringLiteral("latitude"), WeatherService::coordinateText(lat)},
            {QStringLiteral("longitude"), WeatherService::coordinateText(lon)}};
}

// A value of "current": nothing when missing or null, a number, or "not a number".
enum class Read { absent, number, invalid };

// Writes *value only when it returns number; for the other two results the caller's variable keeps
// what it held. A numeric string such as "12" counts as invalid.
Read read(const QJsonObject &object, const char *key, double *value)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return Read::absent;
    if (!v.isDouble())
        return Read::invalid;
    *value = v.toDouble();
    return Read::number;
}

// The first geocoder hit's coordinates; nothing unless both are decimal texts.
std::optional<WeatherService::Location> geocoderHit(const QJsonArray &hits)
{
    if (hits.isEmpty())
        return std::nullopt;
    // An entry that is not an object becomes an empty one here, and the string test below then
    // refuses it.
    const QJsonObject first = hits.first().toObject();
    const QJsonValue lat = first.value(QLatin1String("lat"));
    const QJsonValue lon = first.value(QLatin1String("lon"));
    if (!lat.isString() || !lon.isString())
        return std::nullopt;
    bool latOk = false;
    bool lonOk = false;
    // The C locale reads "59.91" the same way whatever the user's decimal separator is.
    const double latitude = QLocale::c().toDouble(lat.toString().trimmed(), &latOk);
    const double longitude = QLocale::c().toDouble(lon.toString().trimmed(), &lonOk);
    // The parser can accept texts such as "inf" and "nan", hence the finite test.
    if (!latOk || !lonOk || !std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    // Not marked approximate: the flag is kept for positions derived from the network address.
    return WeatherService::Location{false, latitude, longitude};
}

} // namespace

// Sets just the addresses; the time-outs and the null pointers keep their defaults from the
// struct.
WeatherServices WeatherServices::fromBuild()
{
    WeatherServices services;
    services.forecastUrl = QUrl(QString::fromUtf8(BuildConfig::weatherUrl));
    services.geocoderUrl = QUrl(QString::fromUtf8(BuildConfig::geocoderUrl));
    services.ipLocationUrl = QUrl(QString::fromUtf8(BuildConfig::ipLocationUrl));
    return services;
}

// Refers to the live settings, which setServices() overwrites in place. Code that continues after
// a reply should hold a copy, as the operations below do.
const WeatherServices &WeatherService::services()
{
    return current();
}

void WeatherService::setServices(const WeatherServices &services)
{
    current() = services;
}

QString WeatherService::coordinateText(double value)
{
    // The shortest digits that read back as the same double, without an exponent: 59.9 gives
    // "59.9" and 60 gives "60.0".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<WeatherSnapshot> WeatherService::_snapshot(const QJsonObject &current, const QDateTime &capturedAt)
{
    WeatherSnapshot snapshot;
    double code = 0;
    // Ties each reply key to the variable it fills, so a new reading needs a row here and its name
    // in the "current" list that fetch() sends. The pointers lead to the locals above and are used
    // only within this call.
    const struct
    {
        const char *key;
        double *field;
        bool required;
    } fields[] = {
        {"temperature_2m", &snapshot.tempF, true},
        {"apparent_temperature", &snapshot.feelsLikeF, false},
        {"relative_humidity_2m", &snapshot.humidity, false},
        {"wind_speed_10m", &snapshot.windMph, true},
        {"wind_gusts_10m", &snapshot.gustMph, false},
        {"wind_direction_10m", &snapshot.windDirDeg, false},
        {"precipitation", &snapshot.precipIn, false},
        {"cloud_cover", &snapshot.cloudPct, false},
        {"pressure_msl", &snapshot.pressureHpa, true},
        {"weather_code", &code, false},
    };
    for (const auto &field : fields) {
        switch (read(current, field.key, field.field)) {
        case Read::absent:
            // A missing optional value becomes 0 and cannot be told from a reported 0: no gust key
            // gives gustMph 0, while no pressure key refuses the whole snapshot.
            if (field.required)
                return std::nullopt;
            *field.field = 0;
            break;
        // A wrong type refuses the snapshot even for an optional key, so a humidity of "80" in
        // quotes yields nothing.
        case Read::invalid:
            return std::nullopt;
        case Read::number:
            break;
        }
    }
    // Tested before the conversion below, since casting a double outside the range of int is
    // undefined; 1e9 lies well inside a 32-bit int. A code of 3.7 would become 3.
    if (!std::isfinite(code) || std::abs(code) > 1e9)
        return std::nullopt;
    snapshot.code = int(std::trunc(code));
    snapshot.capturedAt = capturedAt;
    return snapshot;
}

// Unlike _snapshot(), there are no optional values: one missing or mistyped reading gives nothing.
std::optional<WeatherService::Air> WeatherService::_air(const QJsonObject &current)
{
    Air air;
    double humidity = 0;
    if (read(current, "temperature_2m", &air.tempC) != Read::number
        || read(current, "relative_humidity_2m", &humidity) != Read::number
        || read(current, "surface_pressure", &air.stationHpa) != Read::number)
        return std::nullopt;
    // Percent to fraction with a clamp: 55 becomes 0.55 and 104 becomes 1.0.
    air.humidity = std::clamp(humidity / 100.0, 0.0, 1.0);
    return air;
}

void WeatherService::fetch(double lat, double lon, const QObject *caller, SnapshotHandler done)
{
    auto keys = positionKeys(lat, lon);
    keys.append({QStringLiteral("current"),
                 QStringLiteral("temperature_2m,relative_humidity_2m,apparent_temperature,precipitation,weather_code,"
                                "wind_speed_10m,wind_direction_10m,wind_gusts_10m,cloud_cover,pressure_msl")});
    // These units must match the fields that _snapshot() fills (tempF, windMph, precipIn), because
    // it stores the numbers without converting them.
    keys.append({QStringLiteral("temperature_unit"), QStringLiteral("fahrenheit")});
    keys.append({QStringLiteral("wind_speed_unit"), QStringLiteral("mph")});
    keys.append({QStringLiteral("precipitation_unit"), QStringLiteral("inch")});
    keys.append({QStringLiteral("timezone"), QStringLiteral("auto")});
    // Copied so that the reply is stamped by the clock the call began with, even if setServices()
    // runs in between.
    const WeatherServices setup = services();
    const HttpGet request{address(setup.forecastUrl, QStringLiteral("/v1/forecast"), keys), setup.forecastTimeoutMs, {}};
    http(setup).getJson(request, JsonShape::object, caller, [setup, done = std::move(done)](std::optional<QJsonValue> reply) {
        // A failed request, or a reply without "current", ends as a value that is not an object
        // and so as an empty answer.
        const QJsonValue currentValue = reply ? reply->toObject().value(QLatin1String("current")) : QJsonValue();
        // The capture time is the clock's time when the reply arrives, not a time taken from the
        // reply.
        done(currentValue.isObject() ? _snapshot(currentValue.toObject(), clock(setup).now()) : std::nullopt);
    });
}

void WeatherService::fetchAir(double lat, double lon, const QObject *caller, AirHandler done)
{
    // Asks for no units, so the service's defaults apply, and _air() stores them as °C and hPa.
    // Adding fetch()'s unit keys here would make tempC wrong.
    auto keys = positionKeys(lat, lon);
    keys.append({QStringLiteral("current"), QStringLiteral("temperature_2m,relative_humidity_2m,surface_pressure")});
    keys.append({QStringLiteral("timezone"), QStringLiteral("auto")});
    const WeatherServices setup = services();
    const HttpGet request{address(setup.forecastUrl, QStringLiteral("/v1/forecast"), keys), setup.forecastTimeoutMs, {}};
    http(setup).getJson(request, JsonShape::object, caller, [done = std::move(done)](std::optional<QJsonValue> reply) {
        const QJsonValue currentValue = reply ? reply->toObject().value(QLatin1String("current")) : QJsonValue();
        done(currentValue.isObject() ? _air(currentValue.toObject()) : std::nullopt);
    });
}

void WeatherService::locateDetailed(const QObject *caller, LocationHandler done, const QString &placeText)
{
    // Each step runs only when the ones before it found nothing; the services are
    // read once so a call keeps its own addresses to the end.
    const WeatherServices setup = services();
    // Shared because several steps hold the handler, while a run takes one path and so answers
    // once at most. The steps are defined last to first, as each captures the next by value.
    auto answer = std::make_shared<LocationHandler>(std::move(done));
    QPointer<const QObject> guard(caller);
    // A QPointer is null both for no caller and for a destroyed one; this flag tells them apart. A
    // call without a caller runs on, while one whose caller has died stops without an answer,
    // before the raw pointer is passed along again.
    const bool hasCaller = caller != nullptr;
    auto gone = [guard, hasCaller] { return hasCaller && !guard; };

    auto viaIp = [setup, caller, answer, gone] {
        if (gone())
            return;
        const HttpGet request{address(setup.ipLocationUrl, QStringLiteral("/json/"), {}), setup.ipTimeoutMs, userAgent};
        http(setup).getJson(request, JsonShape::object, caller, [answer](std::optional<QJsonValue> reply) {
            const QJsonObject object = reply ? reply->toObject() : QJsonObject();
            const QJsonValue lat = object.value(QLatin1String("latitude"));
            const QJsonValue lon = object.value(QLatin1String("longitude"));
            // This service must send JSON numbers, whereas the geocoder's coordinates must be
            // strings. As the last step, it answers with nothing on failure.
            if (lat.isDouble() && lon.isDouble())
                (*answer)(Location{true, lat.toDouble(), lon.toDouble()});
            else
                (*answer)(std::nullopt);
        });
    };
    auto viaPlace = [setup, placeText, caller, answer, gone, viaIp] {
        if (gone())
            return;
        // A blank place skips the geocoder and goes straight to the network address.
        if (placeText.trimmed().isEmpty()) {
            viaIp();
            return;
        }
        // One result is requested because geocoderHit() reads just the first.
        const QList<QPair<QString, QString>> keys = {{QStringLiteral("q"), placeText},
                                                     {QStringLiteral("format"), QStringLiteral("jsonv2")},
                                                     {QStringLiteral("limit"), QStringLiteral("1")}};
        const HttpGet request{address(setup.geocoderUrl, QStringLiteral("/search"), keys), setup.geocoderTimeoutMs,
                              userAgent};
        // No reply, no hits and unusable coordinates all fall through to the network address.
        http(setup).getJson(request, JsonShape::array, caller, [answer, viaIp](std::optional<QJsonValue> reply) {
            const std::optional<Location> hit = reply ? geocoderHit(reply->toArray()) : std::nullopt;
            if (hit)
                (*answer)(hit);
            else
                viaIp();
        });
    };
    auto readPosition = [setup, caller, answer, gone, viaPlace](LocationPermission permission) {
        if (gone())
            return;
        // A refused permission is not an error: the search goes on with the typed place.
        if (permission != LocationPermission::granted) {
            viaPlace();
            return;
        }
        // With the default settings the limits of the three steps add up to 12 + 10 + 8 = 30
        // seconds, not counting a permission prompt.
        positions(setup).currentPosition(setup.positionTimeoutMs, caller,
                                    [answer, viaPlace](std::optional<GeoPosition> position) {
                                        if (position)
                                            (*answer)(Location{false, position->latitude, position->longitude});
                                        else
                                            viaPlace();
                                    });
    };
    const LocationPermission permission = positions(setup).permission();
    // Only denied leads to a request; any other state goes straight to readPosition(), which uses
    // the device if granted and otherwise moves on. Example: denied, refused again and a blank
    // place ends at the network address.
    if (permission == LocationPermission::denied)
        positions(setup).requestPermission(caller, readPosition);
    else
        readPosition(permission);
}

void WeatherService::locate(const QObject *caller, PositionHandler done, const QString &placeText)
{
    locateDetailed(
        caller,
        [done = std::move(done)](std::optional<Location> location) {
            // Drops the approximate flag, so a caller that must tell a rough position from an
            // exact one needs locateDetailed().
            done(location ? std::optional<Position>(Position{location->lat, location->lon}) : std::nullopt);
        },
        placeText);
}
