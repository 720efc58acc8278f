#pragma once

#include "cloud/backend_types.h"
#include "cloud/session_ticket.h"
#include "cloud/unended_sessions.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;
class QNetworkReply;
class SecureStorage;
class TimerScheduler;
class BackendClient;

// A function's successful reply: its status and its data (decoded when JSON).
struct FunctionResponse
{
    int status = 0;
    QJsonValue data;
    QByteArray body;
};

// One table request, built step by step and sent by one of the final calls:
//   client.from("rounds").select().eq("uuid", id).get()
class TableQuery
{
public:
    TableQuery(BackendClient &client, QString table);

    // All columns by default; a comma-separated column list otherwise.
    TableQuery &select(const QString &columns = QStringLiteral("*"));
    TableQuery &eq(const QString &column, const QJsonValue &value);
    TableQuery &gt(const QString &column, const QJsonValue &value);
    TableQuery &order(const QString &column, bool descending = true, bool nullsLast = true);
    TableQuery &range(int offset, int limit);

    // The rows the filters select.
    QFuture<QJsonArray> get();
    // Inserts one row (an object) or several (an array); returns the stored rows.
    QFuture<QJsonArray> insert(const QJsonValue &rows);
    // Sets `values` on the filtered rows; returns the changed rows.
    QFuture<QJsonArray> update(const QJsonObject &values);
    QFuture<void> remove();
    // Inserts the rows, merging those whose conflict columns match a stored row.
    // Without `returnRows` the backend answers without them (the result is empty).
    QFuture<QJsonArray> upsert(const QJsonArray &rows, const QString &onConflict, bool returnRows = true);

private:
    QFuture<QJsonArray> send(const QByteArray &method, const QByteArray &body, const QByteArray &prefer);

    BackendClient &_client;
    QString _table;
    QUrlQuery _query;
};

// The one client of the hosted backend: authentication with a kept, self-renewing
// session, tables, procedures, storage buckets and functions. Start-up creates one
// and installs it as the process-wide instance; tests construct as many as they
// need (one per simulated device).
//
// Every call is asynchronous; its future fails with AuthError, TableError,
// FunctionError or TransportError. Calls made while signed in carry the session's
// bearer token; a token close to its expiry is renewed first, and a call refused
// with an expired token renews once and is sent again. Concurrent calls share one
// renewal. A call belongs to the session it was made in: when that session ends
// (a sign-out, a renewal refused for good) or another begins while the call waits,
// it fails as refused for want of a session and is never sent. The session lives
// in secure storage only.
class BackendClient : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *sessionKey = "backend_session";

    struct Options
    {
        QUrl baseUrl;
        QString publishableKey;
        // Where the session is kept; none keeps it in memory for this run only.
        SecureStorage *storage = nullptr;
        const Clock *clock = nullptr;
        // Bounds the waits callers ask for; the real scheduler when none.
        TimerScheduler *scheduler = nullptr;
        // No answer within this time fails the request with a time-out.
        int transferTimeoutMs = 30000;
        // Sends the requests when given (it must outlive the client); a manager of
        // the client's own otherwise.
        QNetworkAccessManager *network = nullptr;
    };

    explicit BackendClient(Options options, QObject *parent = nullptr);
    ~BackendClient() override;

    // The process-wide client, once start-up has installed one.
    static BackendClient *instance();
    static void setInstance(BackendClient *client);

    QUrl baseUrl() const { return _options.baseUrl; }

    // Reads the kept session; an unreadable or missing one means signed out.
    void restoreSession();
    // A session was kept but could not be read at start (its keyring did not answer
    // or failed and no copy was found); false again once a session is set.
    bool sessionUnreadable() const { return _sessionUnreadable; }
    // Why the backend ended this device's session: it refused the session's renewal,
    // for a deleted account or for another reason it does not name. None again once a
    // session is set.
    enum class SessionEnd { none, ended, accountDeleted };
    SessionEnd sessionEnd() const { return _sessionEnd; }
    bool sessionEndedByBackend() const { return _sessionEnd != SessionEnd::none; }
    const std::optional<BackendSession> &session() const { return _session; }
    std::optional<BackendUser> currentUser() const;
    // The session held now (or the signed-out state), for work that goes on making
    // requests: it stops once the ticket no longer holds.
    SessionTicket sessionTicket() const;

    // Authentication.
    QFuture<void> signUp(const QString &email, const QString &password);
    QFuture<void> signInWithPassword(const QString &email, const QString &password);
    // A one-time code of the sign-up kind (or "recovery", "email").
    QFuture<void> verifyOtp(const QString &email, const QString &code, const QString &type = QStringLiteral("signup"));
    QFuture<void> resendSignup(const QString &email);
    QFuture<void> resetPasswordForEmail(const QString &email);
    // Forgets the session on this device at once, then ends it at the backend (renewing
    // it first when its token has expired); finishes once the backend step is over.
    // A backend that cannot be reached keeps the session in secure storage, and the
    // next answer of the backend to any request ends it there.
    QFuture<void> signOut();
    // The provider's sign-in address with a fresh PKCE challenge; the verifier is
    // kept for `sessionFromUrl`.
    QUrl oauthSignInUrl(const QString &provider, const QUrl &redirectTo);
    // Exchanges the code of a redirect address for a session.
    QFuture<void> sessionFromUrl(const QUrl &callback);

    // Tables and procedures.
    TableQuery from(const QString &table) { return TableQuery(*this, table); }
    // A procedure's reply; with a bound, no reply within it fails with a time-out.
    QFuture<QJsonValue> rpc(const QString &name, const QJsonObject &params = {}, int timeoutMs = 0);

    // Storage buckets.
    QFuture<void> upload(const QString &bucket, const QString &path, const QByteArray &bytes,
                         const QByteArray &contentType = "image/jpeg");
    QFuture<QByteArray> download(const QString &bucket, const QString &path);
    QFuture<void> removeObjects(const QString &bucket, const QStringList &paths);

    // Functions: an HTTP POST with a JSON body; with a bound, no reply within it
    // fails with status 0 (a time-out).
    QFuture<FunctionResponse> invoke(const QString &name, const QJsonValue &body = QJsonObject(), int timeoutMs = 0);

    // Takes a session as if the backend had just granted it (restore, tests of
    // services that only read the session).
    void adoptSession(const BackendSession &session, AuthEvent event = AuthEvent::signedIn);

