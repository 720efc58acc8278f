#pragma once
// The local stand-in backend (tools/devbackend) in a child process, on a free
// loopback port with a fresh data folder, plus the test-only routes it offers:
// the mail outbox, the request log, the clock, fault switches.

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include "common/test_support.h"

#include <functional>
#include <stdexcept>
#include <type_traits>

class DevBackend
{
public:
    struct Options
    {
        int tokenTtlS = 3600;
        int pageLimit = 1000;
        QString key = QStringLiteral("test-publishable-key");
        // Print every code and link it mails, as `scripts/run` has it do.
        bool printMail = false;
        // Serve the /__test/ routes (the helpers below need them).
        bool testRoutes = true;
    };

    explicit DevBackend(Options options);
    DevBackend() : DevBackend(Options{}) {}
    ~DevBackend();
    DevBackend(const DevBackend &) = delete;
    DevBackend &operator=(const DevBackend &) = delete;

    bool isRunning() const { return _port != 0; }
    // Ends the stand-in and starts it again on the same port and data folder, as a
    // new run of it: what it keeps in its database stays, what it holds in memory goes.
    bool restart();
    QUrl baseUrl() const;
    QString key() const { return _options.key; }
    QString dataDir() const { return _data.path(); }
    // The stand-in's process id (its memory can be read from /proc).
    qint64 processId() const { return _process.processId(); }
    // The stand-in's resident memory in KiB (VmRSS), or -1 when it cannot be read.
    qint64 residentKiB() const;
    // Everything the stand-in has printed on its error output so far.
    QString printed();

    // The HTTP status of a request to the stand-in made as a client does (its key, and
    // `bearer` as the session's token when given); -1 when no answer came.
    int statusOf(const QByteArray &method, const QString &path, const QString &bearer, const QUrlQuery &query = {},
                 const QByteArray &body = {}) const;

    // The newest one-time code mailed to `email` (of kind "signup" or "recovery").
    QString lastCode(const QString &email, const QString &kind = QStringLiteral("signup"));
    QJsonArray outbox(const QString &email = {});
    // Requests in arrival order: {method, path, query, status, user} (user: the id of the
    // access token the request carried, null without one).
    QJsonArray log();
    void clearLog();
    int countRequests(const std::function<bool(const QJsonObject &)> &which);
    QJsonArray records(const QString &kind);
    QJsonArray rows(const QString &table);

    // The next `count` requests of `path` (a trailing "*" matches a prefix) fail.
    void failNext(const QString &path, int count, int status, const QJsonObject &body = {});
    void dropNext(const QString &path, int count);
    // The next `count` requests of `path` are answered as usual, but `delayMs` late.
    void delayNext(const QString &path, int count, int delayMs);
    void holdReplies(bool hold);
    // The next `count` requests of `path` are answered as usual when they arrive, but
    // their replies are kept back until `releaseHeld`; with `failStatus`, they fail
    // with it instead (nothing is applied), once released.
    void holdNext(const QString &path, int count, int failStatus = 0);
    void releaseHeld();
    // Forgets the faults of the calls above that have not struck yet.
    void clearFaults();
    void advanceClock(double seconds);
    void setPageLimit(int limit);
    void setCreatedAt(const QString &email, const QString &isoTime);
    void block(const QString &emailOrDevice);
    void queueAi(const QJsonObject &entry);
    // The next OAuth authorize redirects back with this error instead of a code.
    void refuseNextAuthorize(const QString &error, const QString &description);

    QJsonValue call(const QByteArray &method, const QString &route, const QJsonObject &body = {},
                    const QUrlQuery &query = {});

private:
    // A request with a JSON body to `path` of the stand-in.
    QNetworkRequest jsonRequest(const QString &path, const QUrlQuery &query) const;

    void start(quint16 port);

    Options _options;
    QTemporaryDir _data;
    QProcess _process;
    quint16 _port = 0;
    QString _printed;
};

// Runs the event loop until the future ends and returns its result (rethrowing its failure).
template<class T>
T awaitResult(QFuture<T> future, int timeoutMs = waitLimitMs)
{
    if (!waitUntil([&future] { return future.isFinished(); }, timeoutMs))
        throw std::runtime_error("future did not finish");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}
