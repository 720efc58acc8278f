/*
 * Runs GET requests through one network manager and hands each result to a callback. getJson
 * builds on get, and get on fetch, which starts the request, arms a timeout and optional address
 * and size checks, and turns the finished reply into an outcome. Those checks share one failure
 * value per request: each stores its reason there and aborts the reply, and the finished handler
 * reads it. A caller destroyed before the reply finishes gets no callback.
 */
#include "support/http_client.h"

#include "support/timer_scheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// _scheduler reads _ownScheduler while being initialised, so it must stay declared after it in the
// class. A scheduler passed in is not owned and must outlive the client.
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
    fetch(request, caller, [done = std::move(done)](const HttpOutcome &outcome) {
        // Every failure kind becomes nothing here; a caller that needs the reason uses fetch.
        done(outcome.kind == HttpOutcome::Kind::ok ? std::optional<QByteArray>(outcome.body) : std::nullopt);
    });
}

void HttpClient::fetch(const HttpGet &request, const QObject *caller, OutcomeHandler done)
{
    const auto isWeb = [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    };
    // A refusal calls done before fetch returns, with no request started and _pending unchanged.
    if (request.webOnly && !isWeb(request.url)) {
        HttpOutcome outcome;
        outcome.kind = HttpOutcome::Kind::refused;
        done(outcome);
        return;
    }
    QNetworkRequest networkRequest(request.url);
    if (!request.userAgent.isEmpty())
        networkRequest.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    else
        networkRequest.setRawHeader("User-Agent", QByteArray());
    // A negative value leaves Qt's own redirect limit in place; 0 allows none.
    if (request.maxRedirects >= 0)
        networkRequest.setMaximumRedirectsAllowed(request.maxRedirects);
    QNetworkReply *reply = _network->get(networkRequest);
    ++_pending;

    QPointer<const QObject> guard(caller);
    // The guard is null both when no caller was given and when the caller has gone; this flag
    // tells the two apart.
    const bool hasCaller = caller != nullptr;
    auto failure = std::make_shared<HttpOutcome::Kind>(HttpOutcome::Kind::ok);
    QPointer<QNetworkReply> replyGuard(reply);
    // The timer belongs to the scheduler, not to the reply, so the callback checks that the reply
    // still exists.
    const TimerScheduler::Id timer = _scheduler->schedule(request.timeoutMs, [replyGuard, failure] {
        if (replyGuard) {
            *failure = HttpOutcome::Kind::timedOut;
            // Aborting makes the reply emit finished, whose handler reads the failure, so the
            // reason has to be stored first.
            replyGuard->abort();
        }
    });
    if (request.webOnly) {
        // The manager's policy already refuses redirects to a less safe scheme.
        connect(reply, &QNetworkReply::redirected, reply, [reply, failure, isWeb](const QUrl &target) {
            if (!isWeb(target)) {
                *failure = HttpOutcome::Kind::refused;
                reply->abort();
            }
        });
    }
    if (request.maxBytes > 0) {
        const qint64 limit = request.maxBytes;
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply, failure, limit](qint64 received, qint64) {
            // Once a reason is stored, later progress signals neither replace it nor abort again.
            if (received > limit && *failure == HttpOutcome::Kind::ok) {
                *failure = HttpOutcome::Kind::tooLarge;
                reply->abort();
            }
        });
    }
    connect(reply, &QNetworkReply::finished, this, [=, this, done = std::move(done)] {
        // The timer, the count and the reply are settled before the caller check, so a request
        // whose caller has gone still cleans up.
        _scheduler->cancel(timer);
        --_pending;
        reply->deleteLater();
        if (hasCaller && !guard)
            return;
        HttpOutcome outcome;
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // Tested first because an aborted reply also carries an error of its own, which would hide
        // the stored reason.
        if (*failure != HttpOutcome::Kind::ok) {
            outcome.kind = *failure;
        } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
            // Tested before the status, since the last redirect's 3xx code would otherwise make
            // this a status failure.
            outcome.kind = HttpOutcome::Kind::network;
            outcome.errorText = reply->errorString();
        } else if (outcome.status != 200 && outcome.status != 0) {
            // Status 0 means that no HTTP status arrived and falls through to network; a 404 ends
            // here.
            outcome.kind = HttpOutcome::Kind::status;
            outcome.errorText = reply->errorString();
        } else if (reply->error() != QNetworkReply::NoError || outcome.status != 200) {
            // Catches a missing status and also a 200 whose transfer broke off, so a partial body
            // isn't passed on as ok.
            outcome.kind = HttpOutcome::Kind::network;
            outcome.errorText = reply->errorString();
        } else {
            outcome.kind = HttpOutcome::Kind::ok;
            outcome.body = reply->readAll();
            // Checks the size actually read, in case the progress handler did not stop the reply.
            // A body of exactly maxBytes passes.
            if (request.maxBytes > 0 && outcome.body.size() > request.maxBytes) {
                outcome.kind = HttpOutcome::Kind::tooLarge;
                outcome.body.clear();
            }
        }
        done(outcome);
    });
}

void HttpClient::getJson(const HttpGet &request, JsonShape shape, const QObject *caller, JsonHandler done)
{
    get(request, caller, [shape, done = std::move(done)](std::optional<QByteArray> body) {
        // A failed request, malformed JSON and JSON of the wrong shape all reach the handler as
        // nothing.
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
