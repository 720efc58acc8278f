/*
 * Decodes through an in-memory device; without setAutoTransform() the EXIF orientation would be
 * ignored.
 */
#include "support/upright_image.h"

#include <QBuffer>
#include <QImageReader>

QImage decodeUpright(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}
