// The arrow finder shares one working image between its unscaled runs and counts votes
// in integers. Here is a plain step-by-step copy of it (a working image per run,
// whole-image gradient and edge arrays, votes as doubles); both must give the same list.

#include "common/arrow_photo_generator.h"
#include "features/scoring/arrow_detection/arrow_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a bare floor(v +
// 0.5) would give -2. Pixel reads, sizes, vote bins and the vote threshold all round through here,
// so a different rule for halves could move any of them by one.
double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

double dist(QPointF p, QPointF q) { return std::sqrt((p.x() - q.x()) * (p.x() - q.x()) + (p.y() - q.y()) * (p.y() - q.y())); }

// A working image: luminance per pixel, every read clamped to the border.
struct Plane
{
    int w = 0;
    int h = 0;
    std::vector<double> l;

    // Needs a plane of at least one pixel: with w or h at 0 the clamp itself would produce index
    // -1.
    double at(int x, int y) const
    {
        x = std::min(std::max(x, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        return l[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    }
    // Rounds to the nearest pixel, with no blending between neighbours, then clamps through the
    // integer overload. Both arguments must have the same type, since a mixed int and double call
    // would be ambiguous.
    double at(double x, double y) const { return at(int(roundHalfAway(x)), int(roundHalfAway(y))); }
};

// Nearest-neighbour shrink: each working pixel takes the photo pixel under its centre.
Plane makePlane(const QImage &photo, int ww, int wh)
{
    Plane plane;
    plane.w = ww;
    plane.h = wh;
    for (int y = 0; y < wh; ++y) {
        for (int x = 0; x < ww; ++x) {
            int sx = x, sy = y;
            // The centre of working pixel x is mapped back to the photo. From 100 px down to 64, x
            // = 0 takes column 0 and x = 63 takes floor(63.5 * 100 / 64) = 99. An unchanged side
            // skips the arithmetic and copies its index.
            if (ww != photo.width())
                sx = std::min(photo.width() - 1, int(std::floor((x + 0.5) * photo.width() / ww)));
            if (wh != photo.height())
                sy = std::min(photo.height() - 1, int(std::floor((y + 0.5) * photo.height() / wh)));
            const QRgb p = photo.pixel(sx, sy);
            // The weights add up to 1, so luminance stays within 0..255, the scale on which the
            // fixed limits in darkBand and walk are set. Pixels are pushed row by row, the order
            // at() indexes.
            plane.l.push_back(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
        }
    }
    return plane;
}

// Compares the line with its surroundings at seven evenly spaced points from t1 to t2, both ends
// included. The sides are read 2.2 * w away along the normal n; plainPass hands in half the shaft
// width, so that is 1.1 widths from the middle. Five dark points of seven are enough, which
// tolerates two bad samples.
bool darkBand(const Plane &img, QPointF foot, QPointF u, QPointF n, double t1, double t2, double w)
{
    int dark = 0;
    for (int i = 0; i <= 6; ++i) {
        const double t = t1 + i * (t2 - t1) / 6;
        const QPointF p = foot + t * u;
        const double c = img.at(p.x(), p.y());
        const double s = (img.at(p.x() + 2.2 * w * n.x(), p.y() + 2.2 * w * n.y())
                          + img.at(p.x() - 2.2 * w * n.x(), p.y() - 2.2 * w * n.y()))
                         / 2;
        // The middle must be darker than the sides by 12 %, and by 10 levels at the least: sides
        // at 200 need a difference above 24, sides at 50 need more than 10 instead of 6.
        if (s - c > std::max(0.12 * s, 10.0))
            dark++;
    }
    return dark >= 5;
}

// Follows a shaft outwards from one end of its run and returns the last dark point met, or start
// itself if none was. The background is the mean of six points on a circle of radius 4 * e round
// start, so it is fixed before the first step.
QPointF walk(const Plane &img, QPointF start, QPointF centre, QPointF u, double e, double longest)
{
    double bg = 0;
    for (int deg = 0; deg < 360; deg += 60)
        bg += img.at(start.x() + 4 * e * std::cos(deg * pi / 180), start.y() + 4 * e * std::sin(deg * pi / 180));
    bg /= 6;
    const double tau = std::max(0.1 * bg, 8.0);
    QPointF q = start, answer = start;
    int misses = 0;
    for (int step = 0; step < 200; step++) {
        q = q + 1.5 * u;
        // Tested before the pixel is read, so no step within e of the centre or farther than
        // longest from start can become the answer.
        if (dist(q, centre) < e || dist(q, start) > longest)
            break;
        if (bg - img.at(q.x(), q.y()) > tau) {
            answer = q;
            misses = 0;
        } else {
            misses++;
            // Up to three light steps in a row, 4.5 px, are bridged if a dark one follows; the
            // fourth ends the walk. The answer stays at the last dark point, so bridged misses
            // never lengthen the shaft by themselves.
            if (misses == 4)
                break;
        }
    }
    return answer;
}

// One complete run. The centre c, shaft length a, shaft width b and radius r come in photo pixels,
// the search works in working pixels, and the tips are divided by d on the way out. An empty list
// means nothing was found; a photo too narrow to shrink throws.
QList<QPointF> plainPass(const QImage &photo, QPointF c, double a, double b, double r)
{
    // 1. Working scale.
    const double s = std::min(std::max(3 / b, 0.05), 1.0);
    int ww = photo.width(), wh = photo.height();
    if (s < 0.999) {
        if (photo.width() < 64)
            throw ArrowDetectionError("too narrow");
        ww = std::min(std::max(int(roundHalfAway(photo.width() * s)), 64), photo.width());
        if (ww != photo.width())
            wh = std::max(1, int(roundHalfAway(double(photo.height()) * ww / photo.width())));
    }
    const Plane img = makePlane(photo, ww, wh);
    // Taken from the rounded width and not from s, because the 64 px minimum can make them differ
    // a lot: 300 px at s = 0.05 becomes 64 wide, so d is 0.213.
    const double d = double(ww) / photo.width();
    // 2. Working quantities.
    const QPointF cw = c * d;
    const double aw = std::max(a * d, 8.0);
    const double e = std::max(b * d, 1.5);
    const double h = 1.8 * r * d;
    // 3. Window.
    const int x0 = std::max(0, int(std::floor(cw.x() - h)));
    const int x1 = std::min(ww - 1, int(std::ceil(cw.x() + h)));
    const int y0 = std::max(0, int(std::floor(cw.y() - h)));
    const int y1 = std::min(wh - 1, int(std::ceil(cw.y() + h)));
    // A centre far outside the photo leaves x1 below x0 or y1 below y0. A window of a single
    // column or row is given up too.
    if (!(x0 < x1) || !(y0 < y1))
        return {};
    const auto inWindow = [&](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    // 4. Gradient over the whole working image's array, filled in the window.
    std::vector<double> g(std::size_t(ww) * std::size_t(wh), 0.0);
    double G = 0;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            const double gx = (img.at(x + 1, y - 1) + 2 * img.at(x + 1, y) + img.at(x + 1, y + 1))
                              - (img.at(x - 1, y - 1) + 2 * img.at(x - 1, y) + img.at(x - 1, y + 1));
            const double gy = (img.at(x - 1, y + 1) + 2 * img.at(x, y + 1) + img.at(x + 1, y + 1))
                              - (img.at(x - 1, y - 1) + 2 * img.at(x, y - 1) + img.at(x + 1, y - 1));
            g[std::size_t(y) * std::size_t(ww) + std::size_t(x)] = std::sqrt(gx * gx + gy * gy);
            G = std::max(G, g[std::size_t(y) * std::size_t(ww) + std::size_t(x)]);
        }
    }
    // In a flat window the edge limit of 0.25 * G would be 0 and every pixel would count as an
    // edge, so the pass ends here.
    if (G < 1)
        return {};
    // 5. Edge pixels.
    std::vector<bool> edge(g.size(), false);
    bool any = false;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            if (g[std::size_t(y) * std::size_t(ww) + std::size_t(x)] >= 0.25 * G) {
                edge[std::size_t(y) * std::size_t(ww) + std::size_t(x)] = true;
                any = true;
            }
        }
    }
    if (!any)
        return {};
    // The window test must come first: the support scan asks about points outside the image, and
    // the short circuit keeps them from indexing the array.
    const auto isEdge = [&](int x, int y) { return inWindow(x, y) && edge[std::size_t(y) * std::size_t(ww) + std::size_t(x)]; };
    // 6. Line votes.
    const double D = std::sqrt(double(ww) * ww + double(wh) * wh);
    const int T = int(std::ceil(D));
    std::vector<double> cosT(180), sinT(180);
    for (int k = 0; k < 180; k++) {
        cosT[k] = std::cos(k * pi / 180);
        sinT[k] = std::sin(k * pi / 180);
    }
    std::vector<std::vector<double>> votes(180, std::vector<double>(std::size_t(T) + 1, 0.0));
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            if (!edge[std::size_t(y) * std::size_t(ww) + std::size_t(x)])
                continue;
            for (int k = 0; k < 180; k++) {
                const double rho = x * cosT[k] + y * sinT[k];
                // Maps rho from -D..D to bins 2 px wide. For a 400 x 300 image D is 500, so rho =
                // 0 falls in bin 250, and step 8 turns it back with 2 * 250 - 500 = 0.
                const int bin = std::min(std::max(int(roundHalfAway((rho + D) / 2)), 0), T);
                votes[k][bin] += 1.0;
            }
        }
    }
    // 7. Peaks.
    const double V = 0.35 * aw;
    // Only the vote threshold is rounded; the run length in step 9 is compared with V itself. With
    // aw = 10, V is 3.5 and a peak needs 4 votes. As aw is at least 8, U is at least 3, so a
    // cleared cell can never be picked again and the loop ends.
    const double U = roundHalfAway(V);
    const int m = int(std::ceil(2.5 * e / 2));
    std::vector<std::pair<int, int>> lines;
    while (true) {
        int bk = -1, bb = -1;
        for (int k = 0; k < 180; k++) {
            for (int bin = 0; bin <= T; bin++) {
                // The strict comparison leaves ties with the lowest angle, then the lowest bin.
                if (votes[k][bin] >= U && (bk < 0 || votes[k][bin] > votes[bk][bb])) {
                    bk = k;
                    bb = bin;
                }
            }
        }
        if (bk < 0)
            break;
        lines.emplace_back(bk, bb);
        for (int j = -8; j <= 8; j++) {
            // Angles wrap round: a peak at 2 degrees with j = -8 clears 174. The bins are not
            // mirrored across the wrap.
            const int kk = ((bk + j) % 180 + 180) % 180;
            for (int i = -m; i <= m; i++) {
                if (bb + i >= 0 && bb + i <= T)
                    votes[kk][bb + i] = 0;
            }
        }
        if (lines.size() > 60)
            break;
    }
    QList<QPointF> tips;
    for (const auto &[k, bin] : lines) {
        // 8. Support.
        const double rho = 2.0 * bin - D;
        // P0 is the point of the line nearest the image origin, u runs along the line and n across
        // it, so P0 + t * u visits the whole line as t goes from -D to D.
        const QPointF P0(rho * cosT[k], rho * sinT[k]);
        const QPointF u(-sinT[k], cosT[k]);
        const QPointF n(cosT[k], sinT[k]);
        std::vector<double> support;
        for (int i = 0; -D + i <= D; i++) {
            const double t = -D + i;
            const int qx = int(roundHalfAway(P0.x() + t * u.x()));
            const int qy = int(roundHalfAway(P0.y() + t * u.y()));
            if (inWindow(qx, qy)
                && (isEdge(qx, qy) || isEdge(qx + 1, qy) || isEdge(qx - 1, qy) || isEdge(qx, qy + 1)
                    || isEdge(qx, qy - 1)))
                support.push_back(t);
        }
        if (support.empty())
            continue;
        // 9. Longest run.
        std::sort(support.begin(), support.end());
        std::vector<std::pair<double, double>> runs{{support[0], support[0]}};
        for (std::size_t i = 1; i < support.size(); i++) {
            // Support values are 1 apart, so a difference of 6 still joins while 7 starts a new
            // run.
            if (support[i] - support[i - 1] > 6)
                runs.emplace_back(support[i], support[i]);
            else
                runs.back().second = support[i];
        }
        std::pair<double, double> best = runs[0];
        for (const auto &run : runs) {
            // Strictly longer, so the earliest of equally long runs is kept.
            if (run.second - run.first > best.second - best.first)
                best = run;
        }
        if (best.second - best.first < V)
            continue;
        // 10. Dark band.
        if (!darkBand(img, P0, u, n, best.first, best.second, e / 2))
            continue;
        // 11. Ends.
        const QPointF A = P0 + best.first * u;
        const QPointF B = P0 + best.second * u;
        const double dA = (A.x() - cw.x()) * (A.x() - cw.x()) + (A.y() - cw.y()) * (A.y() - cw.y());
        const double dB = (B.x() - cw.x()) * (B.x() - cw.x()) + (B.y() - cw.y()) * (B.y() - cw.y());
        // 12. Tip.
        const QPointF tip = dA <= dB ? walk(img, A, cw, -u, e, 0.75 * aw) : walk(img, B, cw, u, e, 0.75 * aw);
        tips.append(tip / d);
    }
    // 13. Duplicates.
    QList<QPointF> kept;
    for (const QPointF &tip : tips) {
        bool near = false;
        for (const QPointF &k : kept)
            near = near || dist(k, tip) < 3 * b;
        if (!near)
            kept.append(tip);
    }
    return kept;
}

