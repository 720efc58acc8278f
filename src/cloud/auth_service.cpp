/*
 * Carries out the account actions by calling the backend client and reports each outcome through a
 * future. Simple actions go straight to the client, while sign-up, sign-out and deletion chain
 * calls, each started when the one before has finished. Google sign-in starts a loopback server,
 * opens the browser and waits for a callback, a time-out or a cancel; the three share one
 * GoogleWait, whose flag lets only the first of them act. Nothing about the signed-in state is
 * stored here: it is read from the client, whose auth events are passed on as signals.
 */
#include "cloud/auth_service.h"

#include "build_config.h"
#include "cloud/backend_client.h"
#include "cloud/device_id.h"
#include "cloud/google/loopback_callback_server.h"
#include "cloud/google/sign_in_page.h"
#include "platform/url_opener.h"
#include "support/future_then.h"
#include "support/timer_scheduler.h"

#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// Finishes `promise` with the outcome of a finished call whose success carries nothing.
void settle(QPromise<void> &promise, QFuture<void> finished)
{
    if (std::exception_ptr error = exceptionOf(finished))
        return failPromise(promise, error);
    promise.finish();
}

// The `state` that ties the browser's callback to this sign-in.
QString randomState()
{
    // Eight 32-bit words are 32 random bytes, which make 43 characters of URL-safe base64 once the
    // padding is dropped, so the text needs no escaping in a query.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl loopbackUrl(quint16 port, const QString &target)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target));
}

} // namespace

// One browser sign-in under way. The handlers and `_pendingGoogle` share ownership, so it stays
// valid when the member is cleared before the exchange has ended.
struct AuthService::GoogleWait
{
    std::shared_ptr<QPromise<void>> promise;
    QPointer<LoopbackCallbackServer> server;
    TimerScheduler::Id timer = 0;
    // Set by whichever of callback, time-out and cancel comes first; the others then return, so
    // the promise is finished only once.
    bool completed = false;
};

AuthService::AuthService(BackendClient &client, QObject *parent) : AuthService(client, Options{}, parent) {}

AuthService::AuthService(BackendClient &client, Options options, QObject *parent)
    : QObject(parent), _client(client), _options(options)
{
    // Missing options are replaced by owned objects here, so the other methods use both pointers
    // without a null check.
    if (!_options.opener) {
        _ownOpener = std::make_unique<DesktopUrlOpener>();
        _options.opener = _ownOpener.get();
    }
    if (!_options.scheduler) {
        _ownScheduler = std::make_unique<QtTimerScheduler>();
        _options.scheduler = _ownScheduler.get();
    }
    connect(&_client, &BackendClient::authStateChanged, this, [this](AuthEvent event) {
        emit authEvent(event);
        emit changed();
    });
}

AuthService::~AuthService()
{
    // The scheduler may belong to the caller and outlive this object, and the timer's callback
    // uses `this`, so it must be cancelled here.
    if (_pendingGoogle) {
        _options.scheduler->cancel(_pendingGoogle->timer);
        if (_pendingGoogle->server)
            _pendingGoogle->server->close();
    }
}

bool AuthService::signedIn() const
{
    const std::optional<BackendUser> current = _client.currentUser();
    // A session whose user has an empty id, as from a token reply without a user, does not count
    // as signed in.
    return current.has_value() && !current->id.isEmpty();
}

std::optional<BackendUser> AuthService::user() const
{
    return _client.currentUser();
}

QString AuthService::blockedMessage()
{
    return QStringLiteral("This device or email can't create a new account. If you think that's a mistake, email ")
           + QString::fromUtf8(BuildConfig::supportEmail) + QStringLiteral(" and we'll look into it.");
}

QFuture<bool> AuthService::isBlocked(const QString &email)
{
    const QJsonObject params{{QStringLiteral("p_email"), email},
                             {QStringLiteral("p_device_id"), DeviceId::get().value_or(QString())}};
    auto promise = startedPromise<bool>();
    whenFinished(this, _client.rpc(QStringLiteral("is_registration_blocked"), params),
                 [promise](QFuture<QJsonValue> finished) {
                     if (std::exception_ptr error = exceptionOf(finished))
                         return failPromise(*promise, error);
                     // An empty reply arrives as a null value, and null or any other value that is
                     // not a boolean reads as false.
                     promise->addResult(finished.result().toBool(false));
                     promise->finish();
                 });
    return promise->future();
}

QFuture<void> AuthService::signUp(const QString &email, const QString &password)
{
    auto promise = startedPromise<void>();
    whenFinished(this, isBlocked(email), [this, promise, email, password](QFuture<bool> finished) {
        // A check that fails ends the sign-up with its own error; the address is not registered on
        // an unknown answer.
        if (std::exception_ptr error = exceptionOf(finished))
            return failPromise(*promise, error);
        if (finished.result())
            return failPromise(*promise, std::make_exception_ptr(AuthError(blockedMessage())));
        whenFinished(this, _client.signUp(email, password),
                     [promise](QFuture<void> signedUp) { settle(*promise, signedUp); });
    });
    return promise->future();
}

QFuture<void> AuthService::verifySignupCode(const QString &email, const QString &code)
{
    return _client.verifyOtp(email, code, QStringLiteral("signup"));
}

QFuture<void> AuthService::resendConfirmation(const QString &email)
{
    return _client.resendSignup(email);
}

QFuture<void> AuthService::sendPasswordReset(const QString &email)
{
    return _client.resetPasswordForEmail(email);
}

