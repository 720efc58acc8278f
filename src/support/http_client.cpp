#include "support/http_client.h"

#include "support/timer_scheduler.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpClient::HttpClient(TimerScheduler *scheduler, QObject *parent)
    : QObject(parent)
    , _network(new QNetworkAccessManager(this))
    , _ownScheduler(scheduler ? nullptr : std::make_unique<QtTimerScheduler>())
    , _scheduler(scheduler ? scheduler : _ownScheduler.get())
{
    _network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpClient::~HttpClient() = default;

HttpClient &HttpClient::shared()
{
    static HttpClient client;
    return client;
}

void HttpClient::get(const HttpGet &request, const QObject *caller, BodyHandler done)
{
    QNetworkRequest networkRequest(request.url);
    if (!request.userAgent.isEmpty())
        networkRequest.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    else
        networkRequest.setRawHeader("User-Agent", QByteArray());
    QNetworkReply *reply = _network->get(networkRequest);
    ++_pending;

    QPointer<const QObject> guard(caller);
    const bool hasCaller = caller != nullptr;
    auto timedOut = std::make_shared<bool>(false);
    QPointer<QNetworkReply> replyGuard(reply);
    const TimerScheduler::Id timer = _scheduler->schedule(request.timeoutMs, [replyGuard, timedOut] {
        if (replyGuard) {
            *timedOut = true;
            replyGuard->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [=, this, done = std::move(done)] {
        _scheduler->cancel(timer);
        --_pending;
        reply->deleteLater();
        if (hasCaller && !guard)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*timedOut || reply->error() != QNetworkReply::NoError || status != 200) {
            done(std::nullopt);
            return;
        }
        done(reply->readAll());
    });
}

void HttpClient::getJson(const HttpGet &request, JsonShape shape, const QObject *caller, JsonHandler done)
{
    get(request, caller, [shape, done = std::move(done)](std::optional<QByteArray> body) {
        done(body ? parseJsonShape(*body, shape) : std::nullopt);
    });
}

std::optional<QJsonValue> parseJsonShape(const QByteArray &body, JsonShape shape)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (shape == JsonShape::object && document.isObject())
        return QJsonValue(document.object());
    if (shape == JsonShape::array && document.isArray())
        return QJsonValue(document.array());
    return std::nullopt;
}
