/*
 * Adapts AuthService to the AccountLink interface that the profile screens talk to. Account
 * operations start in the service and return a future, and finish turns its outcome into one Done
 * call carrying either nothing or an AccountFailure. Alongside that, the service's authEvent
 * signal keeps _signedOutCause up to date, mirrored to the settings when there are some. The
 * notice getters combine that cause with the live sign-in state, so a cause counts only while
 * nobody is signed in.
 */
#include "features/profiles/auth_account_link.h"

#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "data/app_database.h"
#include "support/future_then.h"

namespace {

const QString otherSentence = QStringLiteral("Something went wrong. Check your connection and try again.");

// Rethrows the stored exception so that its type picks the kind. The pointer must not be null,
// which finish ensures by calling this only when the future holds an error. Only an AuthError's
// own message is passed on.
AccountFailure failureFrom(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GoogleSignInCancelled &) {
        return {AccountFailure::Kind::GoogleCancelled, {}};
    } catch (const AuthError &refusal) {
        return {AccountFailure::Kind::Auth, refusal.message()};
    } catch (...) {
        return {AccountFailure::Kind::Other, otherSentence};
    }
}

} // namespace

AuthAccountLink::AuthAccountLink(AuthService &auth, QObject *parent) : AccountLink(), _auth(auth)
{
    // The base class is built without a parent, so ownership is set here.
    setParent(parent);
    // The cause is noted before the screens hear of the change.
    connect(&_auth, &AuthService::authEvent, this, &AuthAccountLink::noteAuthEvent);
    connect(&_auth, &AuthService::changed, this, &AccountLink::changed);
}

AuthAccountLink::AuthAccountLink(AuthService &auth, AppDatabase &settings, QObject *parent)
    : AuthAccountLink(auth, parent)
{
    _settings = &settings;
    // Reading the stored cause lets the notice survive a restart; a missing setting counts as no
    // cause.
    _signedOutCause = settings.getSetting(QLatin1String(signedOutSetting)).value_or(QString());
    // A sign-in that is already live makes a stored cause stale, so it is cleared in the settings
    // too.
    if (signedIn())
        setSignedOutCause({});
}

void AuthAccountLink::noteAuthEvent(AuthEvent event)
{
    if (event == AuthEvent::signedIn) {
        setSignedOutCause({});
        return;
    }
    if (event != AuthEvent::signedOut)
        return;
    // The client knows why the session ended. With none, nothing is written and the cause stays as
    // it was.
    switch (_auth.client().sessionEnd()) {
    case BackendClient::SessionEnd::none:
        break;
    case BackendClient::SessionEnd::ended:
        setSignedOutCause(QStringLiteral("ended"));
        break;
    case BackendClient::SessionEnd::accountDeleted:
        setSignedOutCause(QStringLiteral("account_deleted"));
        break;
    }
}

void AuthAccountLink::setSignedOutCause(const QString &cause)
{
    // Null and empty strings compare equal in Qt, so clearing an empty cause costs no write.
    if (cause == _signedOutCause)
        return;
    _signedOutCause = cause;
    if (_settings)
        _settings->setSetting(QLatin1String(signedOutSetting), cause);
}

void AuthAccountLink::finish(QFuture<void> operation, Done done)
{
    whenFinished(this, operation, [done](QFuture<void> finished) {
        if (std::exception_ptr error = exceptionOf(finished))
            return done(failureFrom(error));
        done(std::nullopt);
    });
}

bool AuthAccountLink::signedIn() const
{
    return _auth.signedIn();
}

QString AuthAccountLink::email() const
{
    const std::optional<BackendUser> user = _auth.user();
    return user ? user->email : QString();
}

// Prefers "full_name" and falls back to "name"; a missing key reads as empty, so with neither the
// result is empty.
QString AuthAccountLink::displayName() const
{
    const std::optional<BackendUser> user = _auth.user();
    if (!user)
        return {};
    const QString fullName = user->userMetadata.value(QStringLiteral("full_name")).toString();
    return fullName.isEmpty() ? user->userMetadata.value(QStringLiteral("name")).toString() : fullName;
}

bool AuthAccountLink::earlierSignInUnreadable() const
{
    return !signedIn() && _auth.client().sessionUnreadable();
}

bool AuthAccountLink::signedOutByBackend() const
{
    return !signedIn() && !_signedOutCause.isEmpty();
}

// When this is true signedOutByBackend is true as well, so a caller that words the two differently
// must test this one first. The literal must match the one noteAuthEvent stores.
bool AuthAccountLink::accountDeletedByBackend() const
{
    return !signedIn() && _signedOutCause == QLatin1String("account_deleted");
}

void AuthAccountLink::dismissSignedOutNotice()
{
    if (_signedOutCause.isEmpty())
        return;
    setSignedOutCause({});
    // setSignedOutCause emits nothing itself, so the screens are told here, and only when there
    // was a notice to remove.
    emit changed();
}

void AuthAccountLink::signIn(const QString &email, const QString &password, Done done)
{
    finish(_auth.signIn(email, password), std::move(done));
}

void AuthAccountLink::signUp(const QString &email, const QString &password, Done done)
{
    finish(_auth.signUp(email, password), std::move(done));
}

void AuthAccountLink::verifyCode(const QString &email, const QString &code, Done done)
{
    finish(_auth.verifySignupCode(email, code), std::move(done));
}

void AuthAccountLink::resendCode(const QString &email, Done done)
{
    finish(_auth.resendConfirmation(email), std::move(done));
}

void AuthAccountLink::sendPasswordReset(const QString &email, Done done)
{
    finish(_auth.sendPasswordReset(email), std::move(done));
}

void AuthAccountLink::signInWithGoogle(Done done)
{
    finish(_auth.signInWithGoogle(), std::move(done));
}

void AuthAccountLink::cancelGoogle()
{
    _auth.cancelGoogleSignIn();
}

void AuthAccountLink::signOut(Done done)
{
    finish(_auth.signOut(), std::move(done));
}

void AuthAccountLink::deleteAccount(Done done)
{
    finish(_auth.deleteAccount(), std::move(done));
}
