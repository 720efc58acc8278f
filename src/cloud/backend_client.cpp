/*
 * Talks to the hosted backend over HTTP and holds the signed-in session. Table, procedure, storage
 * and function calls become a Request that `perform` sends with a fresh access token, while
 * sign-in calls use `sendNow` directly; each reply becomes a result or an exception in the
 * caller's promise. Calls that need a new token share one renewal, and `_sessionNumber` keeps a
 * waiting call from going out under another session. Signing out drops the session here at once,
 * then ends it at the backend; sessions not yet ended there wait in `_unended` for a later pass.
 */
#include "cloud/backend_client.h"

#include "support/future_then.h"

#include "cloud/retry_transient.h"

#include "platform/secure_storage.h"
#include "support/clock.h"
#include "support/error_log.h"
#include "support/network_access.h"
#include "support/timer_scheduler.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>

namespace {

BackendClient *g_instance = nullptr;

// Parses any JSON value, scalars included; nothing when the text is not JSON.
std::optional<QJsonValue> parseJson(const QByteArray &body)
{
    QJsonParseError error;
    // QJsonDocument wants an array or object at the top, so the brackets let a bare `true` parse
    // as the one item of an array. An empty body gives no item and `1,2` gives two; both are
    // refused.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

// The backend's own words from an error reply, whichever key it used.
QString messageOf(const QJsonObject &json, const QString &fallback)
{
    // The first key with a non-empty string wins. A value of another type reads as empty and is
    // passed over, so `{"error":{},"message":"No"}` gives "No".
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        const QString text = json.value(QLatin1String(key)).toString();
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

// Makes the secret half of the PKCE pair: 64 characters that need no escaping in a URL. `sizeof
// alphabet - 1` leaves out the closing zero byte, so the index runs from 0 to 65 over 66
// characters.
QString randomVerifier()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QString verifier;
    for (int i = 0; i < 64; ++i)
        verifier.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]));
    return verifier;
}

TransportError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    // Qt reports an aborted request as cancelled, so a cancelled request counts as a time-out
    // here.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return TransportError::Kind::timeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError::Kind::socket;
    default:
        return TransportError::Kind::http;
    }
}

// A session from the backend's token reply; its lifetime counts from `nowMs`.
BackendSession sessionFrom(const QJsonObject &json, qint64 nowMs)
{
    BackendSession session;
    session.accessToken = json.value(QStringLiteral("access_token")).toString();
    session.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    session.expiresInS = json.value(QStringLiteral("expires_in")).toInteger();
    // The expiry is worked out on this device's clock from the lifetime: 3600 seconds received at
    // 1,000,000 ms expire at 4,600,000 ms. A missing lifetime reads as 0, so such a token is due
    // for renewal at once.
    session.expiresAtMs = nowMs + session.expiresInS * 1000;
    session.user = BackendUser::fromJson(json.value(QStringLiteral("user")).toObject());
    return session;
}

// Whether a refused renewal means the backend has ended the session. It refuses a
// refresh token it no longer honours (revoked, used up, its session or user gone)
// with 400, 401, 403 or 404. Anything else, a rate limit (429), a server error or no
// answer at all, passes: the session is kept and the next call renews again.
bool renewalEndsSession(int status)
{
    return status == 400 || status == 401 || status == 403 || status == 404;
}

// The backend names a deleted account by this error code.
bool saysAccountGone(const QByteArray &body)
{
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    return json.value(QStringLiteral("error_code")).toString() == QLatin1String("user_not_found");
}

} // namespace

// ---------------------------------------------------------------- TableQuery

TableQuery::TableQuery(BackendClient &client, QString table) : _client(client), _table(std::move(table)) {}

// Replaces an earlier column list, as `order`, `range` and `upsert` replace their own items; `eq`
// and `gt` add to the query instead, so filters pile up.
TableQuery &TableQuery::select(const QString &columns)
{
    _query.removeAllQueryItems(QStringLiteral("select"));
    _query.addQueryItem(QStringLiteral("select"), columns);
    return *this;
}

static QString filterText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A whole number is written without a fraction or exponent, so 3.0 becomes `3`. Other
        // numbers get 17 significant digits, enough to read back the same double.
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

TableQuery &TableQuery::eq(const QString &column, const QJsonValue &value)
{
    // For column `id` and value 7 the query gains `id=eq.7`: the operator is part of the value,
    // not of the name.
    _query.addQueryItem(column, QStringLiteral("eq.") + filterText(value));
    return *this;
}

TableQuery &TableQuery::gt(const QString &column, const QJsonValue &value)
{
    _query.addQueryItem(column, QStringLiteral("gt.") + filterText(value));
    return *this;
}

TableQuery &TableQuery::order(const QString &column, bool descending, bool nullsLast)
{
    // A descending order on `created` with nulls last becomes `created.desc.nullslast`. The place
    // of nulls is always spelled out, so the result does not hang on the server's default.
    QString text = column + (descending ? QStringLiteral(".desc") : QStringLiteral(".asc"));
    text += nullsLast ? QStringLiteral(".nullslast") : QStringLiteral(".nullsfirst");
    _query.removeAllQueryItems(QStringLiteral("order"));
    _query.addQueryItem(QStringLiteral("order"), text);
    return *this;
}

