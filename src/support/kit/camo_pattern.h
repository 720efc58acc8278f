#pragma once

#include <QList>
#include <QRectF>
#include <QRgb>

#include <vector>

// The patches of a camouflage swatch, drawn from a finish's colours alone: the same
// colour list always gives the same patches.
struct CamoPatch
{
    QRectF rect;
    QRgb color;
};

namespace CamoPattern {
quint32 seedFor(const QList<QRgb> &colors);
// The background colour and the 24 patches over it (6 columns by 4 rows) for a box of
// `width` x `height`; later patches cover earlier ones. Empty for no colours.
std::vector<CamoPatch> patches(const QList<QRgb> &colors, double width, double height);
}
