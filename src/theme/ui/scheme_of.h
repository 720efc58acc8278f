#pragma once

#include "theme/color_scheme.h"

class QWidget;

// The colour roles of the theme `widget` is drawn in (told apart by its window colour).
ColorScheme schemeOf(const QWidget *widget);
// The same for the application's palette (for views not built yet).
ColorScheme currentScheme();