// `offset` counts from zero: offset 40 with limit 20 asks for the 41st to the 60th row. Pages only
// fit together when the query also sets an order.
TableQuery &TableQuery::range(int offset, int limit)
{
    _query.removeAllQueryItems(QStringLiteral("offset"));
    _query.removeAllQueryItems(QStringLiteral("limit"));
    _query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    _query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    return *this;
}

QFuture<QJsonArray> TableQuery::get()
{
    return send("GET", {}, {});
}

QFuture<QJsonArray> TableQuery::insert(const QJsonValue &rows)
{
    // Takes one row as an object or several as an array. The Prefer value asks for the stored rows
    // back, so the caller gets them as the result.
    const QByteArray body = rows.isArray() ? QJsonDocument(rows.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(rows.toObject()).toJson(QJsonDocument::Compact);
    return send("POST", body, "return=representation");
}

// Changes the rows that the filters match, so `eq` or `gt` must be called before this; only the
// columns in `values` are sent.
QFuture<QJsonArray> TableQuery::update(const QJsonObject &values)
{
    return send("PATCH", QJsonDocument(values).toJson(QJsonDocument::Compact), "return=representation");
}

// Deletes the rows that the filters match, so they must be set before this call. With
// `return=minimal` no deleted rows come back, and the future carries only success or failure.
QFuture<void> TableQuery::remove()
{
    BackendClient::Request request;
    request.method = "DELETE";
    request.path = QStringLiteral("/rest/v1/") + _table;
    request.query = _query;
    request.headers.append(qMakePair(QByteArray("Prefer"), QByteArray("return=minimal")));
    return _client.performVoid(request);
}

// Inserts rows, but a row that collides with a stored one on the `onConflict` columns updates it
// instead of failing. Without `returnRows` the reply is empty, and the future then yields an empty
// array, which does not mean that nothing was written.
QFuture<QJsonArray> TableQuery::upsert(const QJsonArray &rows, const QString &onConflict, bool returnRows)
{
    _query.removeAllQueryItems(QStringLiteral("on_conflict"));
    _query.addQueryItem(QStringLiteral("on_conflict"), onConflict);
    return send("POST", QJsonDocument(rows).toJson(QJsonDocument::Compact),
                returnRows ? "resolution=merge-duplicates,return=representation"
                           : "resolution=merge-duplicates,return=minimal");
}

QFuture<QJsonArray> TableQuery::send(const QByteArray &method, const QByteArray &body, const QByteArray &prefer)
{
    BackendClient::Request request;
    request.method = method;
    request.path = QStringLiteral("/rest/v1/") + _table;
    request.query = _query;
    request.body = body;
    if (!prefer.isEmpty())
        request.headers.append(qMakePair(QByteArray("Prefer"), prefer));
    request.surface = BackendClient::Surface::rest;
    auto promise = startedPromise<QJsonArray>();
    QFuture<QJsonArray> future = promise->future();
    // The handler holds the promise and nothing of this query, so a TableQuery made as a temporary
    // may be gone before the reply comes.
    _client.perform(request, [promise](const BackendClient::Reply &reply) {
        if (std::exception_ptr error = BackendClient::failureFor(BackendClient::Surface::rest, reply))
            return failPromise(*promise, error);
        if (reply.body.trimmed().isEmpty()) {
            promise->addResult(QJsonArray());
            promise->finish();
            return;
        }
        const std::optional<QJsonValue> json = parseJson(reply.body);
        if (!json || !(json->isArray() || json->isObject()))
            return failPromise(*promise, std::make_exception_ptr(TransportError(TransportError::Kind::format,
                                                                         QStringLiteral("Malformed table reply"))));
        // A single object is wrapped, so callers deal with an array in both cases: `{"id":1}`
        // becomes `[{"id":1}]`. A bare number or string was refused above as malformed.
        promise->addResult(json->isArray() ? json->toArray() : QJsonArray{*json});
        promise->finish();
    });
    return future;
}

// ---------------------------------------------------------------- BackendClient

BackendClient::BackendClient(Options options, QObject *parent)
    : QObject(parent), _options(std::move(options)),
      _network(_options.network ? _options.network : NetworkAccess::create(this)), _unended(_options.storage)
{
    // After this the scheduler and the clock are never null, and the code below uses them
    // unchecked. Tests can pass their own to control time.
    if (!_options.scheduler) {
        _ownScheduler = std::make_unique<QtTimerScheduler>();
        _options.scheduler = _ownScheduler.get();
    }
    if (!_options.clock)
        _options.clock = &Clock::system();
}

BackendClient::~BackendClient()
{
    // Only the registered client clears the pointer, so destroying another one leaves the
    // registered instance in place.
    if (g_instance == this)
        g_instance = nullptr;
}

BackendClient *BackendClient::instance()
{
    return g_instance;
}

void BackendClient::setInstance(BackendClient *client)
{
    g_instance = client;
}

qint64 BackendClient::nowMs() const
{
    return _options.clock->nowMs();
}

std::optional<BackendUser> BackendClient::currentUser() const
{
    if (!_session)
        return std::nullopt;
    return _session->user;
}

SessionTicket BackendClient::sessionTicket() const
{
    return SessionTicket(*this, _sessionNumber,
                         _session ? std::optional<QString>(_session->user.id) : std::nullopt);
}

// Brings back the session of an earlier run. An expired access token is accepted here, as the
// first call that needs it renews it. Sessions still to be ended at the backend are loaded first,
// independently of whether a current one is found.
void BackendClient::restoreSession()
{
    _unended.load();
    if (!_options.storage)
        return;
    std::optional<QString> stored;
    try {
        stored = _options.storage->read(QLatin1String(sessionKey));
    } catch (const std::exception &) {
        ErrorLog::record(QStringLiteral("Session restore"), QStringLiteral("secure storage unreadable"));
        // Unreadable storage is not the same as no session: the flag keeps the two apart until a
        // session is set.
        _sessionUnreadable = true;
        return;
    }
    if (!stored)
        return;
    const std::optional<BackendSession> session =
        BackendSession::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
    if (!session)
        return;
    // Set directly and not through setSession, which would write back to storage what was just
    // read from it.
    _session = session;
    ++_sessionNumber;
    emit authStateChanged(AuthEvent::signedIn);
}

void BackendClient::adoptSession(const BackendSession &session, AuthEvent event)
{
    setSession(session, event);
}

// Every later change of the session passes through here. State and storage are brought up to date
// before the signal goes out, so listeners see the new session.
void BackendClient::setSession(std::optional<BackendSession> session, AuthEvent event)
{
    _session = std::move(session);
    // The number stands for one stay in an account. A renewal keeps it, so calls waiting for a new
    // token go on; a sign-in or sign-out raises it, and calls made before are then refused in
    // performIn.
    if (event != AuthEvent::tokenRefreshed && event != AuthEvent::userUpdated)
        ++_sessionNumber;
    // Only a new session clears the reason for the last end. When the session goes, `_sessionEnd`
    // keeps what refreshSession has just put there.
    if (_session) {
        _sessionUnreadable = false;
        _sessionEnd = SessionEnd::none;
    }
    storeSession();
    emit authStateChanged(event);
}

void BackendClient::storeSession()
{
    if (!_options.storage)
        return;
    try {
        if (_session)
            _options.storage->write(QLatin1String(sessionKey),
                                    QString::fromUtf8(QJsonDocument(_session->toJson()).toJson(QJsonDocument::Compact)));
        else
            _options.storage->remove(QLatin1String(sessionKey));
    } catch (const std::exception &) {
        // The session then lasts for this run only; nothing of it is logged.
        ErrorLog::record(QStringLiteral("Session storage"), QStringLiteral("secure storage refused the session"));
    }
}

bool BackendClient::tokenNeedsRefresh() const
{
    return _session && tokenNeedsRefresh(*_session);
}

bool BackendClient::tokenNeedsRefresh(const BackendSession &session) const
{
    const qint64 lifetimeMs = qMax<qint64>(0, session.expiresInS) * 1000;
    // Renews up to 30 seconds early, so a token does not run out on its way. A short lifetime
    // gives a smaller margin: 3600 seconds give 30, but 60 seconds give 15, as a fixed 30 would
    // cost such a token half its life. A lifetime of zero or less gives no margin.
    const qint64 marginMs = qMin<qint64>(30000, lifetimeMs / 4);
    return nowMs() >= session.expiresAtMs - marginMs;
}

BackendClient::Request BackendClient::renewal(const QString &refreshToken)
{
    Request request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/token");
    request.query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    request.body =
        QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refreshToken}}).toJson(QJsonDocument::Compact);
    request.surface = Surface::auth;
    // Without this the access token, which may have run out, would go along as the bearer; the
    // publishable key is sent instead.
    request.authed = false;
    return request;
}

