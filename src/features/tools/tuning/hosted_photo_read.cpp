/*
 * Sends one photo with a prompt to the hosted service and reads a structured answer out of the
 * returned text. send chains image preparation and the service call behind one promise, and its
 * callbacks end that promise with either the text or a failure. parse is a separate step on such a
 * text and returns nothing, rather than throwing, when a field is missing or has the wrong type.
 */
#include "features/tools/tuning/hosted_photo_read.h"

#include "cloud/backend_client.h"
#include "cloud/model_reply.h"
#include "cloud/vision_image.h"
#include "support/future_then.h"

#include <QJsonArray>

#include <algorithm>

namespace hostedread {

QFuture<QString> send(const QString &photoFile, const QString &prompt, const QString &mode, BackendClient *client)
{
    // A client passed in wins over the shared one. With neither, the caller gets a failed future,
    // not an exception.
    BackendClient *line = client ? client : BackendClient::instance();
    if (!line)
        return failedFuture<QString>(std::make_exception_ptr(PhotoReadError(QStringLiteral("Not connected."))));
    auto promise = startedPromise<QString>();
    // Each callback holds the promise itself, so it lives on after this function has returned.
    whenFinished(line, prepareVisionImage(photoFile), [promise, line, prompt, mode](QFuture<QString> prepared) {
        QString image;
        try {
            // result() rethrows a failed preparation; it is caught here so that it reaches the
            // promise instead of leaving the callback.
            image = prepared.result();
        } catch (...) {
            failPromise(*promise, std::current_exception());
            return;
        }
        const QJsonObject turn{{QStringLiteral("fromUser"), true}, {QStringLiteral("text"), prompt}};
        const QJsonObject body{{QStringLiteral("turns"), QJsonArray{turn}},
                               {QStringLiteral("images"), QJsonArray{image}},
                               {QStringLiteral("mode"), mode}};
        whenFinished(line, line->invoke(QStringLiteral("ai-coaching"), body, timeoutMs),
                     [promise](QFuture<FunctionResponse> done) {
                         try {
                             const FunctionResponse response = done.result();
                             const QJsonValue text = response.data.toObject().value(QStringLiteral("text"));
                             // toObject() turns anything else into an empty object, so the read
                             // above is harmless and the shape can be tested afterwards.
                             if (!response.data.isObject() || !text.isString())
                                 throw PhotoReadError(QStringLiteral("Unexpected response from server."));
                             promise->addResult(text.toString());
                             promise->finish();
                         } catch (const FunctionError &error) {
                             // Status 0 is passed on unchanged. Any other status becomes a
                             // PhotoReadError with the server's own text, or else one like "Server
                             // declined the request (503)."
                             if (error.status() == 0) {
                                 failPromise(*promise, std::current_exception());
                                 return;
                             }
                             const QJsonValue message = error.body().toObject().value(QStringLiteral("error"));
                             const QString text = error.body().isObject() && message.isString()
                                                      ? message.toString()
                                                      : QStringLiteral("Server declined the request (%1).")
                                                            .arg(error.status());
                             failPromise(*promise, std::make_exception_ptr(PhotoReadError(text)));
                         } catch (...) {
                             failPromise(*promise, std::current_exception());
                         }
                     });
    });
    return promise->future();
}

std::optional<PhotoReadReply> parse(const QString &reply)
{
    const ModelReplyObject json = readModelReplyObject(reply);
    if (!json.object)
        return std::nullopt;
    const QJsonObject &object = *json.object;
    const QJsonValue label = object.value(QStringLiteral("label"));
    const QJsonValue confidence = object.value(QStringLiteral("confidence"));
    const QJsonValue reasoning = object.value(QStringLiteral("reasoning"));
    if (!label.isString())
        return std::nullopt;
    // Confidence may be absent, but a wrong type, null included, voids the whole reply.
    if (!confidence.isUndefined() && !confidence.isDouble())
        return std::nullopt;
    if (!reasoning.isUndefined() && !reasoning.isString())
        return std::nullopt;
    PhotoReadReply read;
    read.label = label.toString();
    // 1.7 is cut to 1 and -0.2 is raised to 0. Absent reasoning reads as empty text.
    read.confidence = confidence.isUndefined() ? 0.5 : std::clamp(confidence.toDouble(), 0.0, 1.0);
    read.reasoning = reasoning.toString();
    return read;
}

} // namespace hostedread
