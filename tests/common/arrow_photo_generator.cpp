/*
 * Draws seeded photos of a target face with arrow shafts and scores found points against the known
 * holes. The photo is built in a fixed order: geometry in the unrotated face frame, painting under
 * a rotation, the same rotation applied to the holes, then blur, noise and JPEG on the pixels. One
 * random engine feeds these steps in turn, so adding, dropping or moving a draw changes what
 * follows it for the same seed.
 */
#include "common/arrow_photo_generator.h"

#include "features/scoring/face_painter.h"
#include "features/scoring/round_format.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <random>
#include <numbers>

namespace {

constexpr double faceRadiusIn = 24.0;

// Separable Gaussian blur of an RGB32 image.
QImage blurred(const QImage &in, double sigma)
{
    // Three sigmas on each side hold nearly all the weight: sigma 1.5 gives reach 5 and 11 taps.
    // Sigma must be above zero, since it is a divisor below.
    const int reach = int(std::ceil(3 * sigma));
    std::vector<double> kernel(std::size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += kernel[std::size_t(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
    // With weights summing to 1, flat areas keep their brightness and results stay within 0 to
    // 255, so the final qRgb needs no clamp.
    for (double &k : kernel)
        k /= sum;
    const int w = in.width(), h = in.height();
    // The horizontal pass is kept as floats, three per pixel, so values are rounded to integers
    // once, after the vertical pass.
    std::vector<float> tmp(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0;
            for (int i = -reach; i <= reach; ++i) {
                // Clamping repeats the edge pixel, so the weights still add up to 1 at the border
                // and it does not darken.
                const QRgb p = line[std::clamp(x + i, 0, w - 1)];
                const double k = kernel[std::size_t(i + reach)];
                r += k * qRed(p);
                g += k * qGreen(p);
                b += k * qBlue(p);
            }
            float *t = &tmp[(std::size_t(y) * w + x) * 3];
            t[0] = float(r), t[1] = float(g), t[2] = float(b);
        }
    }
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double c[3] = {0, 0, 0};
            for (int i = -reach; i <= reach; ++i) {
                const float *t = &tmp[(std::size_t(std::clamp(y + i, 0, h - 1)) * w + x) * 3];
                const double k = kernel[std::size_t(i + reach)];
                c[0] += k * t[0], c[1] += k * t[1], c[2] += k * t[2];
            }
            line[x] = qRgb(int(std::lround(c[0])), int(std::lround(c[1])), int(std::lround(c[2])));
        }
    }
    return out;
}

// Whether a shaft from `hole` along `dir` for `length` crosses the black rings (0.6 to 0.8 R).
bool overBlack(QPointF hole, QPointF dir, double length, QPointF centre, double radius)
{
    // Samples 21 points, both ends included. A shaft is 0.4 R long, so the steps are 0.02 R, and
    // the band is widened by 0.02 R at each side as a margin.
    for (int i = 0; i <= 20; ++i) {
        const QPointF p = hole + dir * (length * i / 20.0);
        const double r = std::hypot(p.x() - centre.x(), p.y() - centre.y()) / radius;
        if (r > 0.58 && r < 0.82)
            return true;
    }
    return false;
}

} // namespace

