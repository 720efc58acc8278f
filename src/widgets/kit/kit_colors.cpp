/*
 * Picks the light or dark scheme for a widget and mixes two colours into one opaque colour.
 */
#include "widgets/kit/kit_colors.h"

#include "theme/app_theme.h"
#include "widgets/brand/brand_marks.h"

const ColorScheme &themeColors(bool dark)
{
    return (dark ? AppTheme::dark() : AppTheme::light()).scheme();
}

const ColorScheme &themeColors(const QWidget *widget)
{
    return themeColors(widget && isDarkPalette(widget));
}

QColor blendedOver(const QColor &top, const QColor &bottom)
{
    const int a = top.alpha();
    // Adding 127 rounds to the nearest value: 100 over 0 at alpha 127 gives 50, not 49.
    const auto mixed = [a](int t, int b) { return (t * a + b * (255 - a) + 127) / 255; };
    return QColor(mixed(top.red(), bottom.red()), mixed(top.green(), bottom.green()), mixed(top.blue(), bottom.blue()));
}
