/*
 * Creates and revokes a round's share link through two backend procedures. Both methods start the
 * call, wait on this object's context and pass failures through `mapped`, which turns a table
 * refusal into the exception meant for the user and leaves other failures as they were.
 */
#include "cloud/round_share_repository.h"

#include "cloud/backend_client.h"
#include "support/future_then.h"

namespace {

// A backend refusal becomes the user-facing exception; anything else stays as it is.
std::exception_ptr mapped(std::exception_ptr error)
{
    // Rethrowing is how the type behind the pointer is found. The pointer must not be null; both
    // callers come here only after `exceptionOf` returned one.
    try {
        std::rethrow_exception(error);
    } catch (const TableError &refusal) {
        return std::make_exception_ptr(RoundShareException(refusal.message()));
    } catch (...) {
        return std::current_exception();
    }
}

QJsonObject params(const QString &uuid) { return {{QStringLiteral("p_round_uuid"), uuid}}; }

} // namespace

RoundShareRepository::RoundShareRepository(BackendClient &client, QObject *parent) : QObject(parent), _client(client) {}

QFuture<QString> RoundShareRepository::share(const QString &roundUuid)
{
    // Being signed out is answered here, before a request is made, as a failed future and not as a
    // throw, so the caller has one way to receive errors.
    if (!_client.session())
        return failedFuture<QString>(
            std::make_exception_ptr(RoundShareException(QString::fromUtf8(signInFirst))));
    auto promise = startedPromise<QString>();
    whenFinished(this, _client.rpc(QStringLiteral("create_round_share"), params(roundUuid)),
                 [promise](QFuture<QJsonValue> done) {
                     if (std::exception_ptr error = exceptionOf(done)) {
                         failPromise(*promise, mapped(error));
                         return;
                     }
                     const QJsonValue token = done.result();
                     // A reply of another type, null included, becomes a format error and not a
                     // RoundShareException, so it is not mistaken for a refusal by the backend.
                     if (!token.isString()) {
                         failPromise(*promise, std::make_exception_ptr(TransportError(
                                                   TransportError::Kind::format,
                                                   QStringLiteral("The share reply was not text."))));
                         return;
                     }
                     promise->addResult(token.toString());
                     promise->finish();
                 });
    return promise->future();
}

QFuture<void> RoundShareRepository::revoke(const QString &roundUuid)
{
    auto promise = startedPromise<void>();
    whenFinished(this, _client.rpc(QStringLiteral("revoke_round_share"), params(roundUuid)),
                 [promise](QFuture<QJsonValue> done) {
                     if (std::exception_ptr error = exceptionOf(done)) {
                         failPromise(*promise, mapped(error));
                         return;
                     }
                     // The reply's value is not looked at: a call that ended without an error
                     // counts as revoked.
                     promise->finish();
                 });
    return promise->future();
}