QFuture<void> AuthService::signIn(const QString &email, const QString &password)
{
    return _client.signInWithPassword(email, password);
}

QFuture<void> AuthService::signOut()
{
    if (!_beforeSignOut || !_client.session())
        return _client.signOut();
    auto promise = startedPromise<void>();
    // The step runs while the session still exists, so its requests can carry the token. Its
    // future is not looked at, so a failure goes no further.
    whenFinished(this, _beforeSignOut(), [this, promise](QFuture<void>) {
        whenFinished(this, _client.signOut(), [promise](QFuture<void> signedOut) { settle(*promise, signedOut); });
    });
    return promise->future();
}

QFuture<void> AuthService::deleteAccount()
{
    if (!_client.session())
        return doneFuture();
    const QJsonObject body{{QStringLiteral("device_id"), DeviceId::get().value_or(QString())}};
    auto promise = startedPromise<void>();
    whenFinished(this, _client.invoke(QStringLiteral("delete-account"), body),
                 [this, promise](QFuture<FunctionResponse> finished) {
                     try {
                         // The future has finished already, so this does not block; it rethrows
                         // the stored error for the handlers below.
                         finished.waitForFinished();
                     } catch (const FunctionError &refusal) {
                         // A call that got no answer at all also arrives as a FunctionError, with
                         // status 0, and so gets the second message.
                         const char *message = refusal.status() == 401 ? signInAgainMessage : deleteFailedMessage;
                         return failPromise(*promise, std::make_exception_ptr(AuthError(QString::fromUtf8(message))));
                     } catch (...) {
                         return failPromise(*promise, std::current_exception());
                     }
                     // Calls the client and not this class's signOut, so the before-sign-out step
                     // does not run for an account that is already deleted.
                     whenFinished(this, _client.signOut(),
                                  [promise](QFuture<void> signedOut) { settle(*promise, signedOut); });
                 });
    return promise->future();
}

// The desktop Google sign-in: a loopback server receives the browser's redirect,
// whose code the client exchanges for a session. The server lives from the start
// until the wait ends (callback, time-out or cancel) and the answer is sent.
QFuture<void> AuthService::signInWithGoogle()
{
    const QString state = randomState();
    auto *server = new LoopbackCallbackServer(state, this);
    // Listening comes before the browser opens: with the port taken, the user gets the message and
    // no browser page.
    if (!server->listen(_options.googlePort)) {
        delete server;
        return failedFuture<void>(std::make_exception_ptr(AuthError(QString::fromUtf8(portTakenMessage))));
    }
    auto wait = std::make_shared<GoogleWait>();
    wait->promise = startedPromise<void>();
    wait->server = server;
    _pendingGoogle = wait;

    connect(server, &LoopbackCallbackServer::callbackReceived, this, [this, wait](const QString &target) {
        if (wait->completed)
            return;
        wait->completed = true;
        _options.scheduler->cancel(wait->timer);
        wait->server->stopServing();
        // From here the sign-in no longer counts as waiting, so a cancel during the exchange does
        // nothing. The server stays, as the browser still needs its answer.
        if (_pendingGoogle == wait)
            _pendingGoogle = nullptr;
        exchangeGoogleCallback(wait, target);
    });
    wait->timer = _options.scheduler->schedule(_options.googleWaitMs, [this, wait] {
        if (wait->completed)
            return;
        wait->completed = true;
        finishGoogleWait(wait, std::make_exception_ptr(AuthError(QString::fromUtf8(timedOutMessage))));
    });

    QUrl authorize = _client.oauthSignInUrl(QStringLiteral("google"),
                                            loopbackUrl(server->port(), QString::fromLatin1(LoopbackCallbackServer::callbackPath)));
    QUrlQuery query(authorize);
    query.addQueryItem(QStringLiteral("state"), state);
    authorize.setQuery(query);
    _options.opener->open(authorize);
    return wait->promise->future();
}

void AuthService::cancelGoogleSignIn()
{
    // A copy, not a reference to the member: finishGoogleWait clears `_pendingGoogle` and still
    // needs the wait afterwards to finish its promise.
    const std::shared_ptr<GoogleWait> wait = _pendingGoogle;
    if (!wait || wait->completed)
        return;
    wait->completed = true;
    _options.scheduler->cancel(wait->timer);
    finishGoogleWait(wait, std::make_exception_ptr(GoogleSignInCancelled()));
}

// Exchanges the code first and answers the browser after, so its page tells the truth.
void AuthService::exchangeGoogleCallback(const std::shared_ptr<GoogleWait> &wait, const QString &target)
{
    // The server reports only the path and query, so the full address is rebuilt for the client,
    // which reads the code from it.
    const QUrl callback = loopbackUrl(wait->server->port(), target);
    whenFinished(this, _client.sessionFromUrl(callback), [this, wait](QFuture<void> finished) {
        const std::exception_ptr error = exceptionOf(finished);
        if (wait->server)
            wait->server->answerCallback(signInPage(!error));
        finishGoogleWait(wait, error);
    });
}

// The common end of all three outcomes; a null `error` means success. The server is closed and the
// member cleared before the promise settles, so whoever reacts to the result can start a new
// sign-in.
void AuthService::finishGoogleWait(const std::shared_ptr<GoogleWait> &wait, std::exception_ptr error)
{
    if (wait->server) {
        wait->server->close();
        wait->server->deleteLater();
    }
    if (_pendingGoogle == wait)
        _pendingGoogle = nullptr;
    if (error)
        return failPromise(*wait->promise, error);
    wait->promise->finish();
}
