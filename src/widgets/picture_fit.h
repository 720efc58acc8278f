#pragma once

#include <QRectF>
#include <QSizeF>

// Where a picture of `picture` size is drawn so that it keeps its aspect ratio:
// whole and centred inside `box` (fit), or just covering `box`, centred, with the
// longer side running past it for the caller's clip to crop (cover).
QRectF fitRect(const QSizeF &picture, const QRectF &box);
QRectF coverRect(const QSizeF &picture, const QRectF &box);
