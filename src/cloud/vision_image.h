#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>
#include <stdexcept>

// A picture file that could not be read.
class VisionImageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The picture as base64 JPEG text for a hosted request: orientation applied, scaled
// down to `maxWidth` (nearest neighbour) when wider, quality 82. A file that does not
// decode as a picture gives its own bytes in base64. Runs on a background worker.
QFuture<QString> prepareVisionImage(const QString &file, int maxWidth = 1024);

// The same, but none for a file that cannot be read or is not a picture.
QFuture<std::optional<QString>> preparePictureOnly(const QString &file, int maxWidth = 1024);

// The same work, synchronously, on bytes already read.
QString encodeVisionImage(const QByteArray &bytes, int maxWidth = 1024, bool *decoded = nullptr);
