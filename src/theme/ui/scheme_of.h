#pragma once

#include "theme/scheme_role.h"

#include <QColor>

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

// The role's colour in the theme `widget` is drawn in.
QColor schemeColor(const QWidget *widget, SchemeRole role);
// The role's colour in the application's theme (for icons, which paint without a widget).
QColor schemeColor(SchemeRole role);
