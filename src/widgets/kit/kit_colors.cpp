#include "widgets/kit/kit_colors.h"

#include "theme/app_theme.h"
#include "widgets/brand/brand_marks.h"

const ColorScheme &themeColors(bool dark)
{
    static const ColorScheme light = AppTheme::light().scheme();
    static const ColorScheme darkScheme = AppTheme::dark().scheme();
    return dark ? darkScheme : light;
}

const ColorScheme &themeColors(const QWidget *widget)
{
    return themeColors(widget && isDarkPalette(widget));
}
