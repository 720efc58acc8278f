/*
 * Reads the direction and length of a paper tear from a photo. read loads the file and hands the
 * bytes to a worker thread, where readBytes decodes them and readImage shrinks the picture,
 * separates dark blobs from the paper and picks one as the tear. With three or more vanes
 * _vaneAware first tries to tell the vane slits from the tear; if it can't, or with fewer vanes,
 * the blob's overall shape decides. Fletching supplies the vane data and the wording about it.
 * Angles run counter-clockwise from the right, with 90 pointing up.
 */
#include "features/tuning/tear_reader.h"

#include "data/models/arrow_profile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int workingLimit = 480;
constexpr double pi = 3.14159265358979323846;
constexpr double radToDeg = 180.0 / pi;
// 72 bins of 5 degrees make the full circle; the 5.0 used in _vaneAware has to change together
// with this.
constexpr int bins = 72;
constexpr double farAway = 1000000000.0;
// Well below farAway, so a distance under this limit is one the chamfer passes really worked out,
// not a leftover starting value.
constexpr double unreached = 100000000.0;

// Brings an angle into [0, 360); a tiny negative angle becomes 0, never 360.
double wrapDegrees(double angle)
{
    // fmod keeps the sign of its input: -90 stays -90 and needs the added turn to become 270.
    double wrapped = std::fmod(angle, 360.0);
    if (wrapped < 0)
        wrapped += 360.0;
    // Adding 360 to a tiny negative number can round to exactly 360, which would fall outside the
    // half-open range.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

long roundHalfAway(double value)
{
    return std::lround(value);
}

} // namespace

QString tearDirText(TearDir dir)
{
    switch (dir) {
    case TearDir::nockLeft:
        return QStringLiteral("Nock left");
    case TearDir::nockRight:
        return QStringLiteral("Nock right");
    case TearDir::nockHigh:
        return QStringLiteral("Nock high");
    case TearDir::nockLow:
        break;
    }
    return QStringLiteral("Nock low");
}

const QStringList &tearLabels()
{
    // The labels given by _directionLabel and readImage are spelled as they are here; a change of
    // wording has to be made in both places.
    static const QStringList labels = {
        QStringLiteral("Bullet hole"),    QStringLiteral("Nock high"),      QStringLiteral("Nock low"),
        QStringLiteral("Nock left"),      QStringLiteral("Nock right"),     QStringLiteral("Nock high-left"),
        QStringLiteral("Nock high-right"), QStringLiteral("Nock low-left"), QStringLiteral("Nock low-right"),
        QStringLiteral("Diagonal"),
    };
    return labels;
}

// ---- Fletching

Fletching Fletching::fromArrow(const std::optional<ArrowProfile> &arrow)
{
    if (!arrow)
        return {};
    return Fletching{arrow->vaneCount, arrow->vaneStyle(), arrow->helicalDegrees()};
}

bool Fletching::spins() const
{
    // An unset style compares unequal to both words, so a true result also means vaneStyle holds a
    // value. readingNote and promptContext rely on that when they dereference it.
    return vaneStyle == QLatin1String("offset") || vaneStyle == QLatin1String("helical");
}

