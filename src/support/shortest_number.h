#pragma once

#include <QString>

// C locale, the shortest text that reads back as the same double, ".0" kept for
// whole numbers (10.0, 0.1, -0.5, 6.666666666666667).
QString shortestNumber(double value);
