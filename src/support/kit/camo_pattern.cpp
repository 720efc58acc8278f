/*
 * Builds a swatch from a colour list alone: the colours are folded into a seed, and the seed
 * drives a small number generator that picks each patch's colour and offset.
 */
#include "support/kit/camo_pattern.h"

quint32 CamoPattern::seedFor(const QList<QRgb> &colors)
{
    quint64 seed = 7;
    for (const QRgb color : colors)
        seed = (seed * 31 + color) & 0x7FFFFFFF;
    return quint32(seed);
}

std::vector<CamoPatch> CamoPattern::patches(const QList<QRgb> &colors, double width, double height)
{
    std::vector<CamoPatch> result;
    if (colors.isEmpty())
        return result;
    // Each patch draws three numbers in a fixed order: colour, x shift, y shift. An added or
    // swapped draw changes the swatches.
    quint64 state = seedFor(colors);
    auto next = [&state] {
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF;
        return state;
    };
    const double cw = width / 6;
    const double ch = height / 4;
    result.reserve(24);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            const QRgb color = colors.at(int(next() % quint64(colors.size())));
            const double jx = double(next() % 100) / 100;
            const double jy = double(next() % 100) / 100;
            // The shift runs from -0.25 to +0.245 of a cell.
            result.push_back(CamoPatch{QRectF(c * cw + 0.5 * jx * cw - 0.25 * cw, r * ch + 0.5 * jy * ch - 0.25 * ch,
                                              1.4 * cw, 1.4 * ch),
                                       color});
        }
    }
    return result;
}
