/*
 * Derives the theme from the lightness of a palette's window colour rather than from a stored
 * setting, so each lookup follows the palette in place when it runs.
 */
#include "theme/ui/scheme_of.h"

#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

bool paletteIsDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

const AppTheme &themeOf(const QPalette &palette)
{
    return paletteIsDark(palette) ? AppTheme::dark() : AppTheme::light();
}

const ColorScheme &schemeOf(const QWidget *widget)
{
    return widget ? themeOf(widget->palette()).scheme() : currentScheme();
}

const ColorScheme &currentScheme()
{
    return themeOf(QGuiApplication::palette()).scheme();
}

QColor schemeColor(const QWidget *widget, SchemeRole role)
{
    return QColor::fromRgba(schemeOf(widget).*role);
}

QColor schemeColor(SchemeRole role)
{
    return QColor::fromRgba(currentScheme().*role);
}
