/*
 * Holds a table of riser shapes, picks one from the make and model text, and supplies geometry
 * helpers that read and sweep paths in the y-z plane. The table is built on the first lookup and
 * then stays unchanged; variants are made on copies. Unknown names end at the "Default" entry, so
 * a lookup yields a design whatever the text. The helpers do not touch the table: sweep smooths
 * its sections, sets a cross-section ring at each, lofts between them and caps both ends.
 */
#include "bow3d/riser/riser_design.h"

#include "bow3d/primitives.h"

#include <QHash>

#include <cmath>
#include <numbers>

namespace {

// Bars are written as (y, z) pairs, and the third value is fixed at 1.0 here, whereas spines give
// their own for each point.
std::vector<RPt> barPoints(std::initializer_list<std::pair<double, double>> points)
{
    std::vector<RPt> result;
    for (const auto &[y, z] : points)
        result.push_back({y, z, 1.0});
    return result;
}

// Fills Bar by position, so the order of the arguments must follow the order of Bar's members. The
// last three flags are easy to swap: crossed, level, accented.
Bar bar(std::initializer_list<std::pair<double, double>> points, double widthFactor, double barDepth,
        double xFactor, int struts, bool crossed = false, bool level = false, bool accented = false)
{
    return Bar{barPoints(points), widthFactor, barDepth, xFactor, struts, crossed, level, accented};
}

// Shared by one named design and the fallback, so an edit changes both. It is a global built at
// start-up, so the first design lookup must come after this file's globals are initialised.
const std::vector<RPt> mathewsSpine{{-1, -1, 1.25},   {-0.8, -0.95, 1.1}, {-0.55, -0.78, 1.0}, {-0.3, -0.45, 1.0},
                                    {-0.12, -0.15, 1.0}, {0, 0, 1.1},      {0.12, -0.12, 1.0}, {0.3, -0.42, 1.0},
                                    {0.55, -0.76, 1.0}, {0.8, -0.95, 1.1}, {1, -1, 1.25}};

// Each entry starts from RiserDesign's defaults and sets what differs, so a changed default
// reaches the entries that leave that field alone. The keys are case-sensitive and must match the
// names used in riserDesignFor; a misspelt one silently yields the fallback.
QHash<QString, RiserDesign> buildDesigns()
{
    QHash<QString, RiserDesign> d;
    RiserDesign hoyt;
    // Spines run in rising y from -1 to 1. The third value is largest at the two ends, and the
    // halves are not exact mirrors: z is -0.52 at y = -0.35 but -0.48 at 0.35.
    hoyt.spine = {{-1, -1, 1.35},    {-0.82, -0.96, 1.2}, {-0.6, -0.82, 1.0}, {-0.35, -0.52, 1.0},
                  {-0.14, -0.18, 1.05}, {0, 0, 1.1},       {0.14, -0.14, 1.05}, {0.35, -0.48, 1.0},
                  {0.6, -0.8, 1.0},   {0.82, -0.96, 1.2}, {1, -1, 1.35}};
    hoyt.spineWidth = 1.0;
    hoyt.depth = 1.35;
    // The second bar starts at (0.62, -0.42), exactly where the first one ends, so the two join.
    // Move both points together.
    hoyt.bars = {bar({{-0.32, -0.42}, {-0.08, 0.5}, {0.25, 0.7}, {0.5, 0.35}, {0.62, -0.42}}, 0.6, 0.55, 0, 0),
                 bar({{0.62, -0.42}, {0.82, -0.68}, {1, -0.72}}, 0.55, 0.5, 0, 4),
                 bar({{-1, -0.72}, {-0.82, -0.68}, {-0.55, -0.42}}, 0.55, 0.5, 0, 3)};
    hoyt.cam = CamStyle::hybrid;
    hoyt.pocket = PocketStyle::tall;
    d.insert(QStringLiteral("Hoyt"), hoyt);

    RiserDesign mathews;
    mathews.spine = mathewsSpine;
    mathews.spineWidth = 0.95;
    mathews.depth = 1.15;
    // The first two bars mirror each other in y, with the second listed in reverse so that y still
    // rises. The third needs its two false values spelled out to reach the accented flag.
    mathews.bars = {bar({{-0.97, -0.62}, {-0.65, -0.38}, {-0.3, 0.12}, {-0.14, 0.32}}, 0.5, 0.45, 0, 6),
                    bar({{0.14, 0.32}, {0.3, 0.12}, {0.65, -0.38}, {0.97, -0.62}}, 0.5, 0.45, 0, 6),
                    bar({{-0.3, -0.55}, {-0.14, -0.4}}, 0.7, 0.7, 0, 0, false, false, true)};
    mathews.cam = CamStyle::crosscentric;
    d.insert(QStringLiteral("Mathews"), mathews);

    RiserDesign pse;
    pse.spine = {{-1, -1, 1.3},     {-0.78, -0.9, 1.1}, {-0.5, -0.65, 1.0}, {-0.25, -0.3, 1.0}, {0, 0, 1.1},
                 {0.25, -0.28, 1.0}, {0.5, -0.62, 1.0}, {0.78, -0.9, 1.1},  {1, -1, 1.3}};
    pse.spineWidth = 0.8;
    pse.depth = 1.5;
    // The second bar is the first with the sign of y flipped, so its points run in falling y,
    // unlike the other bars in the table.
    pse.bars = {bar({{0.1, -0.08}, {0.3, 0.42}, {0.55, 0.22}, {0.78, -0.42}, {0.9, -0.82}}, 0.8, 0.6, 0, 0),
                bar({{-0.1, -0.08}, {-0.3, 0.42}, {-0.55, 0.22}, {-0.78, -0.42}, {-0.9, -0.82}}, 0.8, 0.6, 0, 0)};
    // Round tubes are part of this design itself and do not depend on the model text.
    pse.round = true;
    pse.guard = GuardStyle::riserMount;
    pse.inlays = true;
    d.insert(QStringLiteral("PSE"), pse);

    RiserDesign bowtech;
    bowtech.spine = {{-1, -0.85, 1.25},  {-0.7, -0.8, 1.05}, {-0.4, -0.55, 1.0}, {-0.15, -0.2, 1.0}, {0, 0, 1.1},
                     {0.15, -0.18, 1.0}, {0.4, -0.5, 1.0},   {0.7, -0.78, 1.05}, {1, -0.85, 1.25}};
    bowtech.spineWidth = 1.0;
    bowtech.depth = 1.2;
    // Mirrored pair with seven struts each; a change to one bar needs the same change in the other
    // to keep the symmetry.
    bowtech.bars = {bar({{-1, -0.4}, {-0.6, -0.3}, {-0.25, 0.25}, {-0.12, 0.4}}, 0.5, 0.45, 0, 7),
                    bar({{0.12, 0.4}, {0.25, 0.25}, {0.6, -0.3}, {1, -0.4}}, 0.5, 0.45, 0, 7)};
    bowtech.cam = CamStyle::binaryFlat;
    bowtech.badge = true;
    d.insert(QStringLiteral("Bowtech"), bowtech);

    RiserDesign elite;
    elite.spine = {{-1, -1, 1.25},    {-0.75, -0.9, 1.05}, {-0.45, -0.6, 1.0},  {-0.2, -0.25, 1.0}, {0, 0, 1.1},
                   {0.2, -0.22, 1.0}, {0.45, -0.6, 1.0},   {0.75, -0.95, 1.05}, {1, -1.12, 1.25}};
    elite.spineWidth = 0.9;
    elite.depth = 1.1;
    // Deliberately uneven: the spine ends at z = -1.12 on the positive side instead of -1, and the
    // bar there ends at -0.67 instead of -0.55. Both drop by 0.12, which keeps the gap between bar
    // and spine at 0.45.
    elite.bars = {bar({{-1, -0.55}, {-0.75, -0.45}, {-0.45, -0.15}, {-0.2, 0.25}}, 0.5, 0.45, 0, 6),
                  bar({{0.2, 0.25}, {0.45, -0.15}, {0.75, -0.5}, {1, -0.67}}, 0.5, 0.45, 0, 6)};
    elite.limbSpread = 0.65;
    elite.inlays = true;
    d.insert(QStringLiteral("Elite"), elite);

    RiserDesign prime;
    prime.spine = {{-1, -0.95, 1.25},  {-0.7, -0.85, 1.05}, {-0.4, -0.5, 1.0},   {-0.15, -0.15, 1.0}, {0, 0, 1.1},
                   {0.15, -0.15, 1.0}, {0.4, -0.5, 1.0},    {0.7, -0.85, 1.05}, {1, -0.95, 1.25}};
    prime.spineWidth = 1.1;
    prime.depth = 1.2;
    // The four narrow bars form two pairs with equal points and opposite x factors, 0.72 and
    // -0.72, so they lie on both sides of the centre plane. Edit them in pairs. The two wide bars
    // in the centre set the level flag instead of the accent.
    prime.bars = {bar({{-1, -0.45}, {-0.7, -0.35}, {-0.4, 0}, {-0.15, 0.35}}, 0.55, 0.5, 0, 5, false, true),
                  bar({{0.15, 0.35}, {0.4, 0}, {0.7, -0.35}, {1, -0.45}}, 0.55, 0.5, 0, 5, false, true),
                  bar({{-0.9, -0.72}, {-0.4, -0.2}, {-0.2, 0.15}}, 0.18, 0.5, 0.72, 0, false, false, true),
                  bar({{-0.9, -0.72}, {-0.4, -0.2}, {-0.2, 0.15}}, 0.18, 0.5, -0.72, 0, false, false, true),
                  bar({{0.2, 0.15}, {0.4, -0.2}, {0.9, -0.72}}, 0.18, 0.5, 0.72, 0, false, false, true),
                  bar({{0.2, 0.15}, {0.4, -0.2}, {0.9, -0.72}}, 0.18, 0.5, -0.72, 0, false, false, true)};
    prime.inlays = true;
    prime.width = 1.3;
    d.insert(QStringLiteral("Prime"), prime);

    RiserDesign bear;
    // The middle point is raised to z = 0.05, where the other spines pass through 0, and extra
    // points close to it hold that bump in place.
    bear.spine = {{-1, -1, 1.3},      {-0.75, -0.92, 1.05}, {-0.45, -0.62, 1.0}, {-0.2, -0.25, 1.0},
                  {-0.06, -0.05, 1.0}, {0, 0.05, 1.1},      {0.1, 0.02, 1.0},    {0.3, -0.3, 1.0},
                  {0.55, -0.68, 1.0}, {0.8, -0.94, 1.05},  {1, -1, 1.3}};
    bear.spineWidth = 1.0;
    bear.depth = 1.25;
    bear.bars = {bar({{-1, -0.55}, {-0.55, -0.38}, {-0.2, 0.3}}, 0.55, 0.5, 0, 3),
                 bar({{0.22, 0.32}, {0.55, -0.12}, {1, -0.55}}, 0.55, 0.5, 0, 3)};
    bear.pocket = PocketStyle::rocker;
    bear.limbSpread = 0.85;
    bear.deepGrip = true;
    d.insert(QStringLiteral("Bear"), bear);

    RiserDesign darton;
    darton.spine = {{-1, -0.95, 1.35},  {-0.72, -0.88, 1.1}, {-0.42, -0.58, 1.0}, {-0.15, -0.2, 1.0}, {0, 0, 1.1},
                    {0.15, -0.18, 1.0}, {0.42, -0.52, 1.0},  {0.72, -0.85, 1.1},  {1, -0.95, 1.35}};
    darton.spineWidth = 1.05;
    darton.depth = 1.35;
    // The two sides differ on purpose: an open arched bar without struts on the positive y side,
    // and a straighter one with five struts on the negative side.
    darton.bars = {bar({{0.05, 0.05}, {0.2, 0.55}, {0.45, 0.45}, {0.68, -0.28}}, 0.6, 0.55, 0, 0),
                   bar({{-1, -0.5}, {-0.6, -0.32}, {-0.2, 0.3}}, 0.55, 0.5, 0, 5)};
    darton.guard = GuardStyle::roller;
    d.insert(QStringLiteral("Darton"), darton);

    RiserDesign xpedition;
    xpedition.spine = {{-1, -0.9, 1.25},   {-0.72, -0.85, 1.05}, {-0.42, -0.55, 1.0},  {-0.15, -0.2, 1.0},
                       {0, 0, 1.1},        {0.15, -0.18, 1.0},   {0.42, -0.55, 1.0},   {0.72, -0.95, 1.05},
                       {1, -1.18, 1.25}};
    xpedition.spineWidth = 0.9;
    xpedition.depth = 1.15;
    // These are the bars in the table that set the crossed flag. The second ends lower than the
    // first, following the spine, which drops to -1.18 at that end.
    xpedition.bars = {bar({{-1, -0.45}, {-0.6, -0.3}, {-0.25, 0.3}}, 0.45, 0.45, 0, 4, true),
                      bar({{0.25, 0.3}, {0.6, -0.35}, {1, -0.75}}, 0.45, 0.45, 0, 4, true)};
    xpedition.inlays = true;
    d.insert(QStringLiteral("Xpedition"), xpedition);

    RiserDesign fallback;
    fallback.spine = mathewsSpine;
    fallback.spineWidth = 1.0;
    fallback.depth = 1.3;
    fallback.bars = {bar({{-1, -0.6}, {-0.65, -0.38}, {-0.3, 0.1}}, 0.5, 0.45, 0, 3),
                     bar({{0.3, 0.1}, {0.65, -0.38}, {1, -0.6}}, 0.5, 0.45, 0, 3)};
    // This key must stay in the table, because riserDesignNamed dereferences it without a check
    // when another name is not found.
    d.insert(QStringLiteral("Default"), fallback);
    return d;
}

} // namespace

