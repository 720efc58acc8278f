/*
 * Converts between 8-bit sRGB and hue, chroma and tone. Going forward, the colour passes through
 * linear RGB, XYZ and adapted cone responses, from which hue and chroma are computed, while tone
 * comes from Y alone. Going back needs a search, because tone fixes Y and the model is written in
 * its own lightness: one bisection finds the lightness that gives the wanted Y, and a second one
 * around it lowers the chroma when sRGB can't show the colour. Both directions share one set of
 * viewing conditions, and linear RGB and XYZ run on a 0..100 scale throughout.
 */
#include "theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Vec3 = std::array<double, 3>;

constexpr double pi = std::numbers::pi;

// Undoes the sRGB transfer curve, from 0..255 to 0..100. Component 10 (0.0392) takes the straight
// segment and gives about 0.30; 11 (0.0431) already takes the power curve.
double linearized(int component)
{
    const double n = component / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

// Negative input stays on the straight segment, so pow never gets a negative base. The clamp then
// turns the slight overshoot that inGamut tolerates into a valid byte.
int delinearized(double component)
{
    const double n = component / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(d * 255.0)), 0, 255);
}

// Cube root with a straight segment near black. The branches meet at e: its cube root is 6/29, and
// (kappa * e + 16) / 116 = 24/116 is the same value.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvF(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