// Calls `proceed` at once when there is no session or the token still has time left. While a
// renewal is running, even a call with a usable token waits for it, as the token is about to be
// replaced. `proceed` gets false when the renewal brought no new token.
void BackendClient::withFreshToken(std::function<void(bool)> proceed, bool force)
{
    if (!_session || (!force && !_refreshing && !tokenNeedsRefresh())) {
        proceed(true);
        return;
    }
    refreshSession(std::move(proceed));
}

void BackendClient::refreshSession(std::function<void(bool)> done)
{
    // Queued before the check, so callers that come during a renewal share its answer. Two
    // renewals side by side would send the same refresh token twice, and a renewal uses it up.
    _refreshWaiters.push_back(std::move(done));
    if (_refreshing)
        return;
    if (!_session) {
        auto waiters = std::move(_refreshWaiters);
        _refreshWaiters.clear();
        for (auto &waiter : waiters)
            waiter(false);
        return;
    }
    _refreshing = true;
    // Kept to recognise, when the answer comes, whether the session is still the one it was asked
    // for, and to let signOut see whose renewal is running.
    const QString sentToken = _session->refreshToken;
    _renewingToken = sentToken;
    sendNow(renewal(sentToken), [this, sentToken](const Reply &reply) {
        _refreshing = false;
        _renewingToken.clear();
        bool ok = false;
        const bool renewed = !reply.failure && reply.status >= 200 && reply.status < 300;
        const QJsonObject json = renewed ? QJsonDocument::fromJson(reply.body).object() : QJsonObject();
        // A sign-out or another sign-in while the refresh was on its way wins: its
        // answer belongs to a session that this device has left, which then ends
        // at the backend too.
        const bool current = _session && _session->refreshToken == sentToken;
        if (!current) {
            // Filled by signOut when it ended the session during this renewal. It is empty when
            // another sign-in took the session's place; that ending is then counted here, so no
            // clean-up pass starts beside it.
            std::optional<LeftSession> left = std::exchange(_leftDuringRenewal, std::nullopt);
            const std::function<void()> done = left ? left->done : countedEnding([] {});
            if (json.contains(QStringLiteral("access_token"))) {
                // The renewal worked and used up the sent token, so the new session is the one to
                // end. It replaces the old entry in `_unended`, and `true` stops a second renewal
                // if the backend refuses the logout.
                const BackendSession successor = sessionFrom(json, nowMs());
                _unended.keep(successor, sentToken);
                endAtBackend(successor, done, true);
            } else if (left && (reply.failure || !renewalEndsSession(reply.status))) {
                // The renewal got no lasting answer, so the old session may still be alive at the
                // backend and is ended with its own tokens.
                endAtBackend(left->session, done);
            } else {
                // Here the backend refused the token for good, or signOut left nothing behind. A
                // refused session is already over, so it need not be tried again.
                if (left)
                    _unended.forget(sentToken);
                done();
            }
        } else if (renewed) {
            if (json.contains(QStringLiteral("access_token"))) {
                BackendSession session = sessionFrom(json, nowMs());
                // A renewal reply may leave out the user; the account has not changed, so the
                // known one is carried over and not replaced by an empty one.
                if (!json.contains(QStringLiteral("user")))
                    session.user = _session->user;
                setSession(session, AuthEvent::tokenRefreshed);
                ok = true;
            }
        } else if (!reply.failure && renewalEndsSession(reply.status)) {
            // The backend no longer honours the refresh token: it ended this session.
            _sessionEnd = saysAccountGone(reply.body) ? SessionEnd::accountDeleted : SessionEnd::ended;
            // The reason is stored before this call, whose signal lets listeners ask for it. A
            // rate limit, server error or missing answer does not come here: the session stays and
            // the waiters get false.
            setSession(std::nullopt, AuthEvent::signedOut);
        }
        // Run only after the session is settled, since waiters read its token. The list is moved
        // out first because a waiter may start another renewal and so add to it while the loop
        // runs.
        auto waiters = std::move(_refreshWaiters);
        _refreshWaiters.clear();
        for (auto &waiter : waiters)
            waiter(ok);
    });
}

