#include "features/scoring/arrow_detection/arrow_vision_service.h"

#include "cloud/backend_client.h"
#include "cloud/model_reply.h"
#include "support/future_then.h"
#include "support/upright_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

QString number(double value) { return QString::number(std::lround(value)); }

} // namespace

ArrowVisionPhoto ArrowVisionService::_prepare(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QImage raw = reader.read();
    if (raw.isNull())
        return {bytes, 1.0};
    const bool tagged = reader.transformation() != QImageIOHandler::TransformationNone;
    if (!tagged && raw.width() <= maxWidth)
        return {bytes, 1.0};
    // A tagged photo is sent upright, so that its pixels are the frame of the caller's numbers.
    QImage upright = tagged ? decodeUpright(bytes) : raw;
    const double scale = upright.width() > maxWidth ? double(maxWidth) / upright.width() : 1.0;
    if (upright.width() > maxWidth)
        upright = upright.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    upright.save(&out, "JPEG", 85);
    return {jpeg, scale};
}

QString ArrowVisionService::_calibrationText(QSize size, QPointF centre, double radiusX, double radiusY, double scale)
{
    return QStringLiteral("Photo size: %1x%2 pixels. Calibration: target centre at (%3, %4), outer scoring-ring "
                          "horizontal radius %5 px, vertical radius %6 px.")
        .arg(number(size.width() * scale), number(size.height() * scale), number(centre.x() * scale),
             number(centre.y() * scale), number(radiusX * scale), number(radiusY * scale));
}

QFuture<QList<QPointF>> ArrowVisionService::detect(QPointF centre, QSize size, const QString &photoFile,
                                                  double radiusX, double radiusY, BackendClient *client)
{
    QFile file(photoFile);
    if (!file.open(QIODevice::ReadOnly))
        return failedFuture<QList<QPointF>>(
            std::make_exception_ptr(ArrowVisionError(QStringLiteral("Couldn't read the photo."))));
    const ArrowVisionPhoto photo = _prepare(file.readAll());
    const QString text = _calibrationText(size, centre, radiusX, radiusY, photo.scale);
    const double k = photo.scale;
    auto promise = startedPromise<QList<QPointF>>();
    BackendClient *line = client ? client : BackendClient::instance();
    whenFinished(line, _included(text, QString::fromLatin1(photo.bytes.toBase64()), line),
                 [promise, k](QFuture<QString> reply) {
                     try {
                         QList<QPointF> points = _parseArrows(reply.result());
                         if (k != 1.0) {
                             for (QPointF &p : points)
                                 p /= k;
                         }
                         promise->addResult(points);
                         promise->finish();
                     } catch (...) {
                         failPromise(*promise, std::current_exception());
                     }
                 });
    return promise->future();
}

QFuture<QString> ArrowVisionService::_included(const QString &text, const QString &base64Image, BackendClient *client)
{
    BackendClient *line = client ? client : BackendClient::instance();
    if (!line)
        return failedFuture<QString>(std::make_exception_ptr(ArrowVisionError(QStringLiteral("Not connected."))));
    QJsonObject turn{{QStringLiteral("fromUser"), true}, {QStringLiteral("text"), text}};
    QJsonObject body{{QStringLiteral("turns"), QJsonArray{turn}},
                     {QStringLiteral("images"), QJsonArray{base64Image}},
                     {QStringLiteral("mode"), QStringLiteral("arrow-detect")}};
    auto promise = startedPromise<QString>();
    whenFinished(line, line->invoke(QStringLiteral("ai-coaching"), body), [promise](QFuture<FunctionResponse> done) {
        try {
            const FunctionResponse response = done.result();
            const QJsonValue reply = response.data.toObject().value(QStringLiteral("text"));
            if (!response.data.isObject() || !reply.isString())
                throw ArrowVisionError(QStringLiteral("Unexpected response from server."));
            promise->addResult(reply.toString());
            promise->finish();
        } catch (const FunctionError &error) {
            // Transport failures (no status) reach the caller as they are.
            if (error.status() == 0) {
                failPromise(*promise, std::current_exception());
                return;
            }
            const QJsonValue message = error.body().toObject().value(QStringLiteral("error"));
            const QString text = error.body().isObject() && message.isString()
                                     ? message.toString()
                                     : QStringLiteral("Server declined the request (%1).").arg(error.status());
            failPromise(*promise, std::make_exception_ptr(ArrowVisionError(text)));
        } catch (...) {
            failPromise(*promise, std::current_exception());
        }
    });
    return promise->future();
}

QList<QPointF> ArrowVisionService::_parseArrows(const QString &reply)
{
    const ModelReplyObject read = readModelReplyObject(reply);
    if (!read.object)
        throw ArrowVisionError(QStringLiteral("That model's answer wasn't valid JSON: ") + read.problem);
    const QJsonValue arrows = read.object->value(QStringLiteral("arrows"));
    QList<QPointF> points;
    if (arrows.isUndefined() || arrows.isNull())
        return points;
    if (!arrows.isArray())
        throw ArrowVisionError(QStringLiteral("The answer's \"arrows\" is not a list."));
    for (const QJsonValue &entry : arrows.toArray()) {
        if (!entry.isObject())
            throw ArrowVisionError(QStringLiteral("An entry of \"arrows\" is not an object."));
        const QJsonObject point = entry.toObject();
        if (!point.value(QStringLiteral("x")).isDouble() || !point.value(QStringLiteral("y")).isDouble())
            continue;
        points.append(QPointF(point.value(QStringLiteral("x")).toDouble(), point.value(QStringLiteral("y")).toDouble()));
    }
    return points;
}