ArrowPhoto generateArrowPhoto(const ArrowPhotoSpec &spec)
{
    std::mt19937 rng(spec.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    ArrowPhoto photo;
    const double radius = 0.4 * spec.height;
    photo.radius = radius;
    // At the default height of 1200 the radius is 480 pixels, which makes shafts 192 long and 7
    // wide.
    photo.shaftLength = 9.6 / faceRadiusIn * radius;
    photo.shaftWidth = 0.35 / faceRadiusIn * radius;
    const QPointF trueCentre(spec.width * (0.45 + 0.1 * unit(rng)), spec.height * (0.47 + 0.06 * unit(rng)));
    // Without rotation no number is drawn here, so the same seed places different arrows with and
    // without it.
    const double angle = spec.rotate ? (unit(rng) * 40.0 - 20.0) : 0.0;

    // Holes and shafts in the face's own frame (before the rotation).
    const int count = spec.minArrows + int(unit(rng) * (spec.maxArrows - spec.minArrows + 1));
    const double b = photo.shaftWidth;
    QList<QPointF> holes;
    QList<QPointF> dirs;
    int attempts = 0;
    bool hardBlack = false, hardClose = false;
    // Rejected candidates count as attempts too, so a crowded face ends with fewer holes than
    // asked for instead of looping forever. The min guards against a draw of exactly 1, which
    // would give one arrow too many.
    while (holes.size() < std::min(count, spec.maxArrows) && attempts++ < 20000) {
        // The square root spreads holes evenly over the area; a plain draw would crowd them at the
        // centre. The factor keeps them within 95 % of the radius.
        const double r = radius * std::sqrt(unit(rng)) * 0.95;
        const double phi = unit(rng) * 2 * std::numbers::pi;
        const QPointF hole = trueCentre + QPointF(r * std::cos(phi), r * std::sin(phi));
        // Shafts lean outward, up to 40 degrees off the line from the centre through the hole.
        const double tilt = (unit(rng) * 80.0 - 40.0) * std::numbers::pi / 180.0;
        const QPointF dir(std::cos(phi + tilt), std::sin(phi + tilt));
        // Testing before the rotation is enough: turning about the centre leaves distances from it
        // unchanged.
        const bool black = overBlack(hole, dir, photo.shaftLength, trueCentre, radius);
        // The large start value lets the first hole pass the distance tests.
        double nearest = 1e9;
        for (const QPointF &h : holes)
            nearest = std::min(nearest, std::hypot(h.x() - hole.x(), h.y() - hole.y()));
        if (!spec.hard) {
            if (black || nearest < 4 * b)
                continue;
        } else {
            // Far enough to tell apart at all; some close pairs and black crossings are wanted.
            if (nearest < 1.5 * b)
                continue;
            // Leaves a gap between the two kinds of pair: with 7 pixel shafts, holes are 10.5 to
            // 21 pixels apart or at least 28, never in between.
            if (nearest >= 3 * b && nearest < 4 * b)
                continue;
            hardBlack = hardBlack || black;
            hardClose = hardClose || nearest < 3 * b;
        }
        holes.append(hole);
        dirs.append(dir);
    }

    QImage image(spec.width, spec.height, QImage::Format_RGB32);
    image.fill(QColor(196, 188, 170)); // the wall
    {
        // The enclosing block ends the painter before the image's pixels are rewritten or the
        // image is replaced.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QTransform turn;
        // Qt applies the last call to a point first: the centre moves to the origin, the turn
        // happens there, and the centre moves back. The centre therefore maps to itself.
        turn.translate(trueCentre.x(), trueCentre.y());
        turn.rotate(angle);
        turn.translate(-trueCentre.x(), -trueCentre.y());
        p.setTransform(turn);
        // The boss behind the face.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 160, 120));
        p.drawRect(QRectF(trueCentre.x() - 1.15 * radius, trueCentre.y() - 1.15 * radius, 2.3 * radius, 2.3 * radius));
        FacePainter(RoundFormat::byId(u"wa70"), {}, trueCentre, radius, QColor(40, 40, 40)).paint(p);
        for (int i = 0; i < holes.size(); ++i) {
            const int shade = 18 + int(unit(rng) * 20);
            // A flat cap ends the stroke exactly at the hole; a square or round one would reach
            // half a width past it.
            p.setPen(QPen(QColor(shade, shade, shade + 4), b, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(holes[i], holes[i] + dirs[i] * photo.shaftLength);
        }
    }
    // Must stay equal to the painter's transform, or the reported holes no longer lie on the drawn
    // ones.
    QTransform turn;
    turn.translate(trueCentre.x(), trueCentre.y());
    turn.rotate(angle);
    turn.translate(-trueCentre.x(), -trueCentre.y());
    for (const QPointF &h : holes)
        photo.holes.append(turn.map(h));

    // Blur comes before noise, because blurring afterwards would smooth the noise away.
    if (spec.blurSigma > 0)
        image = blurred(image, spec.blurSigma);
    if (spec.noiseSigma > 0) {
        std::normal_distribution<double> noise(0.0, spec.noiseSigma);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // One draw shifts all three channels, so the noise changes brightness rather than
                // hue, except where a channel clamps.
                const double n = noise(rng);
                const QRgb c = line[x];
                // qRgb keeps only the low 8 bits, so an unclamped 260 would turn into 4.
                line[x] = qRgb(std::clamp(int(std::lround(qRed(c) + n)), 0, 255),
                               std::clamp(int(std::lround(qGreen(c) + n)), 0, 255),
                               std::clamp(int(std::lround(qBlue(c) + n)), 0, 255));
            }
        }
    }
    if (spec.jpeg) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        // The decoder picks its own pixel format; converting gives callers RGB32 with or without
        // JPEG.
        image = QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32);
    }
    photo.image = image;
    // Up to 4.8 pixels at radius 480. Noise uses the same engine, so turning it on moves this
    // offset but not the holes.
    const double off = unit(rng) * 0.01 * radius;
    const double offAngle = unit(rng) * 2 * std::numbers::pi;
    photo.centre = trueCentre + QPointF(off * std::cos(offAngle), off * std::sin(offAngle));
    (void)hardBlack;
    (void)hardClose;
    return photo;
}

QList<ArrowPhotoCondition> arrowPhotoConditions()
{
    return {{QStringLiteral("clean"), 0, 0, false, false},
            {QStringLiteral("noise 8"), 8, 0, false, false},
            {QStringLiteral("blur 1.5"), 0, 1.5, false, false},
            {QStringLiteral("jpeg 85"), 0, 0, true, false},
            {QStringLiteral("rotated"), 0, 0, false, true},
            {QStringLiteral("all together"), 8, 1.5, true, true}};
}

// Greedy: points are taken in the order given, and each claims the nearest free hole. A second
// point on a claimed hole is no hit unless another free hole is in reach, and a different order
// can change the result.
ArrowMatch matchArrows(const QList<QPointF> &holes, const QList<QPointF> &found, double shaftWidth)
{
    ArrowMatch match{int(holes.size()), int(found.size()), 0};
    std::vector<bool> used(std::size_t(holes.size()), false);
    for (const QPointF &f : found) {
        int best = -1;
        // Starts as the limit and shrinks to the best distance so far. For width 7 it is 10.5
        // pixels, and exactly 10.5 still counts.
        double bestD = 1.5 * shaftWidth;
        for (int i = 0; i < holes.size(); ++i) {
            const double d = std::hypot(holes[i].x() - f.x(), holes[i].y() - f.y());
            if (!used[std::size_t(i)] && d <= bestD) {
                bestD = d;
                best = i;
            }
        }
        if (best >= 0) {
            used[std::size_t(best)] = true;
            ++match.hits;
        }
    }
    return match;
}
