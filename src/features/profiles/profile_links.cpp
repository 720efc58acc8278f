/*
 * Looks up a host name under a time limit and works out the addresses the profile screens open or
 * test. A lookup races a timer against the system's answer, and both share one callback that the
 * first to finish takes away.
 */
#include "features/profiles/profile_links.h"

#include "build_config.h"
#include "cloud/backend_client.h"
#include "support/timer_scheduler.h"

#include <QHostInfo>
#include <QUrl>

#include <memory>
#include <utility>

void SystemHostLookup::lookup(const QString &host, std::function<void(bool)> done)
{
    // Whichever comes first, the answer or the time limit, answers once.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    // Shared because the timer is set before the lookup has an id; -1 means there is nothing to
    // abort yet.
    auto lookupId = std::make_shared<int>(-1);
    const TimerScheduler::Id timer = _timers.schedule(limitMs, [answer, lookupId] {
        if (*lookupId >= 0)
            QHostInfo::abortHostLookup(*lookupId);
        // The callback is emptied before it is called, so the other path finds nothing left to
        // call.
        if (auto call = std::exchange(*answer, nullptr))
            call(false);
    });
    TimerScheduler *timers = &_timers;
    *lookupId = QHostInfo::lookupHost(host, &_replies, [answer, timers, timer](const QHostInfo &info) {
        timers->cancel(timer);
        // Only the first address is examined; a reply without an error but with no address counts
        // as offline.
        const bool online = info.error() == QHostInfo::NoError && !info.addresses().isEmpty()
                            && !info.addresses().first().toString().isEmpty();
        if (auto call = std::exchange(*answer, nullptr))
            call(online);
    });
}

QString productWebHost()
{
    const QString configured = QString::fromUtf8(BuildConfig::webHost);
    if (!configured.isEmpty())
        return configured;
    // The backend address in use: the running client's (which may point at the local
    // stand-in), else the build setting.
    const BackendClient *client = BackendClient::instance();
    const QString backendHost = client ? client->baseUrl().host()
                                       : QUrl(QString::fromUtf8(BuildConfig::backendUrl)).host();
    // An address without a host part, such as an empty one, ends up as localhost.
    return backendHost.isEmpty() ? QStringLiteral("localhost") : backendHost;
}

QString privacyPageAddress()
{
    return QString::fromUtf8(BuildConfig::privacyUrl);
}

QString supportEmailAddress()
{
    return QString::fromUtf8(BuildConfig::supportEmail);
}
