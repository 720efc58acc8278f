#pragma once

#include <QByteArray>
#include <QImage>

// Decodes image bytes of any format the decoder knows, turned upright by their EXIF
// orientation; a null image when the bytes are not an image.
QImage decodeUpright(const QByteArray &bytes);
