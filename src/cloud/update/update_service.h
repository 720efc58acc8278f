#pragma once

#include "cloud/update/update_policy.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <memory>

class TimerScheduler;

// Reads the update policy: once per run from the cached copy
// "update_policy.json" in the application-support folder (so an offline start
// knows it), then on every check from the static host, caching what it gets.
// Every failure is silent and leaves the policy as it was. Notifies when the
// verdict for this build changes, and always when the cached copy is applied.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *cacheFileName = "update_policy.json";

    struct Options
    {
        // The remote "app_config.json".
        QUrl policyUrl;
        // Where the cache lives; empty: no cache.
        QString supportDirectory;
        // One GET waits at most this long.
        int timeoutMs = 6000;
        // Bounds the wait; the real scheduler when none.
        TimerScheduler *scheduler = nullptr;
        QString currentVersion = QStringLiteral("1.82.0");
        QString platform = QStringLiteral("windows");
    };

    explicit UpdateService(Options options, QObject *parent = nullptr);
    ~UpdateService() override;

    // Completes when done; never fails.
    QFuture<void> check();
    // The verdict of the current policy for this build.
    UpdateNeed need() const;
    const UpdatePolicy &policy() const { return _policy; }
    const QString &currentVersion() const { return _options.currentVersion; }
    const QString &platform() const { return _options.platform; }

signals:
    void changed();

private:
    QString cacheFile() const;
    void _set(const UpdatePolicy &policy);

    Options _options;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    UpdatePolicy _policy;
    bool _cacheTried = false;
    // Checks started and the newest whose answer was applied: an older answer never
    // overwrites a newer one.
    quint64 _checks = 0;
    quint64 _applied = 0;
};
