/*
 * Finds the tips of dark, straight shafts in a photo by running one detector seven times with a
 * slightly moved centre or changed scale, and keeping the tips that most runs agree on. Each run
 * works on a reduced brightness image: strong gradients vote for lines, the best lines are cut to
 * their longest edge run, tested for being darker than both sides, and followed toward the centre.
 * The runs return tips in photo pixels, so mergeRuns can compare them although their working
 * images differ in size.
 */
#include "features/scoring/arrow_detection/arrow_detection.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>

namespace arrow_detection_detail {

namespace {

constexpr double pi = 3.14159265358979323846;

// One variation of the input: a shift of the centre in photo pixels, and a factor applied to the
// three lengths.
struct Jitter
{
    double dx;
    double dy;
    double scale;
};
constexpr std::array<Jitter, 7> jitters{{{0, 0, 1.0}, {3, 0, 1.0}, {-3, 0, 1.0}, {0, 3, 1.0}, {0, -3, 1.0},
                                         {0, 0, 1.04}, {0, 0, 0.96}}};

// Nearest integer, halves away from zero.
inline int nearest(double v) { return int(std::lround(v)); }

inline double distance(QPointF p, QPointF q) { return std::hypot(p.x() - q.x(), p.y() - q.y()); }

// Both ends are inclusive, hence the + 1 in the width.
struct Window
{
    int x0, x1, y0, y1;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    int width() const { return x1 - x0 + 1; }
};

} // namespace

// Coordinates outside the image read the nearest border pixel, so the gradient and side samples
// need no bounds checks of their own.
double Luma::at(int x, int y) const
{
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

double Luma::sample(double x, double y) const { return at(nearest(x), nearest(y)); }

// Chooses a width at which something b pixels wide becomes about 3 pixels wide, without ever
// enlarging: width 4000 and b 12 give a scale of 0.25 and a width of 1000. The check for 64 comes
// before the last clamp, whose lower limit must not exceed its upper one; a narrow photo that
// needs no reduction is accepted.
int workingWidth(int width, double b)
{
    const double s = std::clamp(3.0 / b, 0.05, 1.0);
    if (s >= 0.999)
        return width;
    if (width < 64)
        throw ArrowDetectionError("The photo is too narrow to look for arrows in.");
    return std::clamp(nearest(width * s), 64, width);
}

WorkingImage workingImage(const QImage &photo, double b)
{
    // The rows are read as QRgb below, which needs one of these 32-bit layouts.
    const QImage rgb = photo.format() == QImage::Format_RGB32 || photo.format() == QImage::Format_ARGB32
                               || photo.format() == QImage::Format_ARGB32_Premultiplied
                           ? photo
                           : photo.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    WorkingImage work;
    const int ww = workingWidth(w, b);
    const int wh = ww == w ? h : std::max(1, nearest(double(h) * ww / w));
    // The factor comes from the rounded width, not the requested scale, so dividing by it maps
    // tips back correctly.
    work.d = double(ww) / w;
    work.luma.width = ww;
    work.luma.height = wh;
    work.luma.values.resize(std::size_t(ww) * std::size_t(wh));
    std::vector<int> columns(static_cast<std::size_t>(ww));
    // Takes the source pixel under the middle of each target pixel: from 4000 to 1000, columns 0
    // and 1 read 2 and 6. The products are 64-bit so that they cannot overflow an int.
    for (int x = 0; x < ww; ++x)
        columns[std::size_t(x)] = ww == w ? x : std::min(w - 1, int((2LL * x + 1) * w / (2LL * ww)));
    for (int y = 0; y < wh; ++y) {
        const int sy = wh == h ? y : std::min(h - 1, int((2LL * y + 1) * h / (2LL * wh)));
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(sy));
        double *out = work.luma.values.data() + std::size_t(y) * std::size_t(ww);
        for (int x = 0; x < ww; ++x) {
            const QRgb p = line[columns[std::size_t(x)]];
            out[x] = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
        }
    }
    return work;
}

// Compares seven evenly spaced points of the line with the mean of the points 2.2 half widths to
// either side. At least five must be darker by 12 percent and by more than 10 levels: beside a
// brightness of 200 the gap must exceed 24, beside 50 it must exceed 10.
bool isDarkBand(const Luma &luma, QPointF foot, QPointF dir, QPointF normal, double t1, double t2, double halfWidth)
{
    int dark = 0;
    for (int i = 0; i <= 6; ++i) {
        const double t = t1 + i * (t2 - t1) / 6.0;
        const QPointF p = foot + t * dir;
        const QPointF side = 2.2 * halfWidth * normal;
        const double c = luma.sample(p.x(), p.y());
        const double s = (double(luma.sample(p.x() + side.x(), p.y() + side.y()))
                          + double(luma.sample(p.x() - side.x(), p.y() - side.y())))
                         / 2.0;
        if (s - c > std::max(0.12 * s, 10.0))
            ++dark;
    }
    return dark >= 5;
}

// Follows the shaft beyond the end of its edge run and returns the last dark point, or the start
// if none is found. Dark is measured against the mean of six points around the start: with a mean
// of 180, a point must be below 162. Up to three light samples in a row are bridged; the fourth
// ends the walk, as does coming within e of the centre or going farther than the limit.
QPointF walkTowardCenter(const Luma &luma, QPointF start, QPointF centre, QPointF dir, double e, double longest)
{
    double bg = 0.0;
    for (int i = 0; i < 6; ++i) {
        const double angle = i * 60.0 * pi / 180.0;
        bg += luma.sample(start.x() + 4.0 * e * std::cos(angle), start.y() + 4.0 * e * std::sin(angle));
    }
    bg /= 6.0;
    const double tau = std::max(0.1 * bg, 8.0);
    QPointF q = start;
    QPointF answer = start;
    int misses = 0;
    for (int step = 0; step < 200; ++step) {
        q += 1.5 * dir;
        if (distance(q, centre) < e || distance(q, start) > longest)
            break;
        if (bg - luma.sample(q.x(), q.y()) > tau) {
            answer = q;
            misses = 0;
        } else if (++misses >= 4) {
            break;
        }
    }
    return answer;
}

// Takes the strongest cell again and again, so lines come out in falling order of votes. Each pick
// clears its surroundings in the caller's table, 8 degrees and m offsets either way, or the same
// shaft would be found repeatedly. The needed count must be at least 1, since cleared cells hold
// 0.
std::vector<std::pair<int, int>> findPeaks(std::vector<int> &votes, int bins, int needed, int m)
{
    std::vector<std::pair<int, int>> lines;
    while (lines.size() <= 60) {
        int best = needed - 1;
        std::size_t at = votes.size();
        for (std::size_t i = 0; i < votes.size(); ++i) {
            if (votes[i] > best) {
                best = votes[i];
                at = i;
            }
        }
        if (at == votes.size())
            break;
        const int k = int(at / std::size_t(bins));
        const int bin = int(at % std::size_t(bins));
        lines.emplace_back(k, bin);
        for (int j = -8; j <= 8; ++j) {
            // Angles wrap around, so 3 with a step of -8 clears 175.
            const int kk = ((k + j) % 180 + 180) % 180;
            for (int i = -m; i <= m; ++i) {
                const int bb = bin + i;
                if (bb >= 0 && bb < bins)
                    votes[std::size_t(kk) * std::size_t(bins) + std::size_t(bb)] = 0;
            }
        }
    }
    return lines;
}

// Expects ascending positions and splits them where a gap exceeds 6. For 0, 1, 2, 10, 11, 12, 13
// the answer is 10 to 13, length 3. The loop runs one past the end to close the last run.
LongestRun longestRun(const std::vector<double> &support)
{
    LongestRun best;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= support.size(); ++i) {
        if (i == support.size() || support[i] - support[i - 1] > 6.0) {
            const double length = support[i - 1] - support[first];
            if (length > best.length)
                best = {support[first], support[i - 1], length};
            first = i;
        }
    }
    return best;
}