// Repeats the pass seven times with the centre nudged by 3 px or the sizes changed by 4 %, then
// keeps the tips that most runs agree on.
QList<ArrowShaft> plainDetect(const QImage &photo, QPointF c, double a, double b, double r)
{
    const double table[7][3] = {{0, 0, 1.0}, {3, 0, 1.0}, {-3, 0, 1.0}, {0, 3, 1.0}, {0, -3, 1.0}, {0, 0, 1.04}, {0, 0, 0.96}};
    std::vector<QList<QPointF>> runs;
    for (const auto &row : table)
        runs.push_back(plainPass(photo, c + QPointF(row[0], row[1]), a * row[2], b * row[2], r * row[2]));
    std::vector<std::pair<QPointF, int>> kept;
    for (const QList<QPointF> &run : runs) {
        for (const QPointF &p : run) {
            int count = -1;
            if (p.x() >= 0 && p.x() <= photo.width() - 1 && p.y() >= 0 && p.y() <= photo.height() - 1) {
                count = 0;
                for (const QList<QPointF> &other : runs) {
                    bool holds = false;
                    for (const QPointF &q : other)
                        holds = holds || dist(p, q) < 3 * b;
                    count += holds ? 1 : 0;
                }
            }
            // More than 3.5 of seven means at least four runs, the tip's own included. Points off
            // the photo still carry -1 and drop out.
            if (count > 7 / 2.0)
                kept.emplace_back(p, count);
        }
    }
    QList<ArrowShaft> records;
    std::vector<int> cluster(kept.size(), -1);
    for (std::size_t i = 0; i < kept.size(); i++) {
        if (cluster[i] >= 0)
            continue;
        std::vector<std::size_t> members{i};
        cluster[i] = int(records.size());
        // The list grows while it is walked, so closeness chains: with b = 4 the limit is 12, and
        // points at 0, 10 and 20 form one record although the outer two are 20 apart.
        for (std::size_t at = 0; at < members.size(); at++) {
            for (std::size_t j = 0; j < kept.size(); j++) {
                if (cluster[j] < 0 && dist(kept[members[at]].first, kept[j].first) < 3 * b) {
                    cluster[j] = int(records.size());
                    members.push_back(j);
                }
            }
        }
        double sx = 0, sy = 0;
        int top = 0;
        for (std::size_t mbr : members) {
            sx += kept[mbr].first.x();
            sy += kept[mbr].first.y();
            top = std::max(top, kept[mbr].second);
        }
        records.append({top / 7.0, QPointF(sx / members.size(), sy / members.size())});
    }
    return records;
}

} // namespace

