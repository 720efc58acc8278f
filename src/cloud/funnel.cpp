/*
 * Reports the steps of a user's first use, from first opening to the home view, as events to the
 * backend. attach connects the account and profile signals to _checkSteps, which works out from
 * the current state which steps have been reached. Steps that count once per installation go
 * through logOnce and a setting in the database; the others go straight to log.
 */
#include "cloud/funnel.h"

#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/device_id.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "support/clock.h"

#include <QFutureWatcher>

namespace {

// Compared with an age in whole milliseconds times 1000: 3,599,999 ms gives 3,599,999,000 and
// still counts as new, while 3,600,000 ms, one full hour, does not.
constexpr qint64 accountAgeLimitMicros = 3'599'999'999;

QString onceKey(const QString &event)
{
    return QStringLiteral("funnel_once_") + event;
}

} // namespace

Funnel &Funnel::instance()
{
    static Funnel funnel;
    return funnel;
}

void Funnel::log(const QString &event, const QJsonObject &props)
{
    _send(event, props);
}

void Funnel::_send(const QString &event, const QJsonObject &props)
{
    // Without a device id or a client the event is dropped, not queued.
    const std::optional<QString> deviceId = DeviceId::get();
    if (!deviceId)
        return;
    BackendClient *client = _client ? _client : BackendClient::instance();
    if (!client)
        return;
    const QJsonObject params{{QStringLiteral("p_device_id"), *deviceId},
                             {QStringLiteral("p_event"), event},
                             {QStringLiteral("p_platform"), QStringLiteral("windows")},
                             {QStringLiteral("p_app_version"), QStringLiteral("1.82.0")},
                             {QStringLiteral("p_props"), props}};
    // The reply and any failure are dropped; the watcher only keeps the future
    // observed until it ends, so a stored failure is never rethrown anywhere.
    auto *watcher = new QFutureWatcher<QJsonValue>(this);
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(client->rpc(QStringLiteral("log_funnel_event"), params, sendBoundMs));
}

void Funnel::logOnce(const QString &event, const QJsonObject &props)
{
    if (!_database)
        return;
    try {
        if (_database->getSetting(onceKey(event)))
            return;
        // Marked before sending, so the event goes out at most once: a failed send is not
        // repeated, and if the mark can't be stored nothing is sent.
        _database->setSetting(onceKey(event), QStringLiteral("1"));
    } catch (const std::exception &) {
        return;
    }
    log(event, props);
}

void Funnel::attach(ArcherRepository &archers, AuthService &auth, AppDatabase &database)
{
    // Drops earlier connections, so attaching again doesn't make _checkSteps run twice per change.
    detach();
    // Must be set before the first logOnce, which does nothing without a database.
    _database = &database;
    _archers = &archers;
    _auth = &auth;
    logOnce(QStringLiteral("first_open"));
    log(QStringLiteral("app_open"), {{QStringLiteral("signed_in"), auth.signedIn()}});
    _connections << connect(&auth, &AuthService::changed, this, &Funnel::_checkSteps);
    _connections << connect(&archers, &ArcherRepository::changed, this, &Funnel::_checkSteps);
    // Covers a user who was signed in before the signals were connected.
    _checkSteps();
}

void Funnel::detach()
{
    for (const auto &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    _database = nullptr;
    _archers = nullptr;
    _auth = nullptr;
    _homeViewed = false;
}

void Funnel::_checkSteps()
{
    if (!_auth || !_archers)
        return;
    const std::optional<BackendUser> user = _auth->user();
    if (!_auth->signedIn() || !user) {
        // Signing out re-arms the home view event for the next sign-in.
        _homeViewed = false;
        return;
    }
    const QJsonObject provider{{QStringLiteral("provider"), user->provider().value_or(QStringLiteral("email"))}};
    const QDateTime created = QDateTime::fromString(user->createdAt, Qt::ISODateWithMs);
    const Clock &clock = _clock ? *_clock : Clock::system();
    // An unreadable creation date gives age 0, but the validity test below still sends it down the
    // path of an existing account.
    const qint64 ageMicros = created.isValid() ? created.msecsTo(clock.now()) * 1000 : 0;
    if (!created.isValid() || ageMicros > accountAgeLimitMicros) {
        logOnce(QStringLiteral("signin_succeeded"), provider);
    } else {
        logOnce(QStringLiteral("account_created"), provider);
        if (_archers->hasProfiles())
            logOnce(QStringLiteral("profile_created"));
    }
    // Logged once per sign-in, as soon as a profile exists, for new and existing accounts alike.
    if (!_homeViewed && _archers->hasProfiles()) {
        _homeViewed = true;
        log(QStringLiteral("app_home_viewed"));
    }
}
