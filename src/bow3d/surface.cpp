/*
 * Colours the riser and limb triangles of a mesh from the bow's finishes, or from the photo look
 * of its model when neither finish has colours. applyFinish settles which colours hold, splits the
 * triangles of a small mesh if a pattern needs more corners, and lets Surface::paint ask for a
 * colour at the corners. Patterns come from hashed lattice noise, built up from cellValue through
 * noise and fbm to finishColor, with no random source or stored state, so corners that coincide
 * within a part get equal colours.
 */
#include "bow3d/surface.h"

#include "bow3d/bow_colors.h"
#include "data/catalog/catalog_data.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Argb defaultLimb = 0xFF1E1F22;
constexpr Argb defaultRiser = 0xFF3A3D42;

bool painted(Part part)
{
    return part == Part::riser || part == Part::limb;
}

Vec3 midpoint(const Vec3 &a, const Vec3 &b)
{
    return (a + b) * 0.5;
}

// A finish without colours counts as no finish.
std::optional<BowFinish> usable(std::optional<BowFinish> finish)
{
    if (finish && finish->colors.isEmpty())
        return std::nullopt;
    return finish;
}

bool patterned(const std::optional<BowFinish> &finish)
{
    return finish && finish->pattern != FinishPattern::solid;
}

} // namespace

TriList Surface::paint(const TriList &tris, const ColorFunction &colorOf)
{
    TriList result;
    result.reserve(tris.size());
    for (const Tri &t : tris) {
        if (!painted(t.part)) {
            result.push_back(t);
            continue;
        }
        Tri out{t.a, t.b, t.c, t.part, std::array<Argb, 3>{colorOf(t.a, t.part), colorOf(t.b, t.part),
                                                          colorOf(t.c, t.part)},
                t.smooth};
        result.push_back(out);
    }
    return result;
}

// The four triangles keep the corner order of the original, so they face the same way. Two
// triangles sharing an edge compute the same midpoint, which leaves no cracks.
TriList Surface::subdivide(const TriList &tris)
{
    TriList result;
    result.reserve(tris.size() * 4);
    for (const Tri &t : tris) {
        const Vec3 ab = midpoint(t.a, t.b), bc = midpoint(t.b, t.c), ca = midpoint(t.c, t.a);
        result.push_back(Tri{t.a, ab, ca, t.part, std::nullopt, t.smooth});
        result.push_back(Tri{ab, t.b, bc, t.part, std::nullopt, t.smooth});
        result.push_back(Tri{ca, bc, t.c, t.part, std::nullopt, t.smooth});
        result.push_back(Tri{ab, bc, ca, t.part, std::nullopt, t.smooth});
    }
    return result;
}

Argb Surface::scale(Argb c, double f)
{
    // Clamping comes before the shifts, since a channel above 255 would spill into its neighbour:
    // 0xC0 times 1.5 is 288 and becomes 255.
    auto channel = [f](Argb v) { return Argb(std::clamp<double>(std::round(double(v) * f), 0, 255)); };
    return 0xFF000000u | channel((c >> 16) & 0xFF) << 16 | channel((c >> 8) & 0xFF) << 8 | channel(c & 0xFF);
}

// The mask keeps 31 bits, so the result runs from 0 to 1 with both ends possible; cell (0, 0, 0)
// gives 0. The right shifts go through qint64 to copy the sign bit, and changing them would change
// the patterns.
double Surface::cellValue(qint64 i, qint64 j, qint64 l)
{
    // Wrapping 64-bit arithmetic, done unsigned to keep it defined.
    quint64 h = quint64(i) * 374761393ull + quint64(j) * 668265263ull + quint64(l) * 2147483647ull;
    h ^= quint64(qint64(h) >> 13);
    h *= 1274126177ull;
    const quint64 v = (h ^ quint64(qint64(h) >> 16)) & 0x7FFFFFFFull;
    return double(v) / 2147483647.0;
}

// Blends the eight corner values of the surrounding cell. floor, unlike a plain cast, keeps
// negative positions right: x = -0.25 gives cell -1 and fraction 0.75. The weights flatten out at
// cell borders, so no creases show there.
double Surface::noise(double x, double y, double z)
{
    const double fi = std::floor(x), fj = std::floor(y), fl = std::floor(z);
    const qint64 i = qint64(fi), j = qint64(fj), l = qint64(fl);
    const double fx = x - fi, fy = y - fj, fz = z - fl;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy), sz = fz * fz * (3 - 2 * fz);
    auto alongX = [&](qint64 b, qint64 c) {
        const double v0 = cellValue(i, j + b, l + c);
        return v0 + (cellValue(i + 1, j + b, l + c) - v0) * sx;
    };
    const double y0 = alongX(0, 0) + (alongX(1, 0) - alongX(0, 0)) * sy;
    const double y1 = alongX(0, 1) + (alongX(1, 1) - alongX(0, 1)) * sy;
    return y0 + (y1 - y0) * sz;
}