// Sends a call under the session of this moment. Without a session, or for a call that needs none,
// it goes out at once with the publishable key; otherwise the session's number is fixed here,
// before any waiting.
void BackendClient::perform(Request request, ReplyHandler done)
{
    if (!request.authed || !_session) {
        sendNow(request, std::move(done));
        return;
    }
    performIn(_sessionNumber, std::move(request), std::move(done), false);
}

void BackendClient::performIn(quint64 session, Request request, ReplyHandler done, bool retried)
{
    QPointer<BackendClient> self(this);
    // The result of the renewal is ignored on purpose of the checks that follow: a lost session is
    // caught by them, and after a passing failure the old token is still tried, so the caller gets
    // the backend's own answer.
    withFreshToken([self, session, request, done, retried](bool) {
        if (!self)
            return;
        // Signed out, or into another account, while the call waited: it is not sent,
        // neither with the next session's token nor without one.
        if (self->_sessionNumber != session || !self->_session) {
            done(sessionGone());
            return;
        }
        // Remembered to see later whether the token has changed. If two calls sent with token A
        // both get 401, the first renews to B; the second finds B in place of A and only sends
        // again.
        const QString usedToken = self->_session->accessToken;
        self->sendNow(request, [self, session, request, done, retried, usedToken](const Reply &reply) {
            // Only a first 401 within the same session leads to a second try. `retried` ends it
            // there: a second 401 goes to the caller, so a token that is refused again cannot
            // cause a loop.
            if (!self || retried || reply.failure || reply.status != 401 || self->_sessionNumber != session
                || !self->_session) {
                done(reply);
                return;
            }
            // Refused with an expired token: renew once (or take the renewal another
            // call already made) and send again.
            if (self->_session->accessToken != usedToken) {
                self->performIn(session, request, done, true);
                return;
            }
            // If the renewal fails, the caller gets the original 401 reply and not an error of the
            // renewal, which it never asked for.
            self->refreshSession([self, session, request, done, reply](bool ok) {
                if (!self || !ok) {
                    done(reply);
                    return;
                }
                self->performIn(session, request, done, true);
            });
        });
    }, false);
}