QString Fletching::summary() const
{
    QStringList parts;
    if (vaneCount && *vaneCount >= 2)
        parts << QString::number(*vaneCount) + QStringLiteral(" vanes");
    // The angle is shown for helical vanes alone: three vanes at 3 degrees give "3 vanes, helical
    // 3°", while an offset style gives just its name.
    if (vaneStyle == QLatin1String("helical") && helicalDegrees)
        parts << QStringLiteral("helical ") + QString::number(*helicalDegrees) + QStringLiteral("°");
    else if (vaneStyle)
        parts << *vaneStyle;
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> Fletching::readingNote() const
{
    if (!vaneCount || *vaneCount < 2)
        return std::nullopt;
    const QString count = QString::number(*vaneCount);
    if (!spins())
        return QStringLiteral("Allowing for the ") + count + QStringLiteral(" vanes (the small slits they cut are ignored).");
    return QStringLiteral("Allowing for the ") + count + QLatin1Char(' ') + *vaneStyle
           + QStringLiteral(" vanes (the small slits they cut are ignored; ") + *vaneStyle
           + QStringLiteral(" vanes spin the arrow, so judge by the long cut).");
}

QString Fletching::promptContext() const
{
    if (!vaneCount || *vaneCount < 2)
        return QString();
    // The wording follows the even spacing of the vanes: 360 / 3 is 120 degrees, 360 / 4 is 90.
    // Counts below two have already returned.
    const QString slits = *vaneCount == 2   ? QStringLiteral("two slits opposite each other")
                          : *vaneCount == 3 ? QStringLiteral("three short slits about 120 degrees apart")
                                            : QStringLiteral("four short slits about 90 degrees apart, like a cross");
    QString text = QStringLiteral("The arrow has ") + QString::number(*vaneCount) + QStringLiteral(" vanes")
                   + (vaneStyle ? QStringLiteral(" (") + *vaneStyle + QLatin1Char(')') : QString())
                   + QStringLiteral(", so the vanes cut ") + slits
                   + QStringLiteral(" around the round point hole. Those short, similar slits are normal and are NOT the "
                                    "tear: ignore them. A clean tune is a round hole with only those equal vane slits, "
                                    "which is a Bullet hole. The tear is the one extra cut that runs clearly longer than "
                                    "the vane slits, in the direction the nock went.");
    if (spins())
        text += QStringLiteral(" The vanes are ") + *vaneStyle
                + QStringLiteral(", which spin the arrow as it passes through, so the vane slits are curved or rotated "
                                 "rather than at clean angles; judge the tear from the longest straight cut, not from "
                                 "the curl of the vane slits.");
    return text;
}

// ---- TearReading

QString TearReading::describe(double shaftDiameterIn) const
{
    if (label == QLatin1String("Bullet hole"))
        return QStringLiteral("Bullet hole -- no tear to speak of.");
    // lengthDia counts shaft widths, so the diameter turns it into inches: 2.0 widths of a 0.25 in
    // shaft read as 0.5 in.
    return label + QStringLiteral(" tear about ") + QString::number(shaftDiameterIn * lengthDia, 'f', 1)
           + QStringLiteral(" in (") + QString::number(lengthDia, 'f', 1) + QStringLiteral(" arrow widths), nock end at ")
           + QString::number(roundHalfAway(angleDeg)) + QStringLiteral("°.");
}

// ---- TearReader

QFuture<std::optional<TearReading>> TearReader::read(const QString &photoPath, const Fletching &fletching) const
{
    // The file is read on the calling thread, so a failure to open or read it is thrown from this
    // call and not through the future.
    QFile file(photoPath);
    if (!file.open(QIODevice::ReadOnly))
        throw TearPhotoError(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TearPhotoError(file.errorString());
    // The lambda owns copies of the bytes and the fletching and does not capture this, so the
    // reader may be gone before the work ends.
    return QtConcurrent::run([bytes, fletching] { return readBytes(bytes, fletching); });
}

std::optional<TearReading> TearReader::readBytes(const QByteArray &bytes, const Fletching &fletching)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the photo. Without it a picture taken sideways would turn
    // a high tear into a left or right one.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return TearReader().readImage(image, fletching);
}

QSize TearReader::_workingSize(QSize photo)
{
    const int longest = std::max(photo.width(), photo.height());
    // Rounds the divisor up so the longer side can't exceed the limit: 4000 x 3000 gives k = 9 and
    // 444 x 333, where 8 would leave 500. A very thin photo can reach a side of 0, which readImage
    // turns down.
    const int k = (longest + workingLimit - 1) / workingLimit;
    return k > 1 ? QSize(photo.width() / k, photo.height() / k) : photo;
}

QString TearReader::_directionLabel(double angleDeg)
{
    struct Band
    {
        double target;
        double tolerance;
        const char *label;
    };
    // The bands meet edge to edge around the circle: "Nock right" ends at 25, where "Nock
    // high-right" begins, and that ends at 65, where "Nock high" begins. A shared edge goes to the
    // band listed first, so the order puts the four straight directions ahead of the diagonals.
    static const Band bands[] = {
        {90, 25, "Nock high"},       {270, 25, "Nock low"},       {0, 25, "Nock right"},
        {180, 25, "Nock left"},      {45, 20, "Nock high-right"}, {135, 20, "Nock high-left"},
        {225, 20, "Nock low-left"},  {315, 20, "Nock low-right"},
    };
    if (std::isnan(angleDeg) || std::isinf(angleDeg))
        return QStringLiteral("Diagonal");
    const double angle = std::fmod(std::fmod(angleDeg, 360.0) + 360.0, 360.0);
    for (const Band &band : bands) {
        // Shortest signed turn from the band's centre, from -180 up to 180. For 350 against 0: 530
        // mod 360 is 170, less 180 is -10, so it counts as 10 degrees away and not 350.
        double offset = std::fmod(angle - band.target + 180.0, 360.0);
        if (offset < 0)
            offset += 360.0;
        offset -= 180.0;
        if (std::abs(offset) <= band.tolerance)
            return QString::fromLatin1(band.label);
    }
    return QStringLiteral("Diagonal");
}

// Treats the blob as a round hole with spikes and asks whether one spike clearly outgrows the
// rest. An empty result means no hole could be measured and the caller must use another method; a
// result with noTear set is a real answer, a hole with no more than vane slits. The hole radius r
// is the yardstick for nearly all limits below, which keeps them independent of the photo's scale.
std::optional<TearReader::VaneAware> TearReader::_vaneAware(const Fletching &fletching, int height, int label,
                                                            const std::vector<int> &labels, int width)
{
    // Bounding box of the blob: outside it the distance map is 0 and nothing belongs.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const int *row = labels.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            if (row[x] == label) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return std::nullopt;

    // 1. Chamfer distance to the nearest pixel outside the blob.
    std::vector<double> d(size_t(width) * height, 0.0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (labels[size_t(y) * width + x] == label)
                d[size_t(y) * width + x] = farAway;
    // Pixels beyond the picture count as outside the blob, so a blob cut off by the border still
    // gets finite distances.
    const auto at = [&](int x, int y) -> double {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0.0;
        return d[size_t(y) * width + x];
    };
    constexpr double diagonal = 1.4142;
    // The forward pass uses the left and upper neighbours, already updated in this scan order; the
    // backward pass does the same from the right and below. Both are needed, in opposite
    // directions, for the nearest outside pixel to count whichever side it is on. The centre of a
    // 5 x 5 square ends at 3.
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const size_t i = size_t(y) * width + x;
            if (labels[i] != label)
                continue;
            double v = d[i];
            v = std::min(v, at(x - 1, y) + 1);
            v = std::min(v, at(x, y - 1) + 1);
            v = std::min(v, at(x - 1, y - 1) + diagonal);
            v = std::min(v, at(x + 1, y - 1) + diagonal);
            d[i] = v;
        }
    }
    for (int y = y1; y >= y0; --y) {
        for (int x = x1; x >= x0; --x) {
            const size_t i = size_t(y) * width + x;
            if (labels[i] != label)
                continue;
            double v = d[i];
            v = std::min(v, at(x + 1, y) + 1);
            v = std::min(v, at(x, y + 1) + 1);
            v = std::min(v, at(x + 1, y + 1) + diagonal);
            v = std::min(v, at(x - 1, y + 1) + diagonal);
            d[i] = v;
        }
    }

    // 2-3. Hole radius and centre.
    double r = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t i = size_t(y) * width + x;
            if (labels[i] == label && d[i] < unreached)
                r = std::max(r, d[i]);
        }
    // The radius is the greatest depth inside the blob. A blob one or two pixels thick only
    // reaches 1, too little to tell a hole from its slits.
    if (r < 2)
        return std::nullopt;
    double sumX = 0, sumY = 0;
    long count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t i = size_t(y) * width + x;
            // Averages just the deep core, so long slits or a tear can't drag the centre off the
            // hole. With r = 10 the pixels at depth 8 or more count. The deepest pixel itself
            // qualifies, so count is at least 1.
            if (labels[i] == label && r * 0.8 <= d[i] && d[i] < unreached) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    const double cx = sumX / double(count);
    const double cy = sumY / double(count);

    // 4-5. Polar profile and excess over the hole.
    std::array<double, bins> reach{};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (labels[size_t(y) * width + x] != label)
                continue;
            const double dx = x - cx, dy = y - cy;
            // dy is negated because image rows grow downwards while the angles take up as 90.
            const double phi = wrapDegrees(std::atan2(-dy, dx) * radToDeg);
            const int bin = std::min(int(std::floor(phi / 5.0)), bins - 1);
            reach[bin] = std::max(reach[bin], std::sqrt(dx * dx + dy * dy));
        }
    std::array<double, bins> excess{};
    double peak = 0;
    for (int b = 0; b < bins; ++b) {
        // The extra tenth keeps a slightly uneven rim from counting as a spike: with r = 20, a
        // reach of 22 gives 0 and a reach of 30 gives 8.
        excess[b] = std::max(reach[b] - 1.1 * r, 0.0);
        peak = std::max(peak, excess[b]);
    }
    const VaneAware none{0, true, 0, false};
    if (peak < 0.5 * r)
        return none;

    // 7. Spikes: local maxima over three bins each way, the first of a run of equals.
    const auto e = [&](int b) { return excess[size_t(((b % bins) + bins) % bins)]; };
    std::vector<int> spikes;
    for (int b = 0; b < bins; ++b) {
        const double v = excess[b];
        if (v < 0.25 * peak || v < 0.5 * r)
            continue;
        bool isPeak = true;
        for (int k = 1; k <= 3 && isPeak; ++k)
            isPeak = !(e(b - k) > v) && !(e(b + k) > v);
        // On a run of equal bins only the first differs from the bin before it, so a flat-topped
        // spike is counted once.
        if (isPeak && e(b - 1) != v)
            spikes.push_back(b);
    }
    if (spikes.empty())
        return none;

    // 8-10. The largest spike against the others.
    std::stable_sort(spikes.begin(), spikes.end(), [&](int a, int b) { return excess[a] > excess[b]; });
    const int candidate = spikes.front();
    std::vector<double> others;
    for (size_t i = 1; i < spikes.size(); ++i)
        others.push_back(excess[spikes[i]]);
    std::sort(others.begin(), others.end());
    // With an even number of others this takes the upper of the two middle values: 6 and 7 give 7.
    const double med = others.empty() ? 0.0 : others[others.size() / 2];
    const double top = excess[candidate];
    const double factor = fletching.spins() ? 1.6 : 1.35;
    // A tear must beat the typical slit both by ratio and by a margin tied to the hole. With r =
    // 10, straight vanes and excesses 22, 7 and 6: med is 7, 22 passes 1.35 * 7 = 9.45, and the
    // lead of 15 passes 6. Spinning vanes need the larger ratio, 1.6. A lone spike has no slit to
    // compare with and must reach a full radius.
    const bool isTear = others.empty() ? top >= r : (top >= factor * med && top - med >= 0.6 * r);
    const int vanes = fletching.vaneCount.value_or(0);
    // One spike of slack either way: three vanes and a separate tear make four, and a tear lying
    // over a slit leaves three.
    const bool countAgrees = std::abs(int(spikes.size()) - vanes) <= 1;
    if (!isTear)
        return VaneAware{0, true, 0, countAgrees};

    // 11. Direction: the excess-weighted mean of the seven bins around the candidate.
    double sx = 0, sy = 0;
    // Sums vectors instead of averaging degrees, which would fail across the seam: equal weights
    // at 357.5 and 2.5 point to 0, not 180.
    for (int k = -3; k <= 3; ++k) {
        const int b = ((candidate + k) % bins + bins) % bins;
        const double centre = (b + 0.5) * 5.0 / radToDeg;
        sx += std::cos(centre) * excess[b];
        sy += std::sin(centre) * excess[b];
    }
    const double angle = wrapDegrees(std::atan2(sy, sx) * radToDeg);
    // The lead over the slits in hole diameters: (22 - 7) / (2 * 10) is 0.75.
    return VaneAware{angle, false, std::max((top - med) / (2 * r), 0.0), countAgrees};
}