// The weights add up to 1, which keeps the sum in the range of noise; the offsets stop both layers
// from lining up at the origin.
double Surface::fbm(double x, double y, double z)
{
    return 0.65 * noise(x, y, z) + 0.35 * noise(2.1 * x + 7.3, 2.1 * y + 1.9, 2.1 * z + 4.4);
}

Argb Surface::finishColor(const BowFinish &finish, const Vec3 &p)
{
    if (finish.colors.isEmpty())
        return defaultRiser;
    if (finish.pattern == FinishPattern::solid || !std::isfinite(finish.scale) || finish.scale <= 0)
        return finish.colors.first();
    // A larger finish scale gives a smaller k and so larger features.
    const double k = 1 / finish.scale;
    double v = 0;
    switch (finish.pattern) {
    case FinishPattern::solid:
        break;
    case FinishPattern::blotch:
        v = fbm(p.x * k, p.y * k, p.z * k);
        break;
    case FinishPattern::cloud:
        v = 0.7 * noise(0.8 * p.x * k, 0.8 * p.y * k, 0.8 * p.z * k)
            + 0.3 * noise(3 * p.x * k + 5, 3 * p.y * k, 3 * p.z * k);
        break;
    // Uses the raw cell value without blending, which gives hard-edged blocks of 0.55 scale units.
    // Every second band, one scale unit high, reads its cells three places along x, so blocks
    // break at the band edges.
    case FinishPattern::angular: {
        qint64 i = qint64(std::floor(p.x * k / 0.55));
        const qint64 j = qint64(std::floor(p.y * k / 0.55));
        const qint64 l = qint64(std::floor(p.z * k / 0.55));
        if (qint64(std::floor(p.y * k)) & 1)
            i += 3;
        v = cellValue(i, j, l);
        break;
    }
    case FinishPattern::bark:
        // The low y factor stretches the pattern along y, and 1.6 raises the contrast around 0.5:
        // 0.9 becomes 1.14 and is clamped below.
        v = (fbm(1.4 * p.x * k, 0.45 * p.y * k, 1.4 * p.z * k) - 0.5) * 1.6 + 0.5;
        break;
    }
    // Stopping short of 1 keeps the index in range: with four colours 0.999 gives 3, while 1 would
    // give 4.
    v = std::clamp(v, 0.0, 0.999);
    const Argb base = finish.colors.at(qsizetype(v * finish.colors.size()));
    return scale(base, 0.92 + 0.16 * noise(9.1 * p.x, 9.1 * p.y, 9.1 * p.z));
}

TriList applyFinish(TriList tris, const BowSpec &spec)
{
    std::optional<BowFinish> riserF = usable(spec.finish);
    std::optional<BowFinish> limbF = usable(spec.limbFinish);
    // Limbs without a finish take the riser's, but a limb finish alone leaves the riser on its
    // default.
    if (!limbF)
        limbF = riserF;
    std::optional<PhotoLook> look;
    if (!riserF && !limbF)
        look = photoLookFor(spec.make, spec.model);
    bool blackLimbs = false;
    if (look) {
        const CatalogData &catalog = CatalogData::instance();
        riserF = usable(catalog.finishByName(spec.make, look->riserFinishName));
        // "same" and "black" are keywords here, not finish names. A name that yields no usable
        // finish leaves limbF empty, and the limbs then get a plain colour below.
        const std::optional<QString> &ln = look->limbFinishName;
        if (ln == QStringLiteral("same"))
            limbF = riserF;
        else if (ln == QStringLiteral("black"))
            limbF.reset();
        else
            limbF = usable(catalog.finishByName(spec.make, ln));
        blackLimbs = ln == QStringLiteral("black");
    }
    if (!riserF && !limbF && !look)
        return tris;
    // Colours exist at corners alone, so large triangles would miss the pattern. The limit bounds
    // the cost: 3000 painted triangles become 12000.
    if ((patterned(riserF) || patterned(limbF)) && tris.size() < 4000) {
        TriList refined;
        refined.reserve(tris.size() * 2);
        for (const Tri &t : tris) {
            // Parts that paint skips must not be split, because subdivide drops corner colours and
            // nothing would restore them.
            if (painted(t.part)) {
                const TriList four = Surface::subdivide({t});
                refined.insert(refined.end(), four.begin(), four.end());
            } else {
                refined.push_back(t);
            }
        }
        tris = std::move(refined);
    }
    return Surface::paint(tris, [&](const Vec3 &p, Part part) -> Argb {
        if (part == Part::limb) {
            if (limbF)
                return Surface::finishColor(*limbF, p);
            if (!look || blackLimbs)
                return defaultLimb;
            // The archer's own limb colour wins over the photograph's.
            return spec.limbColor.value_or(look->limbArgb);
        }
        if (riserF)
            return Surface::finishColor(*riserF, p);
        return look ? look->riserArgb : defaultRiser;
    });
}
