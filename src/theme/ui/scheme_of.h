#pragma once

#include "theme/color_scheme.h"

class AppTheme;
class QPalette;
class QWidget;

// Whether `palette` is a dark theme's (told apart by its window colour).
bool paletteIsDark(const QPalette &palette);
// The theme `palette` is drawn in.
const AppTheme &themeOf(const QPalette &palette);
// The colour roles of the theme `widget` is drawn in.
const ColorScheme &schemeOf(const QWidget *widget);
// The same for the application's palette (for views not built yet).
const ColorScheme &currentScheme();
