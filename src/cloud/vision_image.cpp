/*
 * Turns picture bytes into base64 JPEG text, with two wrappers that read a file on a worker thread
 * first. They differ in failure: one throws or passes undecodable bytes on, the other answers with
 * nothing.
 */
#include "cloud/vision_image.h"

#include "support/upright_image.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

QString encodeVisionImage(const QByteArray &bytes, int maxWidth, bool *decoded)
{
    if (decoded)
        *decoded = false;
    // The inner scope frees the decoded image before the base64 text is built, so the two are not
    // in memory together.
    QByteArray jpeg;
    {
        QImage image = decodeUpright(bytes);
        if (image.isNull())
            return QString::fromLatin1(bytes.toBase64());
        if (decoded)
            *decoded = true;
        // The height follows the width: 4000 x 3000 becomes 1024 x 768. A `maxWidth` of 0 or less
        // turns scaling off.
        if (maxWidth > 0 && image.width() > maxWidth)
            image = image.scaledToWidth(maxWidth, Qt::FastTransformation);
        QBuffer output(&jpeg);
        output.open(QIODevice::WriteOnly);
        image.save(&output, "JPEG", 82);
    }
    return QString::fromLatin1(jpeg.toBase64());
}

QFuture<QString> prepareVisionImage(const QString &file, int maxWidth)
{
    return QtConcurrent::run([file, maxWidth] {
        QFile in(file);
        // The exception is carried by the future to whoever asks for its result.
        if (!in.open(QIODevice::ReadOnly))
            throw VisionImageError(QStringLiteral("Cannot read %1: %2").arg(file, in.errorString()).toStdString());
        return encodeVisionImage(in.readAll(), maxWidth);
    });
}

QFuture<std::optional<QString>> preparePictureOnly(const QString &file, int maxWidth)
{
    return QtConcurrent::run([file, maxWidth]() -> std::optional<QString> {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        bool decoded = false;
        QString text = encodeVisionImage(in.readAll(), maxWidth, &decoded);
        // Undecodable bytes also come back as text, so the flag, not the text, tells a picture
        // apart.
        return decoded ? std::optional<QString>(std::move(text)) : std::nullopt;
    });
}
