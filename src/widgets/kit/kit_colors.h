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
