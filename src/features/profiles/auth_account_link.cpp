#include "features/profiles/auth_account_link.h"

#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/device_id.h"

#include <QFutureWatcher>

namespace {

const QString otherSentence = QStringLiteral("Something went wrong. Check your connection and try again.");

// Calls `then` with the finished future once `future` ends, on the thread of `context`.
template<class T, class Then>
void whenFinished(QObject *context, QFuture<T> future, Then then)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then] {
        watcher->deleteLater();
        then(watcher->future());
    });
    watcher->setFuture(future);
}

AccountFailure failureFrom(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &refusal) {
        return {AccountFailure::Kind::Auth, refusal.message()};
    } catch (...) {
        return {AccountFailure::Kind::Other, otherSentence};
    }
}

// Finishes `done` with the outcome of a call whose success carries nothing.
void finishWith(QObject *context, QFuture<void> future, AccountLink::Done done)
{
    whenFinished(context, future, [done](QFuture<void> finished) {
        try {
            finished.waitForFinished();
        } catch (...) {
            return done(failureFrom(std::current_exception()));
        }
        done(std::nullopt);
    });
}

} // namespace

AuthAccountLink::AuthAccountLink(AuthService &auth, QObject *parent) : AccountLink(), _auth(auth)
{
    setParent(parent);
    connect(&_auth, &AuthService::changed, this, &AccountLink::changed);
}

BackendClient &AuthAccountLink::client() const
{
    return _auth.client();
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

QString AuthAccountLink::displayName() const
{
    const std::optional<BackendUser> user = _auth.user();
    if (!user)
        return {};
    const QString fullName = user->userMetadata.value(QStringLiteral("full_name")).toString();
    return fullName.isEmpty() ? user->userMetadata.value(QStringLiteral("name")).toString() : fullName;
}

void AuthAccountLink::signIn(const QString &email, const QString &password, Done done)
{
    finishWith(this, client().signInWithPassword(email, password), std::move(done));
}

void AuthAccountLink::signUp(const QString &email, const QString &password, Done done)
{
    const QJsonObject params{{QStringLiteral("p_email"), email},
                             {QStringLiteral("p_device_id"), DeviceId::get().value_or(QString())}};
    whenFinished(this, client().rpc(QStringLiteral("is_registration_blocked"), params),
                 [this, email, password, done](QFuture<QJsonValue> finished) {
                     bool blocked = false;
                     try {
                         blocked = finished.result().toBool(false);
                     } catch (...) {
                         return done(failureFrom(std::current_exception()));
                     }
                     if (blocked)
                         return done(AccountFailure{
                             AccountFailure::Kind::Auth,
                             QStringLiteral("This device or email can't create a new account. If you think that's a "
                                            "mistake, email %1 and we'll look into it.")
                                 .arg(supportEmailAddress())});
                     finishWith(this, client().signUp(email, password), done);
                 });
}

void AuthAccountLink::verifyCode(const QString &email, const QString &code, Done done)
{
    finishWith(this, client().verifyOtp(email, code, QStringLiteral("signup")), std::move(done));
}

void AuthAccountLink::resendCode(const QString &email, Done done)
{
    finishWith(this, client().resendSignup(email), std::move(done));
}

void AuthAccountLink::sendPasswordReset(const QString &email, Done done)
{
    finishWith(this, client().resetPasswordForEmail(email), std::move(done));
}

void AuthAccountLink::signInWithGoogle(Done done)
{
    done(AccountFailure{AccountFailure::Kind::Other, QStringLiteral("Google sign-in isn't available yet.")});
}

void AuthAccountLink::signOut(Done done)
{
    finishWith(this, client().signOut(), std::move(done));
}

void AuthAccountLink::deleteAccount(Done done)
{
    if (!client().session()) {
        done(std::nullopt);
        return;
    }
    const QJsonObject body{{QStringLiteral("device_id"), DeviceId::get().value_or(QString())}};
    whenFinished(this, client().invoke(QStringLiteral("delete-account"), body),
                 [this, done](QFuture<FunctionResponse> finished) {
                     try {
                         finished.waitForFinished();
                     } catch (const FunctionError &refusal) {
                         return done(AccountFailure{
                             AccountFailure::Kind::Auth,
                             refusal.status() == 401
                                 ? QStringLiteral("Please sign in again, then retry.")
                                 : QStringLiteral("Couldn't delete the account. Check your connection and try again.")});
                     } catch (...) {
                         return done(failureFrom(std::current_exception()));
                     }
                     finishWith(this, client().signOut(), done);
                 });
}