signals:
    void authStateChanged(AuthEvent event);

private:
    friend class TableQuery;
    friend class SessionTicket;
    enum class Surface { auth, rest, storage, functions };

    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray contentType = "application/json";
        Surface surface = Surface::rest;
        bool authed = true;
        // Sent as the bearer token instead of the session's (a session already forgotten).
        QString bearer;
        int timeoutMs = 0;
    };
    struct Reply
    {
        int status = 0;
        QByteArray body;
        // Set when the request got no HTTP answer.
        std::optional<TransportError> failure;
    };
    using ReplyHandler = std::function<void(const Reply &)>;

    void perform(Request request, ReplyHandler done);
    // Sends `request` with the token of the session numbered `session`, renewing it
    // first when due; fails when that session is no longer the one held.
    void performIn(quint64 session, Request request, ReplyHandler done, bool retried);
    // The answer to a call whose session ended before it was sent.
    static Reply sessionGone();
    // A request whose success carries nothing.
    QFuture<void> performVoid(const Request &request);
    void sendNow(const Request &request, ReplyHandler done);
    void withFreshToken(std::function<void(bool ok)> proceed, bool force);
    void refreshSession(std::function<void(bool ok)> done);
    bool tokenNeedsRefresh() const;
    bool tokenNeedsRefresh(const BackendSession &session) const;
    static Request renewal(const QString &refreshToken);
    // Ends a session this device no longer holds at the backend: with its token while
    // that lives, else (or when refused) with the token of one renewal. It stays among
    // the unended sessions until the backend has ended it.
    void endAtBackend(const BackendSession &session, std::function<void()> done, bool renewed = false);
    void renewThenEnd(const QString &refreshToken, std::function<void()> done);
    // Ends, one after another, the sessions left while the backend was out of reach.
    void endUnendedSessions();
    // `done` of a backend step that ends sessions, counted while it runs.
    std::function<void()> countedEnding(std::function<void()> done);

    QFuture<void> authCall(const QString &path, const QUrlQuery &query, const QJsonObject &body, bool takesSession);
    void setSession(std::optional<BackendSession> session, AuthEvent event);
    void storeSession();

    static std::exception_ptr authFailure(const Reply &reply);
    static std::exception_ptr tableFailure(const Reply &reply);
    static std::exception_ptr functionFailure(const Reply &reply);
    static std::exception_ptr failureFor(Surface surface, const Reply &reply);

    qint64 nowMs() const;

    Options _options;
    QNetworkAccessManager *_network;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    std::optional<BackendSession> _session;
    // Counts the sessions this client has held: each sign-in and sign-out begins a
    // new one; a renewal keeps it.
    quint64 _sessionNumber = 0;
    bool _sessionUnreadable = false;
    SessionEnd _sessionEnd = SessionEnd::none;
    // Callers waiting for the renewal in flight; empty when none runs.
    std::vector<std::function<void(bool)>> _refreshWaiters;
    bool _refreshing = false;
    // The refresh token of the renewal in flight.
    QString _renewingToken;
    // The session signed out while its renewal was on its way: its answer ends it
    // at the backend, then `done` runs.
    struct LeftSession
    {
        BackendSession session;
        std::function<void()> done;
    };
    std::optional<LeftSession> _leftDuringRenewal;
    UnendedSessions _unended;
    // Backend steps ending sessions that are under way.
    int _endingSteps = 0;
    QString _pkceVerifier;
};