QList<QPointF> detectAtScale(const WorkingImage &work, QPointF centre, double a, double b, double r)
{
    const Luma &luma = work.luma;
    const double d = work.d;
    const int w = luma.width, h = luma.height;
    const QPointF c = centre * d;
    // From here lengths are in working pixels. The floors keep the thresholds useful on strongly
    // reduced photos: with 8, a line still needs 3 votes.
    const double a2 = std::max(a * d, 8.0);
    const double e = std::max(b * d, 1.5);
    const double half = 1.8 * r * d;

    const Window win{std::max(0, int(std::floor(c.x() - half))), std::min(w - 1, int(std::ceil(c.x() + half))),
                     std::max(0, int(std::floor(c.y() - half))), std::min(h - 1, int(std::ceil(c.y() + half)))};
    if (win.x0 >= win.x1 || win.y0 >= win.y1)
        return {};

    // Gradient magnitudes of the window.
    const int ww = win.width();
    const int wh = win.y1 - win.y0 + 1;
    std::vector<double> grad(std::size_t(ww) * std::size_t(wh));
    double top = 0.0;
    for (int y = win.y0; y <= win.y1; ++y) {
        for (int x = win.x0; x <= win.x1; ++x) {
            const double gx = (double(luma.at(x + 1, y - 1)) + 2.0 * luma.at(x + 1, y) + luma.at(x + 1, y + 1))
                              - (double(luma.at(x - 1, y - 1)) + 2.0 * luma.at(x - 1, y) + luma.at(x - 1, y + 1));
            const double gy = (double(luma.at(x - 1, y + 1)) + 2.0 * luma.at(x, y + 1) + luma.at(x + 1, y + 1))
                              - (double(luma.at(x - 1, y - 1)) + 2.0 * luma.at(x, y - 1) + luma.at(x + 1, y - 1));
            const double g = std::sqrt(gx * gx + gy * gy);
            grad[std::size_t(y - win.y0) * std::size_t(ww) + std::size_t(x - win.x0)] = g;
            top = std::max(top, g);
        }
    }
    // A flat window has no lines, and without this exit a top of 0 would make every pixel an edge.
    if (top < 1.0)
        return {};

    std::vector<unsigned char> edge(grad.size(), 0);
    std::vector<std::pair<int, int>> edges;
    for (int y = win.y0; y <= win.y1; ++y) {
        for (int x = win.x0; x <= win.x1; ++x) {
            const std::size_t i = std::size_t(y - win.y0) * std::size_t(ww) + std::size_t(x - win.x0);
            if (grad[i] >= 0.25 * top) {
                edge[i] = 1;
                edges.emplace_back(x, y);
            }
        }
    }
    if (edges.empty())
        return {};
    const auto isEdge = [&](int x, int y) {
        return win.contains(x, y) && edge[std::size_t(y - win.y0) * std::size_t(ww) + std::size_t(x - win.x0)];
    };

    // Line votes.
    const double diag = std::sqrt(double(w) * w + double(h) * h);
    // Offsets run from -diag to diag in cells 2 pixels wide: with diag 500 there are 501 cells,
    // and offset 0 falls in cell 250. The line loop below inverts this with 2 * bin - diag.
    const int bins = int(std::ceil(diag)) + 1;
    std::array<double, 180> cosT{}, sinT{};
    for (int k = 0; k < 180; ++k) {
        cosT[std::size_t(k)] = std::cos(k * pi / 180.0);
        sinT[std::size_t(k)] = std::sin(k * pi / 180.0);
    }
    std::vector<int> votes(std::size_t(180) * std::size_t(bins), 0);
    for (const auto &[x, y] : edges) {
        for (int k = 0; k < 180; ++k) {
            const double rho = x * cosT[std::size_t(k)] + y * sinT[std::size_t(k)];
            const int bin = std::clamp(nearest((rho + diag) / 2.0), 0, bins - 1);
            ++votes[std::size_t(k) * std::size_t(bins) + std::size_t(bin)];
        }
    }

    // Peaks.
    const double v = 0.35 * a2;
    const int needed = nearest(v);
    // Clears about 2.5 shaft widths to each side, so the two long edges of one shaft normally
    // yield a single line.
    const int m = int(std::ceil(2.5 * e / 2.0));
    const std::vector<std::pair<int, int>> lines = findPeaks(votes, bins, needed, m);

    QList<QPointF> tips;
    std::vector<double> support;
    for (const auto &[k, bin] : lines) {
        const double rho = 2.0 * bin - diag;
        const QPointF foot(rho * cosT[std::size_t(k)], rho * sinT[std::size_t(k)]);
        const QPointF dir(-sinT[std::size_t(k)], cosT[std::size_t(k)]);
        const QPointF normal(cosT[std::size_t(k)], sinT[std::size_t(k)]);
        support.clear();
        for (double t = -diag; t <= diag; t += 1.0) {
            const int qx = nearest(foot.x() + t * dir.x());
            const int qy = nearest(foot.y() + t * dir.y());
            if (!win.contains(qx, qy))
                continue;
            // Neighbours count too, because the rounded angle and offset can put the line a pixel
            // beside the edge.
            if (isEdge(qx, qy) || isEdge(qx + 1, qy) || isEdge(qx - 1, qy) || isEdge(qx, qy + 1) || isEdge(qx, qy - 1))
                support.push_back(t);
        }
        if (support.empty())
            continue;
        const LongestRun run = longestRun(support);
        // Votes may come from scattered pixels along the line, so the unbroken run must reach the
        // required length by itself.
        if (run.length < v)
            continue;
        const double t1 = run.first, t2 = run.last;
        if (!isDarkBand(luma, foot, dir, normal, t1, t2, e / 2.0))
            continue;
        const QPointF endA = foot + t1 * dir;
        const QPointF endB = foot + t2 * dir;
        const QPointF da = endA - c, db = endB - c;
        // The end nearer the centre is the one to extend, and the walk leaves the run outward:
        // against dir from the first end, along it from the last.
        const bool fromA = QPointF::dotProduct(da, da) <= QPointF::dotProduct(db, db);
        const QPointF tip = walkTowardCenter(luma, fromA ? endA : endB, c, fromA ? -dir : dir, e, 0.75 * a2);
        tips.append(tip / d);
    }

    QList<QPointF> kept;
    for (const QPointF &tip : tips) {
        // Lines arrive strongest first, so of several tips closer than 3 b the one with the most
        // votes stays.
        const bool near = std::any_of(kept.cbegin(), kept.cend(), [&](QPointF k) { return distance(k, tip) < 3.0 * b; });
        if (!near)
            kept.append(tip);
    }
    return kept;
}