// An empty optional keeps the current value, which differs from passing false: that switches round
// off. The design it is called on is left as it was.
RiserDesign RiserDesign::copyWith(std::optional<CamStyle> newCam, std::optional<bool> newRound) const
{
    RiserDesign copy = *this;
    if (newCam)
        copy.cam = *newCam;
    if (newRound)
        copy.round = *newRound;
    return copy;
}

// The table is built once, on the first call, and is const afterwards, so the returned reference
// stays valid until the program shuts down.
const RiserDesign &riserDesignNamed(const QString &name)
{
    static const QHash<QString, RiserDesign> designs = buildDesigns();
    auto it = designs.constFind(name);
    if (it == designs.constEnd())
        it = designs.constFind(QStringLiteral("Default"));
    return *it;
}

// Matches lower-case fragments anywhere in the make, and the first hit wins, so the order of the
// tests matters if a text contains two of them. A missing make becomes an empty string, matches
// nothing and gets the fallback.
RiserDesign riserDesignFor(const std::optional<QString> &make, const std::optional<QString> &model)
{
    const QString mk = make ? make->toLower() : QString();
    const QString md = model ? model->toLower() : QString();
    // "rx" counts at the start of the model or anywhere when followed by a hyphen, so "rx7"
    // matches but a word that merely ends in "rx" does not. The search words must be lower case,
    // like the text they are compared with.
    const bool roundTubes = md.contains(QLatin1String("carbon")) || md.startsWith(QLatin1String("rx"))
        || md.contains(QLatin1String("rx-")) || md.contains(QLatin1String("axys"))
        || md.contains(QLatin1String("sicario")) || md.contains(QLatin1String("mach"));
    auto has = [&mk](const char *word) { return mk.contains(QLatin1String(word)); };
    // Returns by value, since a lambda's deduced return type drops the reference. Callers
    // therefore get their own copy, and the shared table cannot be altered through it.
    auto named = [](const char *name) { return riserDesignNamed(QLatin1String(name)); };
    // The round-tube flag is used for two makes; elsewhere the model text has no effect on the
    // result.
    if (has("hoyt"))
        return roundTubes ? named("Hoyt").copyWith(std::nullopt, true) : named("Hoyt");
    if (has("mathews"))
        return named("Mathews");
    // Borrows another make's shape and swaps the cam style, so edits to that table entry show up
    // here too.
    if (has("mission"))
        return named("Mathews").copyWith(CamStyle::twin, std::nullopt);
    if (has("pse"))
        return named("PSE");
    if (has("bowtech"))
        return named("Bowtech");
    if (has("diamond"))
        return named("Bowtech").copyWith(CamStyle::twin, std::nullopt);
    if (has("elite"))
        return roundTubes ? named("Elite").copyWith(std::nullopt, true) : named("Elite");
    if (has("prime"))
        return named("Prime");
    if (has("bear"))
        return named("Bear");
    if (has("darton"))
        return named("Darton");
    if (has("xpedition"))
        return named("Xpedition");
    return named("Default");
}

