/*
 * Finds a rough position for a US place text by trying coarser and coarser sources. resolve()
 * splits the text into ZIP code, city and state, then chains the steps as callbacks, since
 * lookup() delivers its result through a callback that may run after resolve() has returned. The
 * steps share one flag that records whether the service answered the requests so far, and the
 * fallback result carries it to the caller.
 */
#include "features/events/geocoder.h"

#include "features/events/event_source.h"
#include "features/events/event_text.h"
#include "support/http_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

const QList<Geocoder::State> &Geocoder::states()
{
    // Positions are in degrees, with west longitudes negative.
    static const QList<State> table = {
        {"AL", "Alabama", 32.8, -86.8}, {"AK", "Alaska", 64.2, -152.5}, {"AZ", "Arizona", 34.3, -111.7},
        {"AR", "Arkansas", 34.9, -92.4}, {"CA", "California", 37.2, -119.5}, {"CO", "Colorado", 39.0, -105.5},
        {"CT", "Connecticut", 41.6, -72.7}, {"DE", "Delaware", 39.0, -75.5}, {"FL", "Florida", 28.6, -82.4},
        {"GA", "Georgia", 32.7, -83.4}, {"HI", "Hawaii", 20.9, -156.4}, {"ID", "Idaho", 44.4, -114.6},
        {"IL", "Illinois", 40.0, -89.2}, {"IN", "Indiana", 39.9, -86.3}, {"IA", "Iowa", 42.1, -93.5},
        {"KS", "Kansas", 38.5, -98.4}, {"KY", "Kentucky", 37.5, -85.3}, {"LA", "Louisiana", 31.1, -92.0},
        {"ME", "Maine", 45.4, -69.2}, {"MD", "Maryland", 39.0, -76.8}, {"MA", "Massachusetts", 42.3, -71.8},
        {"MI", "Michigan", 44.3, -85.4}, {"MN", "Minnesota", 46.3, -94.3}, {"MS", "Mississippi", 32.7, -89.7},
        {"MO", "Missouri", 38.4, -92.5}, {"MT", "Montana", 47.0, -109.6}, {"NE", "Nebraska", 41.5, -99.8},
        {"NV", "Nevada", 39.3, -116.6}, {"NH", "New Hampshire", 43.7, -71.6}, {"NJ", "New Jersey", 40.2, -74.7},
        {"NM", "New Mexico", 34.4, -106.1}, {"NY", "New York", 42.9, -75.5}, {"NC", "North Carolina", 35.6, -79.4},
        {"ND", "North Dakota", 47.5, -100.5}, {"OH", "Ohio", 40.3, -82.8}, {"OK", "Oklahoma", 35.6, -97.5},
        {"OR", "Oregon", 43.9, -120.6}, {"PA", "Pennsylvania", 40.9, -77.8}, {"RI", "Rhode Island", 41.7, -71.6},
        {"SC", "South Carolina", 33.9, -80.9}, {"SD", "South Dakota", 44.4, -100.2}, {"TN", "Tennessee", 35.9, -86.4},
        {"TX", "Texas", 31.5, -99.3}, {"UT", "Utah", 39.3, -111.7}, {"VT", "Vermont", 44.1, -72.7},
        {"VA", "Virginia", 37.5, -78.9}, {"WA", "Washington", 47.4, -120.4}, {"WV", "West Virginia", 38.6, -80.6},
        {"WI", "Wisconsin", 44.6, -89.9}, {"WY", "Wyoming", 43.0, -107.6}, {"DC", "District of Columbia", 38.9, -77.0},
    };
    return table;
}

// The whole trimmed text must be a code or a full name, in upper or lower case; a state inside a
// longer text is not found.
std::optional<QString> Geocoder::stateCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString upper = trimmed.toUpper();
    for (const State &state : states()) {
        if (upper == QLatin1String(state.code))
            return upper;
    }
    const QString lower = trimmed.toLower();
    for (const State &state : states()) {
        if (lower == QString::fromLatin1(state.name).toLower())
            return QString::fromLatin1(state.code);
    }
    return std::nullopt;
}