// Builds a refusal without touching the network. It has the shape of a backend answer with status
// 401, so failureFor turns it into the usual error for each kind of call, with this message.
BackendClient::Reply BackendClient::sessionGone()
{
    Reply reply;
    reply.status = 401;
    const QString message = QStringLiteral("Signed out before the request was sent");
    reply.body = QJsonDocument(QJsonObject{{QStringLiteral("message"), message},
                                           {QStringLiteral("code"), QStringLiteral("401")},
                                           {QStringLiteral("error"), message}})
                     .toJson(QJsonDocument::Compact);
    return reply;
}

void BackendClient::sendNow(const Request &request, ReplyHandler done)
{
    QUrl url = _options.baseUrl;
    // Appended to the base address's own path, so a base ending in `/api` keeps that part in front
    // of `/rest/v1/...`.
    url.setPath(url.path() + request.path);
    if (!request.query.isEmpty())
        url.setQuery(request.query);
    QNetworkRequest networkRequest(url);
    networkRequest.setRawHeader("apikey", _options.publishableKey.toUtf8());
    // A token given with the request comes first: logout uses it for a session that is no longer
    // the current one. Next comes the current session's token, and last the publishable key.
    const QString bearer = !request.bearer.isEmpty()              ? request.bearer
                           : (request.authed && _session) ? _session->accessToken
                                                          : _options.publishableKey;
    if (!bearer.isEmpty())
        networkRequest.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    if (!request.body.isEmpty() || request.method == "POST" || request.method == "PATCH")
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (_options.transferTimeoutMs > 0)
        networkRequest.setTransferTimeout(_options.transferTimeoutMs);

    QNetworkReply *reply = _network->sendCustomRequest(networkRequest, request.method, request.body);
    auto timedOut = std::make_shared<bool>(false);
    TimerScheduler::Id bound = 0;
    // This bounds the whole call, while Qt's transfer time-out above only ends a transfer that has
    // stopped moving. A slow reply that keeps trickling in is cut off only here.
    if (request.timeoutMs > 0) {
        QPointer<QNetworkReply> guarded(reply);
        bound = _options.scheduler->schedule(request.timeoutMs, [guarded, timedOut] {
            if (guarded && guarded->isRunning()) {
                *timedOut = true;
                // The flag is set first because abort emits `finished` at once, and the handler
                // below reads the flag to tell this time-out from other failures.
                guarded->abort();
            }
        });
    }
    TimerScheduler *scheduler = _options.scheduler;
    // With `this` as context the handler is dropped when the client is destroyed. The scheduler is
    // captured as a pointer, so the pending time-out can be cancelled as soon as the reply is in.
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done), timedOut, bound, scheduler] {
        reply->deleteLater();
        if (bound)
            scheduler->cancel(bound);
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        if (*timedOut) {
            // The status may already have arrived when the time ran out. It is reset, so a reply
            // cut off in its body cannot pass for a complete one with status 200.
            result.status = 0;
            result.failure = TransportError(TransportError::Kind::timeout, QStringLiteral("The backend did not answer in time"));
        } else if (result.status == 0) {
            // Status 0 means that no HTTP answer came. An answer such as 404 is not a failure at
            // this level: its status and body are handed on, and failureFor makes the error.
            const TransportError::Kind kind = kindOf(reply->error());
            result.failure = TransportError(kind, QStringLiteral("Backend request failed: ") + reply->errorString());
        }
        // The backend answers again: the sessions it could not end before are ended now.
        if (!result.failure && !isTransientStatus(result.status))
            endUnendedSessions();
        done(result);
    });
}

std::exception_ptr BackendClient::authFailure(const Reply &reply)
{
    const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
    return std::make_exception_ptr(
        AuthError(messageOf(json, QStringLiteral("Authentication failed (%1)").arg(reply.status))));
}

std::exception_ptr BackendClient::tableFailure(const Reply &reply)
{
    const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
    // The code in the body says more than the HTTP status, which only stands in when it is
    // missing: a bare 409 gives the code "409".
    QString code = json.value(QStringLiteral("code")).toString();
    if (code.isEmpty())
        code = QString::number(reply.status);
    return std::make_exception_ptr(
        TableError(messageOf(json, QStringLiteral("Request refused (%1)").arg(reply.status)), code));
}

std::exception_ptr BackendClient::functionFailure(const Reply &reply)
{
    // A body that is not JSON is kept as plain text, so the caller can still read what the
    // function answered.
    const QJsonValue body = parseJson(reply.body).value_or(QJsonValue(QString::fromUtf8(reply.body)));
    return std::make_exception_ptr(
        FunctionError(reply.status, body, QStringLiteral("Function failed (%1)").arg(reply.status)));
}

