/*
 * Keeps the current update policy and refreshes it on each check. The first check applies the
 * cached copy before it sends its request, so a verdict can be there while the network is still
 * busy. Each reply, a timed-out one included, ends in one handler that applies and caches a good
 * answer and then finishes the future. Policies go in through _set(), which decides whether to
 * notify.
 */
#include "cloud/update/update_service.h"

#include "support/future_then.h"
#include "support/network_access.h"
#include "support/timer_scheduler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>

namespace {

// Any JSON value, scalars included; nothing when the text is not JSON.
std::optional<QJsonValue> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    // QJsonDocument takes only an object or array at the top, so the brackets let a bare `true`
    // through. The size test then refuses an empty body, which reads as "[]", and "1,2", which
    // reads as two values.
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

} // namespace

UpdateService::UpdateService(Options options, QObject *parent) : QObject(parent), _options(std::move(options))
{
    // A scheduler passed in is not owned and must stay alive while checks use it.
    if (!_options.scheduler) {
        _ownScheduler = std::make_unique<QtTimerScheduler>();
        _options.scheduler = _ownScheduler.get();
    }
}

UpdateService::~UpdateService() = default;

UpdateNeed UpdateService::need() const
{
    return _policy.needFor(_options.platform, _options.currentVersion);
}

QString UpdateService::cacheFile() const
{
    if (_options.supportDirectory.isEmpty())
        return {};
    return QDir(_options.supportDirectory).filePath(QString::fromLatin1(cacheFileName));
}

void UpdateService::_set(const UpdatePolicy &policy)
{
    const UpdateNeed before = need();
    _policy = policy;
    // _cacheTried is still false only while the cached copy is being applied, which is how that
    // case notifies even with an unchanged verdict.
    if (need() != before || !_cacheTried)
        emit changed();
}

QFuture<void> UpdateService::check()
{
    const QString cache = cacheFile();
    if (!_cacheTried && !cache.isEmpty()) {
        QFile file(cache);
        if (file.open(QIODevice::ReadOnly))
            if (const std::optional<QJsonValue> json = decode(file.readAll()))
                _set(UpdatePolicy::fromJson(*json));
    }
    // Set after the cache is applied, because _set() reads it; an absent or unreadable cache is
    // not tried again.
    _cacheTried = true;

    auto promise = startedPromise<void>();
    const quint64 sequence = ++_checks;
    QNetworkAccessManager *network = NetworkAccess::create(this);
    QNetworkRequest request(_options.policyUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    QPointer<QNetworkReply> watched(reply);
    // Aborting makes the reply emit finished() with an error, so a timeout takes the same way out
    // as other failures.
    const TimerScheduler::Id timer = _options.scheduler->schedule(_options.timeoutMs, [watched] {
        if (watched)
            watched->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, network, promise, sequence, timer, cache] {
        _options.scheduler->cancel(timer);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // If checks 1 and 2 overlap and 2 answers first, _applied becomes 2 and the late answer of
        // 1 is dropped.
        if (reply->error() == QNetworkReply::NoError && status == 200 && sequence > _applied) {
            if (const std::optional<QJsonValue> json = decode(reply->readAll())) {
                _applied = sequence;
                _set(UpdatePolicy::fromJson(*json));
                if (!cache.isEmpty()) {
                    QSaveFile file(cache);
                    if (file.open(QIODevice::WriteOnly)) {
                        // Writes the parsed policy, not the raw body, so other keys do not reach
                        // the cache.
                        file.write(QJsonDocument(_policy.toJson()).toJson(QJsonDocument::Compact));
                        file.commit();
                    }
                }
            }
        }
        // Deletion is deferred because the reply is still emitting the signal that runs this
        // handler.
        reply->deleteLater();
        network->deleteLater();
        promise->finish();
    });
    return promise->future();
}
