#include "theme/ui/scheme_of.h"

#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

ColorScheme schemeFor(const QPalette &palette)
{
    return (palette.color(QPalette::Window).lightness() < 128 ? AppTheme::dark() : AppTheme::light()).scheme();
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
