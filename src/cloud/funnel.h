#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class AppDatabase;
class ArcherRepository;
class AuthService;
class BackendClient;
class Clock;

// Product-usage events sent to the backend procedure `log_funnel_event`, fire and
// forget: no caller waits, a reply is not awaited longer than 8 s, and every
// failure is dropped. Some events go out once per installation (remembered in
// the setting "funnel_once_<event>").
class Funnel : public QObject
{
    Q_OBJECT
public:
    static constexpr int sendBoundMs = 8000;

    static Funnel &instance();

    // The backend client the events go through; the process-wide one when unset.
    void setClient(BackendClient *client) { _client = client; }
    void setClock(const Clock *clock) { _clock = clock; }

    void log(const QString &event, const QJsonObject &props = {});
    // Logs the event unless it was logged once before; nothing without a database.
    void logOnce(const QString &event, const QJsonObject &props = {});

    // Near the end of start-up: remembers the database, logs "first_open" once and
    // "app_open", and follows the sign-in and the archer list.
    void attach(ArcherRepository &archers, AuthService &auth, AppDatabase &database);
    // Forgets what attach set (tests that start a new "run").
    void detach();

    bool homeViewed() const { return _homeViewed; }

private:
    Funnel() = default;
    void _send(const QString &event, const QJsonObject &props);
    void _checkSteps();

    BackendClient *_client = nullptr;
    const Clock *_clock = nullptr;
    AppDatabase *_database = nullptr;
    QPointer<ArcherRepository> _archers;
    QPointer<AuthService> _auth;
    QList<QMetaObject::Connection> _connections;
    bool _homeViewed = false;
};
