#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class NetworkStatus;

// Whether the computer has any network connection, so that screens can say they
// are offline and choose on-device fallbacks. A report is a list of connection
// kinds; offline when every kind is "none" (an empty list too). Notifies only
// when `offline` changes (and once from `init`).
class ConnectivityService : public QObject
{
    Q_OBJECT
public:
    explicit ConnectivityService(NetworkStatus &status, QObject *parent = nullptr);

    bool offline() const { return _offline; }

    // Reads the current connectivity once, sets `offline` and notifies.
    void init();
    // Stops following the platform's reports.
    void dispose();

    static bool isOffline(const QStringList &kinds);

signals:
    void changed();

private:
    void onReport(const QStringList &kinds);

    NetworkStatus &_status;
    QMetaObject::Connection _sub;
    std::optional<QStringList> _lastReport;
    bool _offline = false;
};
