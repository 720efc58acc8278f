#pragma once

#include "theme/color_scheme.h"

// A colour role of the scheme (`&ColorScheme::error`), kept instead of its colour by
// drawings that look it up when they paint, so that they follow a live theme switch.
using SchemeRole = QRgb ColorScheme::*;