// Turns a reply into the error type that callers of this surface expect, or null for a status from
// 200 to 299. Callers test for null before they read the body.
std::exception_ptr BackendClient::failureFor(Surface surface, const Reply &reply)
{
    if (reply.failure) {
        // Function callers get a FunctionError even when no answer came, with status 0 and the
        // transport's kind, so one catch covers both; the other surfaces pass the TransportError
        // on.
        if (surface == Surface::functions)
            return std::make_exception_ptr(
                FunctionError(0, QJsonValue(), reply.failure->message(), reply.failure->kind()));
        return std::make_exception_ptr(*reply.failure);
    }
    if (reply.status >= 200 && reply.status < 300)
        return nullptr;
    switch (surface) {
    case Surface::auth:
        return authFailure(reply);
    case Surface::functions:
        return functionFailure(reply);
    case Surface::rest:
    case Surface::storage:
        return tableFailure(reply);
    }
    return tableFailure(reply);
}

// ---------------------------------------------------------------- auth

QFuture<void> BackendClient::authCall(const QString &path, const QUrlQuery &query, const QJsonObject &body,
                                      bool takesSession)
{
    Request request;
    request.method = "POST";
    request.path = path;
    request.query = query;
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.surface = Surface::auth;
    // These calls set up a session and do not use one, so they neither wait for a renewal nor send
    // the current session's token.
    request.authed = false;
    auto promise = startedPromise<void>();
    QFuture<void> future = promise->future();
    QPointer<BackendClient> self(this);
    sendNow(request, [self, promise, takesSession](const Reply &reply) {
        if (std::exception_ptr error = failureFor(Surface::auth, reply))
            return failPromise(*promise, error);
        const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
        // With `takesSession` a successful status is not enough: without an access token the call
        // fails as malformed. The session is set before the promise finishes, so whoever waits on
        // the future finds the user signed in.
        if (takesSession && self) {
            if (!json.contains(QStringLiteral("access_token")))
                return failPromise(*promise, std::make_exception_ptr(
                                          TransportError(TransportError::Kind::format, QStringLiteral("Malformed session reply"))));
            self->setSession(sessionFrom(json, self->nowMs()), AuthEvent::signedIn);
        }
        promise->finish();
    });
    return future;
}

QFuture<void> BackendClient::signUp(const QString &email, const QString &password)
{
    // The `false` means that the reply is not taken as a session; the user is signed in only once
    // verifyOtp has accepted the mailed code.
    return authCall(QStringLiteral("/auth/v1/signup"), {},
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, false);
}

QFuture<void> BackendClient::signInWithPassword(const QString &email, const QString &password)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
    return authCall(QStringLiteral("/auth/v1/token"), query,
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, true);
}

QFuture<void> BackendClient::verifyOtp(const QString &email, const QString &code, const QString &type)
{
    // An accepted code brings a session, so this also signs the user in, just as a password does.
    return authCall(QStringLiteral("/auth/v1/verify"), {},
                    {{QStringLiteral("email"), email}, {QStringLiteral("token"), code}, {QStringLiteral("type"), type}},
                    true);
}

QFuture<void> BackendClient::resendSignup(const QString &email)
{
    return authCall(QStringLiteral("/auth/v1/resend"), {},
                    {{QStringLiteral("email"), email}, {QStringLiteral("type"), QStringLiteral("signup")}}, false);
}

QFuture<void> BackendClient::resetPasswordForEmail(const QString &email)
{
    return authCall(QStringLiteral("/auth/v1/recover"), {}, {{QStringLiteral("email"), email}}, false);
}

// The future never fails: it finishes when the backend step is over, whatever came of it. A logout
// that got no lasting answer stays in `_unended` and is tried again later.
QFuture<void> BackendClient::signOut()
{
    auto promise = startedPromise<void>();
    QFuture<void> future = promise->future();
    if (!_session) {
        promise->finish();
        return future;
    }
    // The session ends on this device at once, whatever the backend answers; it is
    // kept aside until the backend has ended it too.
    const BackendSession ended = *_session;
    _unended.keep(ended);
    setSession(std::nullopt, AuthEvent::signedOut);
    const std::function<void()> done = countedEnding([promise] { promise->finish(); });
    // The running renewal is about to use up this refresh token, so a logout started now could act
    // on tokens already replaced. refreshSession takes over `_leftDuringRenewal` when its answer
    // arrives and calls `done` from there.
    if (_refreshing && _renewingToken == ended.refreshToken) {
        // Its renewal is on its way: the backend step goes on from its answer.
        _leftDuringRenewal = LeftSession{ended, done};
        return future;
    }
    endAtBackend(ended, done);
    return future;
}

