/*
 * Translates Qt's reachability and transport medium into a list of connection kinds. The
 * constructor loads a backend if there is none and listens to both change signals; each report
 * recomputes the list through current instead of using the signal's argument.
 */
#include "platform/network_status.h"

#include <QNetworkInformation>

namespace {

QStringList kindsOf(const QNetworkInformation *info)
{
    if (!info)
        return {QStringLiteral("other")};
    // Reachability decides first, and the medium counts only when some network is reachable: WiFi
    // with Disconnected gives "none", not "wifi".
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {QStringLiteral("none")};
    case QNetworkInformation::Reachability::Unknown:
        return {QStringLiteral("other")};
    default:
        break;
    }
    QStringList kinds;
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        kinds << QStringLiteral("ethernet");
        break;
    case QNetworkInformation::TransportMedium::WiFi:
        kinds << QStringLiteral("wifi");
        break;
    case QNetworkInformation::TransportMedium::Cellular:
        kinds << QStringLiteral("mobile");
        break;
    case QNetworkInformation::TransportMedium::Bluetooth:
        kinds << QStringLiteral("bluetooth");
        break;
    default:
        kinds << QStringLiteral("other");
        break;
    }
    return kinds;
}

} // namespace

QtNetworkStatus::QtNetworkStatus(QObject *parent) : NetworkStatus(parent)
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    // Loading a backend can fail. Then no signal is connected, and current answers "other" for as
    // long as the instance is null.
    if (QNetworkInformation *info = QNetworkInformation::instance()) {
        connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { emit reported(current()); });
        connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { emit reported(current()); });
    }
}

QStringList QtNetworkStatus::current()
{
    return kindsOf(QNetworkInformation::instance());
}
