#pragma once

#include "theme/color_scheme.h"

#include <QColor>
#include <QPalette>
#include <QString>

enum class Brightness { light, dark };

// The program's visual theme for one brightness: the colour scheme seeded from a
// deep green (with an amber secondary colour), the palette Qt draws with, and one
// style sheet for the shared component styles. Widgets opt into a component style
// through the dynamic property "role" (card, divider, navigationBar, errorText)
// or "variant" on buttons (outlined, elevated, text, fab, chip, segment).
class AppTheme
{
public:
    static constexpr QRgb seedColor = 0xFF2F6B4F;
    static constexpr QRgb secondaryColor = 0xFFE0A030;
    // Errors in inputs are shown in the amber secondary colour, not in red.
    static constexpr QRgb inputErrorColor = 0xFFE0A030;

    static AppTheme light();
    static AppTheme dark();

    Brightness brightness() const { return _brightness; }
    const ColorScheme &scheme() const { return _colors; }
    // White in light, the surface role in dark.
    QColor pageBackground() const;
    QPalette palette() const;
    QString styleSheet() const;

private:
    AppTheme(Brightness brightness, ColorScheme colors) : _brightness(brightness), _colors(colors) {}

    static ColorScheme _scheme(Brightness brightness);
    static AppTheme _build(Brightness brightness);

    Brightness _brightness;
    ColorScheme _colors;
};