// Logs one session out at the backend, whether or not it was ever the current one here. `renewed`
// says that its tokens are fresh from a renewal and allows no other, so the longest path is
// logout, 401, renewal, second logout. `done` runs once at the end of each path.
void BackendClient::endAtBackend(const BackendSession &session, std::function<void()> done, bool renewed)
{
    // An expired token would be refused: the session is renewed first.
    if (!renewed && tokenNeedsRefresh(session)) {
        renewThenEnd(session.refreshToken, std::move(done));
        return;
    }
    Request request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/logout");
    // This device's session only: the account's other devices stay signed in.
    request.query.addQueryItem(QStringLiteral("scope"), QStringLiteral("local"));
    request.surface = Surface::auth;
    // Passed along explicitly because the session has already left `_session`, which sendNow would
    // otherwise look at.
    request.bearer = session.accessToken;
    const QString refreshToken = session.refreshToken;
    sendNow(request, [this, done = std::move(done), refreshToken, renewed](const Reply &reply) {
        // Refused although this device thought the token alive (its clock differs).
        if (!renewed && !reply.failure && reply.status == 401)
            return renewThenEnd(refreshToken, done);
        // Ended, or refused for good. No answer, or one in passing: it is ended later.
        if (!reply.failure && !isTransientStatus(reply.status))
            _unended.forget(refreshToken);
        // Called after a failed logout too: the step count must go down and the sign-out must
        // complete even when the backend is out of reach.
        done();
    });
}

// Gets a working access token for a session that is to be ended. The result never becomes the
// current session; it goes only to endAtBackend and into `_unended`.
void BackendClient::renewThenEnd(const QString &refreshToken, std::function<void()> done)
{
    sendNow(renewal(refreshToken), [this, done = std::move(done), refreshToken](const Reply &reply) {
        // A failed or refused renewal leaves an empty object, so the check for an access token
        // below covers it as well.
        const QJsonObject json = (!reply.failure && reply.status >= 200 && reply.status < 300)
                                     ? QJsonDocument::fromJson(reply.body).object()
                                     : QJsonObject();
        if (json.contains(QStringLiteral("access_token"))) {
            // The renewal used the old refresh token up: its successor is the one to end.
            const BackendSession successor = sessionFrom(json, nowMs());
            _unended.keep(successor, refreshToken);
            return endAtBackend(successor, done, true);
        }
        // Refused for good: the session is over already. No answer, or one in passing:
        // it is ended later.
        if (!reply.failure && renewalEndsSession(reply.status))
            _unended.forget(refreshToken);
        done();
    });
}

// Tries again to end the sessions left over from earlier sign-outs, one after the other. sendNow
// calls it after each lasting answer, including the answers to the logouts sent from here.
void BackendClient::endUnendedSessions()
{
    // One pass at a time, and none while a sign-out's own backend step runs.
    if (_endingSteps > 0 || _unended.isEmpty())
        return;
    // Works on a copy, because endAtBackend removes or replaces entries of `_unended` along the
    // way. A session that fails again stays there for a later pass and is not repeated in this
    // one.
    auto left = std::make_shared<QList<BackendSession>>(_unended.all());
    // Counts the whole pass as one step. sendNow calls this method again before it hands over each
    // logout's reply, and the raised count makes that inner call return.
    const std::function<void()> finished = countedEnding([] {});
    auto next = std::make_shared<std::function<void()>>();
    *next = [this, left, finished, weak = std::weak_ptr<std::function<void()>>(next)] {
        // The function refers to itself only weakly, as a strong reference would keep it alive for
        // good. Whoever calls it holds it: first the local variable, then the callback of the
        // logout under way. When the last callback goes, so does the function.
        const std::shared_ptr<std::function<void()>> next = weak.lock();
        if (left->isEmpty())
            return finished();
        endAtBackend(left->takeFirst(), [next] { (*next)(); });
    };
    (*next)();
}

// Raises the count at once and lowers it when the returned function is called, so that function
// must be called exactly once. A missed call would keep the count above zero and block every later
// pass of endUnendedSessions.
std::function<void()> BackendClient::countedEnding(std::function<void()> done)
{
    ++_endingSteps;
    QPointer<BackendClient> self(this);
    // The count goes down before `done` runs, so work started by `done` already sees this step as
    // over. `done` runs even if the client is gone by then.
    return [self, done = std::move(done)] {
        if (self)
            --self->_endingSteps;
        done();
    };
}

