/*
 * Sends measurements, flags and photos to the backend under the signed-in user's id. Measurements
 * and flags share one upsert path that stamps each row with that id, while photos go to a storage
 * path that begins with it. The user is looked up afresh on each call, and failures come back
 * through the returned future.
 */
#include "feedback/backend_analysis_uploader.h"

#include "cloud/backend_client.h"
#include "cloud/future_chain.h"

#include <stdexcept>

namespace {

// A row sent again with the same client_id updates the existing one, so a retry or an annotated
// record makes no duplicate.
const QString conflict = QStringLiteral("user_id,client_id");

// Works on copies and replaces any user_id a row already has.
QJsonArray withUser(const QJsonArray &rows, const QString &userId)
{
    QJsonArray out;
    for (const QJsonValue &row : rows) {
        QJsonObject copy = row.toObject();
        copy.insert(QStringLiteral("user_id"), userId);
        out.append(copy);
    }
    return out;
}

std::exception_ptr signedOut()
{
    return std::make_exception_ptr(std::runtime_error("Not signed in"));
}

} // namespace

bool BackendAnalysisUploader::signedIn() const
{
    return _client.currentUser().has_value();
}

namespace {

QFuture<void> upsertWithUser(BackendClient &client, const QString &table, const QJsonArray &rows)
{
    const auto user = client.currentUser();
    // Checked here as well as in flush, because the session can end between two steps of a running
    // flush.
    if (!user)
        return failedFuture<void>(signedOut());
    auto promise = startedPromise<void>();
    whenFinished<QJsonArray>(client.from(table).upsert(withUser(rows, user->id), conflict),
                             [promise](QFuture<QJsonArray> done) {
                                 // The rows the backend returns are dropped; callers learn only
                                 // success or failure.
                                 if (auto failure = failureOf(done))
                                     return failPromise(*promise, failure);
                                 promise->finish();
                             });
    return promise->future();
}

} // namespace

QFuture<void> BackendAnalysisUploader::uploadMetrics(const QJsonArray &rows)
{
    return upsertWithUser(_client, QStringLiteral("analysis_metrics"), rows);
}

QFuture<void> BackendAnalysisUploader::uploadFlag(const QJsonObject &row)
{
    return upsertWithUser(_client, QStringLiteral("analysis_flags"), QJsonArray{row});
}

QFuture<QString> BackendAnalysisUploader::uploadMedia(const QString &clientId, int n, const QByteArray &jpeg)
{
    const auto user = _client.currentUser();
    if (!user)
        return failedFuture<QString>(signedOut());
    // User "u1", record "c1" and n = 0 give "u1/c1/0.jpg". The path depends on nothing else, so a
    // retry with the same number aims at the same place.
    const QString path = user->id + QLatin1Char('/') + clientId + QLatin1Char('/') + QString::number(n) + QStringLiteral(".jpg");
    auto promise = startedPromise<QString>();
    whenFinished<void>(_client.upload(QString::fromLatin1(bucket), path, jpeg, "image/jpeg"),
                       [promise, path](QFuture<void> done) {
                           if (auto failure = failureOf(done))
                               return failPromise(*promise, failure);
                           fulfil(*promise, path);
                       });
    return promise->future();
}
