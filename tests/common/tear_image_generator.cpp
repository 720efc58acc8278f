/*
 * Draws a synthetic paper tear from a spec and a seed, and can store a picture as a turned JPEG
 * with an orientation tag. A spec from randomTearSpec can go to generateTearImage and its picture
 * to jpegWithOrientationTag; the three share no state. The first two seed their own generator on
 * entry, so equal arguments give equal results. The order of the draws matters: moving or adding
 * one changes the values drawn after it.
 */
#include "common/tear_image_generator.h"

#include <QBuffer>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <random>
#include <numbers>

namespace {

// Uniform in [lo, hi) from the generator's raw output (the same on every library).
double uniform(std::mt19937 &rng, double lo, double hi)
{
    // Dividing by 2^32, one more than the largest raw value, keeps the fraction below 1. A raw
    // 2147483648 with 170 and 310 gives 240.
    return lo + (hi - lo) * (double(rng()) / 4294967296.0);
}

// The sine is negated because image y grows downwards while angles run counter-clockwise: 90
// degrees and distance 10 from (240, 170) give (240, 160).
QPointF along(QPointF centre, double angleDeg, double distance)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    return centre + distance * QPointF(std::cos(a), -std::sin(a));
}

} // namespace

TearImageSpec randomTearSpec(std::uint32_t seed, const QString &label, int vanes, double minReach, double maxReach)
{
    struct Band
    {
        const char *label;
        double target;
        double tolerance;
    };
    // Neighbouring bands meet without overlap: 45 + 20 and 90 - 25 are both 65.
    static const Band bands[] = {
        {"Nock high", 90, 25},       {"Nock low", 270, 25},        {"Nock right", 0, 25},      {"Nock left", 180, 25},
        {"Nock high-right", 45, 20}, {"Nock high-left", 135, 20}, {"Nock low-left", 225, 20}, {"Nock low-right", 315, 20},
    };
    std::mt19937 rng(seed);
    TearImageSpec spec;
    const double radii[] = {5, 7, 9, 12};
    spec.holeRadius = radii[rng() % 4];
    spec.vanes = vanes;
    spec.vanePhaseDeg = uniform(rng, 0, 360);
    const int noises[] = {0, 8, 16, 24};
    spec.noise = noises[rng() % 4];
    spec.centreX = uniform(rng, 170, 310);
    spec.centreY = uniform(rng, 130, 200);
    spec.tearReach = uniform(rng, minReach, maxReach);
    for (const Band &band : bands) {
        // A label outside the table, such as "Bullet hole", draws no angle and leaves the hole
        // clean.
        if (label == QLatin1String(band.label)) {
            // At least 5 degrees inside the band.
            spec.tearAngleDeg = band.target + uniform(rng, -(band.tolerance - 5), band.tolerance - 5);
            // Happens for "Nock right", whose target is 0: a draw of -12 becomes 348.
            if (*spec.tearAngleDeg < 0)
                *spec.tearAngleDeg += 360;
        }
    }
    return spec;
}

QImage generateTearImage(const TearImageSpec &spec, std::uint32_t seed)
{
    // With one seed given to both functions, the XOR starts the noise on a different sequence from
    // the spec's draws.
    std::mt19937 rng(seed ^ 0x9e3779b9u);
    QImage image(spec.width, spec.height, QImage::Format_RGB32);
    constexpr int paper = 200;
    for (int y = 0; y < spec.height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < spec.width; ++x) {
            // Noise 8 takes the remainder by 17, 0 to 16, less 8, so grey runs from 192 to 208.
            // Noise 0 draws nothing.
            const int g = paper + (spec.noise ? int(rng() % unsigned(2 * spec.noise + 1)) - spec.noise : 0);
            line[x] = qRgb(g, g, g - 6);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dark(28, 26, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    // The backdrop seen past the paper: a band along the bottom edge (about 4 % of the pixels).
    if (spec.backdrop)
        painter.drawRect(QRectF(0, spec.height - spec.height * 0.04, spec.width, spec.height * 0.04 + 1));

    const QPointF centre(spec.centreX, spec.centreY);
    const double r = spec.holeRadius;
    painter.setPen(QPen(dark, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < spec.vanes; ++i)
        painter.drawLine(centre, along(centre, spec.vanePhaseDeg + 360.0 * i / spec.vanes, spec.vaneReach * r));
    if (spec.tearAngleDeg) {
        const QPointF tip = along(centre, *spec.tearAngleDeg, spec.tearReach * r);
        // Measured from the origin, this is an offset across the tear and not a point. A radius of
        // 8 makes the triangle's base 5.6 pixels to either side of the centre.
        const QPointF side = along(QPointF(0, 0), *spec.tearAngleDeg + 90, 0.7 * r);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF{centre + side, tip, centre - side});
        painter.setPen(QPen(dark, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre, tip);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    painter.drawEllipse(centre, r, r);
    painter.end();
    return image;
}

QByteArray jpegWithOrientationTag(const QImage &image)
{
    // Stored a quarter turn counter-clockwise; orientation 6 turns it back clockwise.
    const QImage stored = image.transformed(QTransform().rotate(-90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112) = 6.
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"   // MM, 42, first IFD at 8
                                                "0001"               // one entry
                                                "011200030000000100060000" // orientation, SHORT, 1, 6
                                                "00000000");         // no next IFD
    // The explicit size keeps the two zero bytes, at which a plain C string would end.
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const int length = int(app1.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char((length >> 8) & 0xff));
    segment.append(char(length & 0xff));
    segment.append(app1);
    // The segment goes right behind the two-byte start-of-image marker, ahead of what the encoder
    // wrote next.
    return jpeg.left(2) + segment + jpeg.mid(2);
}
