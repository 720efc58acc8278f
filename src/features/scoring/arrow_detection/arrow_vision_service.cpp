/*
 * Gets the arrow holes of a target photo from the hosted model. detect reads the file, _prepare
 * settles the bytes that go out and their scale, _calibrationText writes the centre and radii in
 * the pixels of those bytes, and _included sends both. The reply comes back through _parseArrows
 * and is divided by the same scale, so the points land in the frame the caller's numbers were
 * given in. Failures reach the caller through the returned future, and no state is kept between
 * calls.
 */
#include "features/scoring/arrow_detection/arrow_vision_service.h"

#include "cloud/backend_client.h"
#include "cloud/model_reply.h"
#include "cloud/picture_question.h"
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
    // The image is read as stored, so the tag can be asked for on its own and decodeUpright turns
    // the photo only when there is one.
    reader.setAutoTransform(false);
    const QImage raw = reader.read();
    // Bytes that do not decode go out unchanged at scale 1.
    if (raw.isNull())
        return {bytes, 1.0};
    const bool tagged = reader.transformation() != QImageIOHandler::TransformationNone;
    if (!tagged && raw.width() <= maxWidth)
        return {bytes, 1.0};
    // A tagged photo is sent upright, so that its pixels are the frame of the caller's numbers.
    QImage upright = tagged ? decodeUpright(bytes) : raw;
    // Taken before the image is replaced below, since afterwards the width would be 1024 and the
    // scale always 1. A photo 4000 wide gives 0.256, and a radius of 300 px is then sent as 77.
    // Only the width is limited, so a tall photo may stay higher than 1024.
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
    // The handler holds the promise and k by value, because detect can have returned long before
    // the reply arrives.
    whenFinished(line, _included(text, QString::fromLatin1(photo.bytes.toBase64()), line),
                 [promise, k](QFuture<QString> reply) {
                     try {
                         // result() rethrows a failure held by the reply, so request errors and
                         // parse errors both end in the catch below and reach the caller's future.
                         QList<QPointF> points = _parseArrows(reply.result());
                         if (k != 1.0) {
                             // Back from sent to photo pixels: with k = 0.256 a hole at x = 512
                             // becomes 2000.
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
    return askAboutPicture(*line, text, base64Image, QStringLiteral("arrow-detect"), 0, [](const QString &message) {
        return std::make_exception_ptr(ArrowVisionError(message));
    });
}

QList<QPointF> ArrowVisionService::_parseArrows(const QString &reply)
{
    const ModelReplyObject read = readModelReplyObject(reply);
    if (!read.object)
        throw ArrowVisionError(QStringLiteral("That model's answer wasn't valid JSON: ") + read.problem);
    const QJsonValue arrows = read.object->value(QStringLiteral("arrows"));
    QList<QPointF> points;
    // A missing or null list means that no arrows were found; any other value that is not a list
    // is an error.
    if (arrows.isUndefined() || arrows.isNull())
        return points;
    if (!arrows.isArray())
        throw ArrowVisionError(QStringLiteral("The answer's \"arrows\" is not a list."));
    for (const QJsonValue &entry : arrows.toArray()) {
        if (!entry.isObject())
            throw ArrowVisionError(QStringLiteral("An entry of \"arrows\" is not an object."));
        const QJsonObject point = entry.toObject();
        // An object without numeric x and y is skipped and the rest are kept, whereas an entry
        // that is no object fails the whole reply. A number in quotes counts as missing.
        if (!point.value(QStringLiteral("x")).isDouble() || !point.value(QStringLiteral("y")).isDouble())
            continue;
        points.append(QPointF(point.value(QStringLiteral("x")).toDouble(), point.value(QStringLiteral("y")).toDouble()));
    }
    return points;
}