// L* 50 gives (66/116)^3 * 100, about 18.42, and L* 100 gives 100.
double yFromLstar(double lstar)
{
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

// pow with a fractional exponent is NaN for a negative base, so the cone responses are raised as
// magnitudes and get their sign back through this.
double signum(double v)
{
    return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

Vec3 linearRgbFromXyz(const Vec3 &xyz)
{
    return {3.2413774792388685 * xyz[0] - 1.5376652402851851 * xyz[1] - 0.49885366846268053 * xyz[2],
            -0.9691452513005321 * xyz[0] + 1.8758853451067872 * xyz[1] + 0.04156585616912061 * xyz[2],
            0.05562093689691305 * xyz[0] - 0.20395524564742123 * xyz[1] + 1.0571799111220335 * xyz[2]};
}

QRgb argbFromLinear(const Vec3 &rgb)
{
    return qRgb(delinearized(rgb[0]), delinearized(rgb[1]), delinearized(rgb[2]));
}

// CAM16 viewing conditions, derived once.
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions &standard()
    {
        static const ViewingConditions vc = make();
        return vc;
    }

private:
    static ViewingConditions make()
    {
        const Vec3 white{95.047, 100.0, 108.883};
        // About 11.73, from Y 18.42 at L* 50.
        const double adaptingLuminance = (200.0 / pi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const double rW = 0.401288 * white[0] + 0.650173 * white[1] - 0.051461 * white[2];
        const double gW = -0.250268 * white[0] + 1.204414 * white[1] + 0.045854 * white[2];
        const double bW = -0.002079 * white[0] + 0.048952 * white[1] + 0.953127 * white[2];
        // With surround 2.0, f is 1.0, which selects the first branch below and makes c 0.69.
        const double f = 0.8 + surround / 10.0;
        const double c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0)
                                  : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        // d blends between full scaling to the white point (d = 1) and none (d = 0, factor 1).
        const Vec3 rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / white[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        const Vec3 wRgb{rW, gW, bW};
        Vec3 rgbA{};
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * wRgb[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        // The response of white, with the same weights as p2 in fromArgb, so that white comes out
        // at lightness 100.
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // Positional, so it must follow the field order: nbb also fills ncb, and f fills nc.
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

// XYZ (Y in 0..100) of the colour with CAM16 lightness j, chroma and hue.
Vec3 xyzFromJch(double j, double chroma, double hue)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    // Zero lightness would divide by zero here. An alpha of 0 makes t and gamma 0, which leaves
    // only the achromatic part.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                    (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbF{};
    for (int i = 0; i < 3; ++i) {
        // Inverts 400 * x / (x + 27.13). A response above 400 would make the quotient negative and
        // pow NaN, hence the floor at 0.
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        rgbF[i] = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return {1.86206786 * rgbF[0] - 1.01125463 * rgbF[1] + 0.14918677 * rgbF[2],
            0.38752654 * rgbF[0] + 0.62144744 * rgbF[1] - 0.00897398 * rgbF[2],
            -0.01584150 * rgbF[0] - 0.03412294 * rgbF[1] + 1.04996444 * rgbF[2]};
}

// Linear sRGB (0..100) of the colour with this hue and chroma whose Y is `y`,
// found by bisection on CAM16 lightness.
Vec3 linearRgbAtY(double hue, double chroma, double y)
{
    double low = 0.0;
    double high = 100.0;
    Vec3 xyz{};
    for (int i = 0; i < 60; ++i) {
        const double j = (low + high) / 2.0;
        xyz = xyzFromJch(j, chroma, hue);
        if (xyz[1] < y)
            low = j;
        else
            high = j;
    }
    return linearRgbFromXyz(xyz);
}

// The tolerance absorbs rounding for colours on the edge of sRGB, such as white, and is far
// smaller than one 8-bit step. A NaN component fails the comparisons and counts as out of gamut.
bool inGamut(const Vec3 &rgb)
{
    constexpr double tolerance = 1e-7;
    return std::all_of(rgb.begin(), rgb.end(), [](double v) { return v >= -tolerance && v <= 100.0 + tolerance; });
}

} // namespace

// Alpha is ignored. Black gives chroma 0 and hue 0, since its responses are all zero.
Hct Hct::fromArgb(QRgb argb)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const double r = linearized(qRed(argb));
    const double g = linearized(qGreen(argb));
    const double b = linearized(qBlue(argb));
    const double x = 0.41233895 * r + 0.35762064 * g + 0.18051042 * b;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = 0.01932141 * r + 0.11916382 * g + 0.95034478 * b;

    const Vec3 rgbC{0.401288 * x + 0.650173 * y - 0.051461 * z, -0.250268 * x + 1.204414 * y + 0.045854 * z,
                    -0.002079 * x + 0.048952 * y + 0.953127 * z};
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * rgbC[i];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        rgbA[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double bb = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    double hue = std::atan2(bb, a) * 180.0 / pi;
    // atan2 yields -180..180, so -30 becomes 330. The second check catches a tiny negative angle
    // that rounds to exactly 360 after the addition.
    if (hue < 0)
        hue += 360.0;
    if (hue >= 360.0)
        hue -= 360.0;
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, bb) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    // The chroma uses CAM16 lightness j, but the tone is L* of Y, which is why toArgb has to
    // search for j.
    return {hue, alpha * std::sqrt(j / 100.0), lstarFromY(y)};
}

QRgb Hct::toArgb(double hue, double chroma, double tone)
{
    // The inner fmod keeps the sign of its argument, so 360 is added and reduced again: -30 gives
    // 330 and 725 gives 5.
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const double y = yFromLstar(tone);
    // Hue has no effect without chroma or at the ends of the tone range, so the search is skipped.
    // Tones outside 0..100 also land here and are clamped to black or white.
    if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) {
        const int grey = delinearized(y);
        return qRgb(grey, grey, grey);
    }
    Vec3 best = linearRgbAtY(hue, chroma, y);
    if (inGamut(best))
        return argbFromLinear(best);
    // Out of gamut: the highest chroma at this hue and tone that sRGB can show.
    double low = 0.0;
    double high = chroma;
    // Grey is the fallback if no tried chroma fits. From here on, best is the colour at chroma
    // low, and high is a chroma that did not fit.
    best = linearRgbAtY(hue, 0.0, y);
    // Forty halvings bring a chroma range of 200 below 1e-9. Each round runs the 60-step lightness
    // search, so an out-of-gamut colour costs about 2500 model evaluations.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2.0;
        const Vec3 rgb = linearRgbAtY(hue, mid, y);
        if (inGamut(rgb)) {
            best = rgb;
            low = mid;
        } else {
            high = mid;
        }
    }
    return argbFromLinear(best);
}
