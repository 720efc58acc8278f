#include "theme/ui/scheme_of.h"

#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

ColorScheme schemeFor(const QPalette &palette)
{
    static const ColorScheme light = AppTheme::light().scheme();
    static const ColorScheme dark = AppTheme::dark().scheme();
    return palette.color(QPalette::Window).lightness() < 128 ? dark : light;
}

} // namespace

ColorScheme schemeOf(const QWidget *widget)
{
    return widget ? schemeFor(widget->palette()) : currentScheme();
}

ColorScheme currentScheme()
{
    return schemeFor(QGuiApplication::palette());
}
