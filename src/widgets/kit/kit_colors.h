#pragma once

#include "theme/color_scheme.h"

#include <QColor>

class QWidget;

// The theme colours a widget is drawn in: the dark scheme when its palette is dark.
const ColorScheme &themeColors(const QWidget *widget);
const ColorScheme &themeColors(bool dark);
inline QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}
// `top` blended over the opaque `bottom`, as the raster engine blends it: the colour
// an opaque fill takes to look like `top` laid over `bottom` (the raster engine fills
// a large opaque shape at once, a translucent one through its worker threads).
QColor blendedOver(const QColor &top, const QColor &bottom);
