/*
 * Reduces the platform's lists of connection kinds to one offline flag. init reads the current
 * state, later reports arrive in onReport through the connection made in the constructor, and
 * dispose cuts that connection.
 */
#include "cloud/connectivity_service.h"

#include "platform/network_status.h"

ConnectivityService::ConnectivityService(NetworkStatus &status, QObject *parent) : QObject(parent), _status(status)
{
    _sub = connect(&_status, &NetworkStatus::reported, this, &ConnectivityService::onReport);
}

bool ConnectivityService::isOffline(const QStringList &kinds)
{
    // One kind other than "none" is enough to count as online.
    for (const QString &kind : kinds) {
        if (kind != QLatin1String("none"))
            return false;
    }
    return true;
}

void ConnectivityService::init()
{
    _offline = isOffline(_status.current());
    emit changed();
}

void ConnectivityService::dispose()
{
    disconnect(_sub);
}

void ConnectivityService::onReport(const QStringList &kinds)
{
    // Consecutive equal reports say nothing new.
    if (_lastReport && *_lastReport == kinds)
        return;
    // Kept even when the flag stays the same, so the next report is compared with the latest one.
    _lastReport = kinds;
    const bool offline = isOffline(kinds);
    if (offline == _offline)
        return;
    _offline = offline;
    emit changed();
}