TEST(PhotoScorePlainCopy, FastFinderGivesTheSameListAsThePlainSteps)
{
    struct Case
    {
        int width, height;
        double noise, blur;
        bool jpeg, rotate, hard;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {1600, 1200, 0, 0, false, false, false, 11}, {1600, 1200, 8, 0, false, false, false, 12},
        {1200, 900, 0, 1.5, true, false, false, 13}, {1600, 1200, 4, 1, false, true, false, 14},
        {1600, 1200, 0, 0, false, false, true, 15},  {640, 480, 0, 0, false, false, false, 16},
    };
    int found = 0;
    for (const Case &c : cases) {
        ArrowPhotoSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.noiseSigma = c.noise;
        spec.blurSigma = c.blur;
        spec.jpeg = c.jpeg;
        spec.rotate = c.rotate;
        spec.hard = c.hard;
        spec.seed = c.seed;
        const ArrowPhoto photo = generateArrowPhoto(spec);
        const QList<ArrowShaft> fast
            = detectArrowShafts(photo.image, photo.centre, photo.shaftLength, photo.shaftWidth, photo.radius);
        const QList<ArrowShaft> plain
            = plainDetect(photo.image, photo.centre, photo.shaftLength, photo.shaftWidth, photo.radius);
        EXPECT_EQ(fast, plain) << "seed " << c.seed;
        found += int(fast.size());
    }
    // Two empty lists would also be equal, so at least one shaft must have been found over all the
    // cases.
    EXPECT_GT(found, 0);
}