namespace bow3d {

// Linear interpolation along a path whose points must be in rising y. Outside the path the nearest
// end's z is returned, and an empty path gives 0. Between (y 0, z 0) and (y 2, z 1), y = 0.5 gives
// 0.25.
double zAt(const std::vector<PathPoint> &path, double y)
{
    if (path.empty())
        return 0;
    if (y <= path.front().y)
        return path.front().z;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const PathPoint &a = path[i];
        const PathPoint &b = path[i + 1];
        // The first segment that reaches y wins. With points (0, 0), (1, 2), (1, 5), y = 1 yields
        // 2, the earlier of the two values at that height.
        if (y <= b.y) {
            if (b.y == a.y)
                return a.z;
            return a.z + (b.z - a.z) * (y - a.y) / (b.y - a.y);
        }
    }
    return path.back().z;
}

// Catmull-Rom smoothing of depth, width and position together. The curve passes through the given
// sections, with four extra ones in between, so 3 sections become 11.
std::vector<Section> smoothPath(const std::vector<Section> &s)
{
    const size_t n = s.size();
    std::vector<Section> result;
    // Must come before the reserve, where n - 1 would wrap around to a huge unsigned number.
    if (n == 0)
        return result;
    result.reserve(5 * (n - 1) + 1);
    // The curve can overshoot its inputs: the values 1, 0, 0, 1 give -0.12 at t = 0.4, between the
    // two zeros. Abrupt jumps in depth or width can therefore bulge or pinch.
    auto spline = [](double p0, double p1, double p2, double p3, double t) {
        return 0.5
            * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
               + (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        // At the ends the missing neighbour is replaced by the end section itself, which keeps the
        // indexes in range.
        const Section &p0 = s[i == 0 ? 0 : i - 1];
        const Section &p1 = s[i];
        const Section &p2 = s[i + 1];
        const Section &p3 = s[std::min(i + 2, n - 1)];
        for (double t : {0.0, 0.2, 0.4, 0.6, 0.8}) {
            result.push_back({spline(p0.d, p1.d, p2.d, p3.d, t), spline(p0.w, p1.w, p2.w, p3.w, t),
                              spline(p0.y, p1.y, p2.y, p3.y, t), spline(p0.z, p1.z, p2.z, p3.z, t)});
        }
    }
    // The loop stops at t = 0.8 of the last span, so the final section is added as given and the
    // path ends exactly there.
    result.push_back(s.back());
    return result;
}

// The path lies in a plane of constant x. Two sections give a straight piece; from three on the
// path is smoothed first, which is why the sections are taken by value.
void sweep(TriList &tris, std::vector<Section> sections, Part part, bool round, double x)
{
    if (sections.size() >= 3)
        sections = smoothPath(sections);
    const size_t n = sections.size();
    std::vector<Ring> rings;
    rings.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a section comes from its two neighbours, so a ring at a bend sits
        // halfway between both runs. The first and last use their one neighbour.
        const Section &prev = sections[i == 0 ? 0 : i - 1];
        const Section &next = sections[std::min(i + 1, n - 1)];
        double ty = next.y - prev.y, tz = next.z - prev.z;
        const double len = std::hypot(ty, tz);
        // A single section, or neighbours at the same place, has no direction; +y stands in so
        // that the division does not produce NaN.
        if (len == 0) {
            ty = 1;
            tz = 0;
        } else {
            ty /= len;
            tz /= len;
        }
        const Section &sec = sections[i];
        const double h = sec.d / 2, m = sec.w / 2;
        // Perpendicular to the path within the y-z plane. For a path along +y it points to +z, so
        // a depth of 1.35 reaches 0.675 to either side.
        const Vec3 depth{0, -tz * h, ty * h};
        const Vec3 width{m, 0, 0};
        const Vec3 c{x, sec.y, sec.z};
        Ring ring;
        if (round) {
            for (int k = 0; k < 12; ++k) {
                // The half-step offset puts corners at 15, 45, 75 degrees and so on, so a flat
                // facet rather than an edge faces the depth direction.
                const double a = k * 2 * std::numbers::pi / 12 + std::numbers::pi / 12;
                ring.push_back(c + depth * std::cos(a) + width * std::sin(a));
            }
        } else {
            // A rectangle with cut corners, eight points in all. They run from depth toward width
            // like the round ring, which the caps below rely on for their winding.
            ring = {c + depth + width * 0.7,  c + depth * 0.7 + width,  c - depth * 0.7 + width,
                    c - depth + width * 0.7,  c - depth - width * 0.7,  c - depth * 0.7 - width,
                    c + depth * 0.7 - width,  c + depth - width * 0.7};
        }
        rings.push_back(std::move(ring));
    }
    // The ends are left open here because loft closes four-point rings, while these have 8 or 12
    // points; the fans below close them.
    loft(tris, rings, part);
    if (rings.empty())
        return;
    const Ring &first = rings.front();
    const Vec3 c0{x, sections.front().y, sections.front().z};
    // Wound opposite to the cap at the other end, so that the face normals of both caps point out
    // of the solid.
    for (size_t k = 0; k < first.size(); ++k)
        tris.push_back(Tri{c0, first[(k + 1) % first.size()], first[k], part, std::nullopt, true});
    const Ring &last = rings.back();
    const Vec3 c1{x, sections.back().y, sections.back().z};
    for (size_t k = 0; k < last.size(); ++k)
        tris.push_back(Tri{c1, last[k], last[(k + 1) % last.size()], part, std::nullopt, true});
}

} // namespace bow3d
