#include "features/scoring/face_painter.h"

#include <gtest/gtest.h>

namespace {

// Ring values are written in dark text on light rings and light text on dark ones,
// split at a WCAG relative luminance of 0.5.
TEST(FaceColours, RelativeLuminanceSplitsLightAndDarkRings)
{
    struct Case
    {
        QRgb colour;
        double luminance;
    };
    const std::vector<Case> cases{
        {0xFFFFFFFF, 1.0},   {0xFF000000, 0.0},   {0xFF777777, 0.1845},
        {0xFFF2C21B, 0.5754}, // gold: dark text
        {0xFFD9342B, 0.1738}, // red: light text
        {0xFF0A0A0A, 0.0030}, // below the linear knee
    };
    for (const Case &c : cases)
        EXPECT_NEAR(relativeLuminance(QColor::fromRgba(c.colour)), c.luminance, 1e-4) << std::hex << c.colour;
}

} // namespace