// Starts a PKCE sign-in: the address carries only the SHA-256 hash of the verifier, and the
// verifier itself stays here until sessionFromUrl sends it with the code. Each call makes a new
// one, so only the address built last can be completed.
QUrl BackendClient::oauthSignInUrl(const QString &provider, const QUrl &redirectTo)
{
    _pkceVerifier = randomVerifier();
    const QByteArray challenge = QCryptographicHash::hash(_pkceVerifier.toUtf8(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrl url = _options.baseUrl;
    url.setPath(url.path() + QStringLiteral("/auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), provider);
    query.addQueryItem(QStringLiteral("redirect_to"), redirectTo.toString(QUrl::FullyEncoded));
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query);
    return url;
}

QFuture<void> BackendClient::sessionFromUrl(const QUrl &callback)
{
    const QUrlQuery query(callback);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // The provider sends no code when the sign-in was refused or broken off; its own description
    // is then the error message, if it gave one. The verifier is left as it is.
    if (code.isEmpty()) {
        QString message = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        if (message.isEmpty())
            message = QStringLiteral("The sign-in address carries no authorisation code.");
        auto promise = startedPromise<void>();
        failPromise(*promise, std::make_exception_ptr(AuthError(message)));
        return promise->future();
    }
    QUrlQuery grant;
    grant.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("pkce"));
    const QString verifier = _pkceVerifier;
    // Cleared before the request goes out, so a verifier is used for one exchange only, and a
    // failed one needs a new address from oauthSignInUrl.
    _pkceVerifier.clear();
    return authCall(QStringLiteral("/auth/v1/token"), grant,
                    {{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), verifier}}, true);
}

// ---------------------------------------------------------------- procedures, storage, functions

QFuture<QJsonValue> BackendClient::rpc(const QString &name, const QJsonObject &params, int timeoutMs)
{
    Request request;
    request.method = "POST";
    request.path = QStringLiteral("/rest/v1/rpc/") + name;
    request.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    request.timeoutMs = timeoutMs;
    auto promise = startedPromise<QJsonValue>();
    QFuture<QJsonValue> future = promise->future();
    perform(request, [promise](const Reply &reply) {
        if (std::exception_ptr error = failureFor(Surface::rest, reply))
            return failPromise(*promise, error);
        // A procedure that returns nothing sends an empty body, which becomes a null value and not
        // an error. A bare `true` or a number is a valid result too, as parseJson accepts scalars.
        if (reply.body.trimmed().isEmpty()) {
            promise->addResult(QJsonValue());
            promise->finish();
            return;
        }
        const std::optional<QJsonValue> json = parseJson(reply.body);
        if (!json)
            return failPromise(*promise, std::make_exception_ptr(
                                      TransportError(TransportError::Kind::format, QStringLiteral("Malformed procedure reply"))));
        promise->addResult(*json);
        promise->finish();
    });
    return future;
}

static QString objectPath(const QString &bucket, const QString &path)
{
    return QStringLiteral("/storage/v1/object/") + bucket + QLatin1Char('/')
           + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
}

QFuture<void> BackendClient::upload(const QString &bucket, const QString &path, const QByteArray &bytes,
                                    const QByteArray &contentType)
{
    Request request;
    request.method = "POST";
    request.path = objectPath(bucket, path);
    request.body = bytes;
    request.contentType = contentType;
    // Lets the upload replace an object already stored under this path; without it the backend
    // refuses a path that is taken.
    request.headers.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
    request.surface = Surface::storage;
    return performVoid(request);
}

// For calls whose reply body does not matter. The surface is copied out for the handler, as it
// decides which error type a refusal becomes.
QFuture<void> BackendClient::performVoid(const Request &request)
{
    auto promise = startedPromise<void>();
    QFuture<void> future = promise->future();
    const Surface surface = request.surface;
    perform(request, [promise, surface](const Reply &reply) {
        if (std::exception_ptr error = failureFor(surface, reply))
            return failPromise(*promise, error);
        promise->finish();
    });
    return future;
}

QFuture<QByteArray> BackendClient::download(const QString &bucket, const QString &path)
{
    Request request;
    request.method = "GET";
    request.path = objectPath(bucket, path);
    request.surface = Surface::storage;
    auto promise = startedPromise<QByteArray>();
    QFuture<QByteArray> future = promise->future();
    perform(request, [promise](const Reply &reply) {
        if (std::exception_ptr error = failureFor(Surface::storage, reply))
            return failPromise(*promise, error);
        // The bytes are passed on unparsed, so an empty object gives an empty array and not an
        // error.
        promise->addResult(reply.body);
        promise->finish();
    });
    return future;
}

QFuture<void> BackendClient::removeObjects(const QString &bucket, const QStringList &paths)
{
    Request request;
    request.method = "DELETE";
    request.path = QStringLiteral("/storage/v1/object/") + bucket;
    // All paths go in the body of one request, relative to the bucket that the address names.
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}})
                       .toJson(QJsonDocument::Compact);
    request.surface = Surface::storage;
    return performVoid(request);
}

QFuture<FunctionResponse> BackendClient::invoke(const QString &name, const QJsonValue &body, int timeoutMs)
{
    Request request;
    request.method = "POST";
    request.path = QStringLiteral("/functions/v1/") + name;
    request.body = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    // Makes each failure arrive as a FunctionError, with the function's status and answer or,
    // without an answer, status 0. AuthService relies on this when it chooses its message after a
    // failed deletion.
    request.surface = Surface::functions;
    request.timeoutMs = timeoutMs;
    auto promise = startedPromise<FunctionResponse>();
    QFuture<FunctionResponse> future = promise->future();
    perform(request, [promise](const Reply &reply) {
        if (std::exception_ptr error = failureFor(Surface::functions, reply))
            return failPromise(*promise, error);
        FunctionResponse response;
        response.status = reply.status;
        response.body = reply.body;
        // `data` is the parsed body, or the text itself when it is not JSON: `{"ok":true}` gives
        // an object and `done` a string. `body` keeps the raw bytes in both cases.
        response.data = parseJson(reply.body).value_or(QJsonValue(QString::fromUtf8(reply.body)));
        promise->addResult(response);
        promise->finish();
    });
    return future;
}
