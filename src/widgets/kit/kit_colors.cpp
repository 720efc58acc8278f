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
