#pragma once

#include <QRgb>

// Colours by hue, chroma and tone: hue and chroma as the CAM16 colour-appearance
// model sees them (default viewing conditions: D65 white, 200/π·Y(L*50)/100
// adapting luminance, mid-grey background, average surround), tone as CIE L*.
// This is the colour space of seeded tonal palettes.
class Hct
{
public:
    static Hct fromArgb(QRgb argb);
    // The sRGB colour with this hue and tone and the highest chroma up to `chroma`
    // that sRGB can show.
    static QRgb toArgb(double hue, double chroma, double tone);

    double hue = 0;
    double chroma = 0;
    double tone = 0;
};

// All tones of one hue and chroma.
struct TonalPalette
{
    double hue;
    double chroma;

    QRgb tone(double t) const { return Hct::toArgb(hue, chroma, t); }
};