double Geocoder::miles(double lat1, double lon1, double lat2, double lon2)
{
    const double rad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    // h is the squared sine of half the angle between the two points: 0 for equal points, 1 for
    // opposite ones.
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::pow(std::sin(dLon / 2), 2);
    // The factor is twice the radius of 3958.8 miles, because atan2 yields half the angle. One
    // degree of latitude comes to about 69.1 miles.
    return 7917.6 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

void Geocoder::lookup(const QString &path, std::function<void(std::optional<LatLon>, bool)> done)
{
    const EventEnvironment &environment = EventEnvironment::current();
    QString base = environment.sites.base(QStringLiteral("postal")).toString();
    // The paths begin with a slash, so one left on the base would be doubled.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    HttpGet request{QUrl(base + path, QUrl::StrictMode), environment.geocoderTimeoutMs, QByteArray(userAgent)};
    request.maxBytes = environment.maxBytes;
    request.webOnly = true;
    environment.http->fetch(request, nullptr, [done = std::move(done)](const HttpOutcome &outcome) {
        // A 404 means the service knows no such place, which counts as a lasting answer; other
        // failures leave the question open.
        if (outcome.kind == HttpOutcome::Kind::status && outcome.status == 404)
            return done(std::nullopt, true);
        if (outcome.kind != HttpOutcome::Kind::ok)
            return done(std::nullopt, false);
        const QJsonDocument document = QJsonDocument::fromJson(outcome.body);
        if (!document.isObject())
            return done(std::nullopt, false);
        // A missing "places" member also reads as an empty array and so counts as a lasting "no
        // such place".
        const QJsonArray places = document.object().value(QStringLiteral("places")).toArray();
        if (places.isEmpty())
            return done(std::nullopt, true);
        const QJsonObject first = places.first().toObject();
        bool latOk = false, lonOk = false;
        // The coordinates are expected as JSON strings; a plain JSON number turns into an empty
        // string here and fails the conversion.
        const double lat = first.value(QStringLiteral("latitude")).toString().toDouble(&latOk);
        const double lon = first.value(QStringLiteral("longitude")).toString().toDouble(&lonOk);
        if (!latOk || !lonOk)
            return done(std::nullopt, false);
        done(LatLon{lat, lon}, true);
    });
}

void Geocoder::resolve(const QString &text, std::function<void(std::optional<LatLon>, bool)> done)
{
    static const QRegularExpression zipAtEnd = eventPattern(QStringLiteral("\\b(\\d{5})(?:-\\d{4})?$"));
    // A digit rules a part out as a city, which keeps numbered street addresses from being taken
    // for one.
    static const QRegularExpression cityWord(QStringLiteral("^[A-Za-z .\\-]+$"));
    const QString place = text.trimmed();
    if (place.isEmpty())
        return done(std::nullopt, true);

    QStringList parts;
    for (const QString &part : place.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    // A ZIP code counts only where it ends its part ("IL 62701", not "10250 Main St").
    QString zip;
    for (const QString &part : parts) {
        const QRegularExpressionMatch match = zipAtEnd.match(part);
        if (match.hasMatch()) {
            zip = match.captured(1);
            break;
        }
    }
    std::optional<QString> state;
    QString city;
    // "12 Oak St, Springfield, IL" gives city "Springfield" and state "IL"; the street fails both
    // tests. With several candidates the last state and the first city win.
    for (const QString &part : parts) {
        if (const std::optional<QString> code = stateCode(part)) {
            state = code;
        } else if (city.isEmpty() && cityWord.match(part).hasMatch()) {
            city = part;
        }
    }

    // Shared rather than copied by value: the lambdas below are copied into callbacks, and a later
    // step must see what an earlier request set.
    auto lasting = std::make_shared<bool>(true);
    // None of these lambdas captures the Geocoder itself; states() and lookup() are static, so a
    // pending request does not need the object.
    auto byState = [state, lasting, done] {
        if (state) {
            for (const State &row : states()) {
                if (*state == QLatin1String(row.code))
                    return done(LatLon{row.latitude, row.longitude}, *lasting);
            }
        }
        done(std::nullopt, *lasting);
    };
    auto byCity = [state, city, lasting, byState, done] {
        if (!state || city.isEmpty())
            return byState();
        // The city is escaped for the path: "St. Louis" in Missouri asks for "/us/MO/St.%20Louis".
        lookup(QStringLiteral("/us/") + *state + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(city)),
               [lasting, byState, done](std::optional<LatLon> position, bool answered) {
                   // A position found here is lasting even if the ZIP request failed. Without one,
                   // a failure of either request leaves the flag false, so the state's centre is
                   // reported as not lasting.
                   if (position)
                       return done(position, true);
                   *lasting = *lasting && answered;
                   byState();
               });
    };
    if (zip.isEmpty())
        return byCity();
    lookup(QStringLiteral("/us/") + zip, [lasting, byCity, done](std::optional<LatLon> position, bool answered) {
        if (position)
            return done(position, true);
        *lasting = answered;
        byCity();
    });
}
