/*
 * Asks a hosted model about a photo and reads its answer. send prepares the picture, puts the
 * question and settles one promise with either the reply text or the error met on the way. parse
 * is a separate step for afterwards: it turns that text into a label, a confidence and a
 * reasoning, without judging whether the label is a known one.
 */
#include "features/tuning/hosted_photo_read.h"

#include "cloud/backend_client.h"
#include "cloud/model_reply.h"
#include "cloud/picture_question.h"
#include "cloud/vision_image.h"
#include "support/future_then.h"

#include <QJsonObject>

#include <algorithm>

namespace hostedread {

QFuture<QString> send(const QString &photoFile, const QString &prompt, const QString &mode, BackendClient *client)
{
    BackendClient *line = client ? client : BackendClient::instance();
    // The missing client is reported through the returned future, not thrown, so the caller meets
    // it when asking for the result.
    if (!line)
        return failedFuture<QString>(std::make_exception_ptr(PhotoReadError(QStringLiteral("Not connected."))));
    auto promise = startedPromise<QString>();
    whenFinished(line, prepareVisionImage(photoFile), [promise, line, prompt, mode](QFuture<QString> prepared) {
        QString image;
        try {
            // result() rethrows what the preparation failed with; it is passed on as it is, and no
            // question is sent.
            image = prepared.result();
        } catch (...) {
            failPromise(*promise, std::current_exception());
            return;
        }
        whenFinished(line,
                     askAboutPicture(*line, prompt, image, mode, timeoutMs,
                                     [](const QString &message) {
                                         return std::make_exception_ptr(PhotoReadError(message));
                                     }),
                     [promise](QFuture<QString> reply) {
                         try {
                             promise->addResult(reply.result());
                             promise->finish();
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
    // A missing key is undefined and takes the default below, but a JSON null is neither undefined
    // nor a number, so it turns the whole reply down.
    if (!confidence.isUndefined() && !confidence.isDouble())
        return std::nullopt;
    if (!reasoning.isUndefined() && !reasoning.isString())
        return std::nullopt;
    PhotoReadReply read;
    read.label = label.toString();
    // A confidence of 1.4 becomes 1 and -0.2 becomes 0.
    read.confidence = confidence.isUndefined() ? 0.5 : std::clamp(confidence.toDouble(), 0.0, 1.0);
    read.reasoning = reasoning.toString();
    return read;
}

} // namespace hostedread