QList<ArrowShaft> mergeRuns(const QList<QList<QPointF>> &runs, int width, int height, double b)
{
    struct Pooled
    {
        QPointF point;
        int count;
    };
    const double reach = 3.0 * b;
    std::vector<Pooled> kept;
    for (const QList<QPointF> &run : runs) {
        for (const QPointF &p : run) {
            int count = -1;
            if (p.x() >= 0 && p.x() <= width - 1 && p.y() >= 0 && p.y() <= height - 1) {
                count = 0;
                for (const QList<QPointF> &other : runs) {
                    if (std::any_of(other.cbegin(), other.cend(), [&](QPointF q) { return distance(p, q) < reach; }))
                        ++count;
                }
            }
            // The count includes the tip's own run, so with seven runs at least four must agree. A
            // tip outside the photo keeps -1 and is dropped.
            if (count > runs.size() / 2.0)
                kept.push_back({p, count});
        }
    }

    QList<ArrowShaft> records;
    std::vector<bool> taken(kept.size(), false);
    for (std::size_t start = 0; start < kept.size(); ++start) {
        if (taken[start])
            continue;
        std::vector<std::size_t> members{start};
        taken[start] = true;
        // The list grows while it is walked, so groups form by chains: two tips farther apart than
        // the reach still join through one between them.
        for (std::size_t at = 0; at < members.size(); ++at) {
            for (std::size_t j = 0; j < kept.size(); ++j) {
                if (!taken[j] && distance(kept[members[at]].point, kept[j].point) < reach) {
                    taken[j] = true;
                    members.push_back(j);
                }
            }
        }
        double sx = 0.0, sy = 0.0;
        int best = 0;
        for (std::size_t i : members) {
            sx += kept[i].point.x();
            sy += kept[i].point.y();
            best = std::max(best, kept[i].count);
        }
        // The score is the best agreement in the group, 5 of 7 giving about 0.71, and the position
        // is the mean. The 7 must match the number of jitters.
        records.append({best / 7.0, QPointF(sx / members.size(), sy / members.size())});
    }
    return records;
}

} // namespace arrow_detection_detail

QList<ArrowShaft> detectArrowShafts(const QImage &photo, QPointF centre, double a, double b, double r)
{
    using namespace arrow_detection_detail;
    // The five runs at scale 1.0 share one working image.
    const WorkingImage plain = workingImage(photo, b);
    QList<QList<QPointF>> runs;
    for (const Jitter &j : jitters) {
        const QPointF c = centre + QPointF(j.dx, j.dy);
        if (j.scale == 1.0) {
            runs.append(detectAtScale(plain, c, a, b, r));
        } else {
            // The changed b alters the reduction, so the photo is sampled on another grid; the
            // other lengths take the same factor to stay in proportion.
            const WorkingImage scaled = workingImage(photo, b * j.scale);
            runs.append(detectAtScale(scaled, c, a * j.scale, b * j.scale, r * j.scale));
        }
    }
    return mergeRuns(runs, photo.width(), photo.height(), b);
}