std::optional<TearReading> TearReader::readImage(const QImage &source, const Fletching &fletching) const
{
    if (source.isNull())
        return std::nullopt;
    // 1. Working size: the longer side at most 480.
    const QSize working = _workingSize(source.size());
    if (working.width() <= 0 || working.height() <= 0)
        return std::nullopt;
    QImage image = source;
    if (working != source.size())
        image = source.scaled(working, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int W = image.width();
    const int H = image.height();
    // The loop below reads each row as QRgb values, which needs one of these 32-bit layouts.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const size_t N = size_t(W) * H;

    // 2. Grey values.
    std::vector<int> grey(N);
    std::array<int, 256> histogram{};
    for (int y = 0; y < H; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            const QRgb p = line[x];
            const double value = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            const int g = std::clamp(int(value), 0, 255);
            grey[size_t(y) * W + x] = g;
            ++histogram[size_t(g)];
        }
    }
    // 3. Contrast: the median against the 2nd percentile (ranks of the sorted values).
    const auto ranked = [&](size_t rank) {
        size_t seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += size_t(histogram[size_t(v)]);
            if (seen > rank)
                return v;
        }
        return 255;
    };
    const int median = ranked(N / 2);
    const int p2 = ranked(N / 50);
    const int spread = median - p2;
    // Too little difference between the paper and its darkest parts to separate a hole.
    if (spread < 40)
        return std::nullopt;
    // 4. Dark threshold.
    const int threshold = int(roundHalfAway(std::max(0.55 * spread, 40.0)));
    const int limit = median - threshold;

    // 5. Blobs: 4-connected flood fill with an explicit stack.
    std::vector<int> labels(N, 0);
    // Slot 0 stands for the unlabelled background, so label numbers index sizes directly.
    std::vector<long> sizes(1, 0);
    std::vector<int> stack;
    int next = 0;
    for (size_t start = 0; start < N; ++start) {
        if (labels[start] != 0 || grey[start] > limit)
            continue;
        const int label = ++next;
        long size = 0;
        labels[start] = label;
        stack.push_back(int(start));
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++size;
            const int x = i % W, y = i / W;
            const auto visit = [&](int nx, int ny) {
                if (nx < 0 || ny < 0 || nx >= W || ny >= H)
                    return;
                const size_t j = size_t(ny) * W + nx;
                if (labels[j] == 0 && grey[j] <= limit) {
                    // Labelled when pushed, not when popped; otherwise a pixel with several dark
                    // neighbours would be stacked and counted more than once.
                    labels[j] = label;
                    stack.push_back(int(j));
                }
            };
            visit(x + 1, y);
            visit(x - 1, y);
            visit(x, y + 1);
            visit(x, y - 1);
        }
        sizes.push_back(size);
    }
    if (next == 0)
        return std::nullopt;

    // 6. Blobs touching the edge.
    std::vector<bool> touches(size_t(next) + 1, false);
    for (int x = 0; x < W; ++x) {
        touches[size_t(labels[size_t(x)])] = true;
        touches[size_t(labels[size_t(H - 1) * W + x])] = true;
    }
    for (int y = 0; y < H; ++y) {
        touches[size_t(labels[size_t(y) * W])] = true;
        touches[size_t(labels[size_t(y) * W + W - 1])] = true;
    }
    // 7. The tear blob: the largest inner blob of 12 or more pixels, else the largest.
    int chosen = 0;
    for (int label = 1; label <= next; ++label)
        if (!touches[size_t(label)] && sizes[size_t(label)] >= 12 && (chosen == 0 || sizes[size_t(label)] > sizes[size_t(chosen)]))
            chosen = label;
    // No inner blob was large enough, so the largest of all is used and the confidence is halved
    // further down.
    const bool fallback = chosen == 0;
    if (fallback) {
        chosen = 1;
        for (int label = 2; label <= next; ++label)
            if (sizes[size_t(label)] > sizes[size_t(chosen)])
                chosen = label;
    }

    // 8. Moments.
    std::vector<int> pixels;
    pixels.reserve(size_t(sizes[size_t(chosen)]));
    for (size_t i = 0; i < N; ++i)
        if (labels[i] == chosen)
            pixels.push_back(int(i));
    const double m = double(pixels.size());
    double mx = 0, my = 0;
    for (int i : pixels) {
        mx += i % W;
        my += i / W;
    }
    mx /= m;
    my /= m;
    double sxx = 0, syy = 0, sxy = 0;
    for (int i : pixels) {
        const double dx = i % W - mx, dy = i / W - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    sxx /= m;
    syy /= m;
    sxy /= m;
    // 9. Eigenvalues and elongation.
    const double tr = sxx + syy;
    // Rounding can push this just below zero for a nearly round blob, and the square root would
    // then be NaN.
    const double disc = std::max(tr * tr / 4 - (sxx * syy - sxy * sxy), 0.0);
    const double lambdaMax = tr / 2 + std::sqrt(disc);
    // A perfectly straight line of pixels has no spread across it; the floor keeps the elongation
    // finite.
    const double lambdaMin = std::max(tr / 2 - std::sqrt(disc), 0.000001);
    const double elongation = std::sqrt(lambdaMax / lambdaMin);
    // 10. Main axis.
    double ex, ey;
    // With a nonzero sxy, (lambdaMax - syy, sxy) is an eigenvector of the larger eigenvalue. With
    // sxy near zero it could shrink to nothing and break the division by norm, but then the axes
    // already lie along x and y and the wider one is taken.
    if (std::abs(sxy) >= 0.000000001) {
        ex = lambdaMax - syy;
        ey = sxy;
    } else if (sxx >= syy) {
        ex = 1;
        ey = 0;
    } else {
        ex = 0;
        ey = 1;
    }
    const double norm = std::sqrt(ex * ex + ey * ey);
    ex /= norm;
    ey /= norm;
    // 11. Profile along the axis.
    double aMin = 0, aMax = 0, pPlus = 0, pMinus = 0;
    long nPlus = 0, nMinus = 0;
    bool first = true;
    for (int i : pixels) {
        const double dx = i % W - mx, dy = i / W - my;
        const double a = dx * ex + dy * ey;
        // Distance from the axis. Its mean on each side of the centre tells which half of the blob
        // is slimmer.
        const double p = std::abs(dy * ex - dx * ey);
        if (first) {
            aMin = aMax = a;
            first = false;
        }
        aMin = std::min(aMin, a);
        aMax = std::max(aMax, a);
        if (a >= 0) {
            pPlus += p;
            ++nPlus;
        } else {
            pMinus += p;
            ++nMinus;
        }
    }
    const double extent = aMax - aMin;
    pPlus = nPlus ? pPlus / double(nPlus) : 0;
    pMinus = nMinus ? pMinus / double(nMinus) : 0;
    // 12-15. Width, direction toward the narrower half, length and fill confidence.
    const double w = std::max(4 * std::sqrt(lambdaMin), 2.0);
    // The slimmer half is taken as the tear's end, so the axis is flipped when the plus side is
    // the wider one. The extent was measured before this and doesn't depend on the sign.
    if (pPlus > pMinus) {
        ex = -ex;
        ey = -ey;
    }
    const double theta = std::atan2(-ey, ex) * radToDeg;
    // One width is the hole itself: an extent of 60 at width 20 is a tear 2 widths long.
    const double lengthDia = std::max(extent / w - 1, 0.0);
    // Share of the extent-by-width box that the blob fills; a ragged or bent shape fills less and
    // lowers the confidence. A single pixel has extent 0, and the resulting infinity clamps to 1.
    const double fill = m / (extent * w);
    double confidence = std::isnan(fill) ? 1.0 : std::clamp(fill, 0.0, 1.0);
    const double fallbackFactor = fallback ? 0.5 : 1.0;
    confidence *= fallbackFactor;

    TearReading reading;
    reading.note = fletching.readingNote();
    // 16. The vane-aware pass, when there are vane slits to tell apart from a tear.
    if (fletching.vaneCount && *fletching.vaneCount >= 3) {
        // Three straight vanes with a matching spike count give 0.9, helical ones 0.9 * 0.85 =
        // 0.765, and half of that for a fallback blob. If the pass is empty, control drops through
        // to the moment method.
        if (const std::optional<VaneAware> pass = _vaneAware(fletching, H, chosen, labels, W)) {
            // A fallback blob stays halved here too, so that it never passes for a sure reading.
            reading.confidence = (pass->countAgrees ? 0.9 : 0.65) * (fletching.spins() ? 0.85 : 1.0) * fallbackFactor;
            if (pass->noTear) {
                reading.label = QStringLiteral("Bullet hole");
                reading.lengthDia = 0;
                reading.angleDeg = theta;
            } else {
                reading.label = _directionLabel(pass->angleDeg);
                reading.lengthDia = pass->lengthDia;
                reading.angleDeg = pass->angleDeg;
            }
            return reading;
        }
    }
    // 17. The moment method decides.
    reading.confidence = confidence;
    reading.lengthDia = lengthDia;
    reading.angleDeg = theta;
    // A tear must be both stretched and long enough; failing either limit makes it a bullet hole,
    // though the measured length and angle stay in the reading.
    if (elongation < 1.45 || lengthDia < 0.6)
        reading.label = QStringLiteral("Bullet hole");
    else
        reading.label = _directionLabel(theta);
    return reading;
}
