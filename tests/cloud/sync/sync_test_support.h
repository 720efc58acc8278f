#pragma once
// Simulated devices for the sync suites: each has its own database file, backend
// client, auth state, clock and scheduler, all against one stand-in backend.

#include "cloud/auth_service.h"
#include "cloud/sync_service.h"
#include "data/app_database.h"

#include "cloud/cloud_test_support.h"
#include "frame/manual_scheduler.h"
#include "sync_memory_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

#include <functional>
#include <memory>

// A sync run is a long chain of posted hops: the devices' waits deliver a few
// generations of them a turn before they poll the platform.
constexpr int kSyncPostedGenerations = 16;

struct SyncDevice
{
    explicit SyncDevice(DevBackend &backend, QDateTime start = QDateTime::currentDateTime())
        : clock(start), remote(backend, &clock),
          database(AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")))), auth(*remote.client),
          sync(*database, auth, clock, &scheduler)
    {
        unsynced();
    }
    // A device of the in-process backend, its database in memory.
    SyncDevice(SyncMemoryBackend &backend, QDateTime start)
        : clock(start), network(backend.network()),
          remote(backend.baseUrl(), backend.key(), network.get(), &clock, nullptr),
          database(AppDatabase::openFile(QStringLiteral(":memory:"))), auth(*remote.client),
          sync(*database, auth, clock, &scheduler)
    {
        unsynced();
    }

    // A test's files need not survive a power cut: commits skip the disk flush.
    void unsynced() { database->db().execute(QStringLiteral("PRAGMA synchronous = OFF")); }

    // Signs up (or in) and waits for the run the sign-in starts.
    void signUp(DevBackend &backend, const QString &email)
    {
        remote.signUp(backend, email);
        settle();
    }
    void signIn(const QString &email)
    {
        awaitResult(remote.client->signInWithPassword(email, QStringLiteral("archery-123")));
        settle();
    }
    // Takes a session of the in-process backend.
    void signIn(const BackendSession &session)
    {
        remote.client->adoptSession(session);
        settle();
    }
    QString userId() const { return remote.userId(); }

    // Runs until no run is going and none is queued; timers fire as their time comes.
    void settle(int timeoutMs = waitLimitMs)
    {
        waitUntil(
            [this] {
                if (!sync.running() && scheduler.active() > 0)
                    scheduler.advance(SyncService::debounceMs);
                return !sync.running() && scheduler.active() == 0;
            },
            timeoutMs, kSyncPostedGenerations);
    }
    // One run, to its end (retries of transient failures included).
    void run()
    {
        QFuture<void> future = sync.syncNow();
        waitUntil(
            [&] {
                if (!future.isFinished() && scheduler.active() > 0)
                    scheduler.advance(2000);
                return future.isFinished();
            },
            waitLimitMs, kSyncPostedGenerations);
        settle();
    }

    SqlConnection &db() { return database->db(); }
    qint64 now() const { return clock.nowMs(); }
    // Moves this device's clock (and its timers) on.
    void tick(qint64 ms = 1) { clock.advanceMs(ms); }

    // A live archer (and the id), stamped now.
    qint64 addArcher(const QString &name)
    {
        tick();
        return db().insert(QStringLiteral("archers"),
                           {{QStringLiteral("name"), name},
                            {QStringLiteral("created_at"), now()},
                            {QStringLiteral("uuid"), AppDatabase::newUuid()},
                            {QStringLiteral("updated_at"), now()}});
    }
    void edit(const QString &table, qint64 id, const QString &column, const QVariant &value)
    {
        tick();
        db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = ?, updated_at = ? WHERE id = ?").arg(table, column),
                       {value, now(), id});
    }
    QVariant value(const QString &table, const QString &column, const QString &uuid)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE uuid = ?").arg(column, table), {uuid});
    }
    QString uuidOf(const QString &table, qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT uuid FROM %1 WHERE id = ?").arg(table), {id}).toString();
    }
    int count(const QString &table, const QString &where = QStringLiteral("1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }

    TempDataDir dir;
    FakeClock clock;
    ManualScheduler scheduler;
    std::unique_ptr<QNetworkAccessManager> network;
    TestDevice remote;
    std::unique_ptr<AppDatabase> database;
    AuthService auth;
    SyncService sync;
};

// The user's answer when another account signs in while rows made signed out wait:
// `keep` as it is then; the number of rows asked about goes to `asked`, the whole
// question to `question` when given.
inline std::function<QFuture<bool>(const SyncService::SignedOutChanges &)>
answerKeepUnsent(int &asked, const bool &keep, SyncService::SignedOutChanges *question = nullptr)
{
    return [&asked, &keep, question](const SyncService::SignedOutChanges &changes) {
        asked = changes.rows;
        if (question)
            *question = changes;
        QPromise<bool> promise;
        promise.start();
        promise.addResult(keep);
        promise.finish();
        return promise.future();
    };
}
