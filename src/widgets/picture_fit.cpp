/*
 * Scales a picture's size to a box with its aspect ratio kept, then centres the result on the box.
 */
#include "widgets/picture_fit.h"

namespace {

QRectF centred(const QSizeF &size, const QRectF &box)
{
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

QRectF fitRect(const QSizeF &picture, const QRectF &box)
{
    // An empty size has no ratio to keep, so the box itself is the answer.
    if (picture.isEmpty())
        return box;
    return centred(picture.scaled(box.size(), Qt::KeepAspectRatio), box);
}

QRectF coverRect(const QSizeF &picture, const QRectF &box)
{
    if (picture.isEmpty())
        return box;
    return centred(picture.scaled(box.size(), Qt::KeepAspectRatioByExpanding), box);
}
