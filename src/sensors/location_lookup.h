#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class HttpClient;
class PositionSource;

// Where the place services live, how long each request may take, and where the
// device's position comes from.
struct LocationServices
{
    QUrl geocoderUrl;   // reverse geocoding and place search
    QUrl postcodeUrl;   // US postal codes
    QUrl ipLocationUrl; // place of this computer's address
    int reverseTimeoutMs = 10000;
    int searchTimeoutMs = 8000;
    int postcodeTimeoutMs = 8000;
    int ipTimeoutMs = 8000;
    int positionTimeoutMs = 15000;
    PositionSource *positions = nullptr; // the lookup's own source when null

    // The addresses of the build settings with the usual time-outs.
    static LocationServices fromBuild();
};

// Turns positions, typed text and postal codes into one-line place texts ("Tacoma, WA
// 98402", "Lyon, Auvergne-Rhône-Alpes, France") through public web services. Nothing
// is stored; every failure is simply no result. Answers are dropped when their caller
// object is gone.
class LocationLookup
{
public:
    static constexpr const char *userAgent = "Quivora/1.0 (archery app; location autofill)";
    static constexpr const char *noPositionError = "no position available";

    using PlaceHandler = std::function<void(std::optional<QString>)>;
    using PlacesHandler = std::function<void(QStringList)>;

    LocationLookup(HttpClient &http, PositionSource &positions, LocationServices services);

    // The process-wide lookup over the shared client, the system position source and
    // the build settings.
    static LocationLookup &shared();

    // The place of the device: its position's address, else the IP location; nothing
    // (the error noPositionError) when both fail.
    void fromDevice(const QObject *caller, PlaceHandler done);
    // Up to 5 distinct places matching `text`.
    void search(const QString &text, const QObject *caller, PlacesHandler done);
    // The town of a five-digit US postal code.
    void fromZip(const QString &zip, const QObject *caller, PlaceHandler done);

    // The place text of a geocoder "address" object; nothing without a place name.
    static std::optional<QString> _format(const QJsonObject &address);
    // The place text of an IP-location reply; nothing without a city.
    static std::optional<QString> _formatIp(const QJsonObject &reply);
    // A coordinate as its shortest decimal text.
    static QString coordinateText(double value);

    const LocationServices &services() const { return _services; }
    void setServices(const LocationServices &services) { _services = services; }

private:
    void _reverse(double latitude, double longitude, const QObject *caller, PlaceHandler done);
    void _fromIp(const QObject *caller, PlaceHandler done);
    QUrl address(const QUrl &base, const QString &pathAndQuery) const;
    PositionSource &positions() const { return _services.positions ? *_services.positions : _positions; }

    HttpClient &_http;
    PositionSource &_positions;
    LocationServices _services;
};
