/*
 * Loads bow silhouettes and cam outlines from an embedded JSON resource, picks the silhouette for
 * a make and model, and extrudes it into riser triangles. The lookups share one Shapes value that
 * is built on first use and not changed afterwards, so the pointers they hand out stay valid while
 * the program runs. A caller takes a TracedRiser from tracedRiserFor, works out the scale s from
 * the traced bow to its own, and passes both to tracedEdge and buildTracedRiser, which read the
 * riser and keep no state.
 */
#include "bow3d/riser/traced_riser.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Resources of a static library are registered explicitly; outside any namespace.
static void initBowShapeResources()
{
    // The macro declares the resource's init function where it is used, so inside a namespace it
    // would refer to a symbol that does not exist.
    Q_INIT_RESOURCE(bow3d);
}

namespace {

struct TableEntry
{
    QString key;
    QString brand;
    QStringList aliases;
};

// Lookup order is behaviour: the first entry whose alias the model contains wins.
const TableEntry tracedTable[] = {
#include "bow3d/riser/traced_table.inc"
};

const QString camKeys[] = {
#include "bow3d/riser/cam_keys.inc"
};

// risers keeps the order of tracedTable, which tracedRiserFor depends on; cams is looked up by
// exact, case-sensitive key.
struct Shapes
{
    std::vector<TracedRiser> risers;
    QHash<QString, CamProfile> cams;
};

// A row is a flat array, y first and then pairs of edges: [4, -1, 0.5, 2, 3] becomes y 4 with the
// spans (-1, 0.5) and (2, 3). An unpaired last number is dropped.
std::vector<ProfileRow> readRows(const QJsonArray &rows)
{
    std::vector<ProfileRow> result;
    result.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonArray row = value.toArray();
        ProfileRow out{row.at(0).toDouble(), {}};
        for (qsizetype i = 1; i + 1 < row.size(); i += 2)
            out.spans.emplace_back(row.at(i).toDouble(), row.at(i + 1).toDouble());
        result.push_back(std::move(out));
    }
    return result;
}

std::vector<std::array<double, 3>> readSamples(const QJsonArray &samples)
{
    std::vector<std::array<double, 3>> result;
    for (const QJsonValue &value : samples) {
        const QJsonArray s = value.toArray();
        result.push_back({s.at(0).toDouble(), s.at(1).toDouble(), s.at(2).toDouble()});
    }
    return result;
}

std::optional<double> optionalNumber(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

Shapes loadShapes()
{
    // Has to run before the file is opened, or the resource path may not be registered yet.
    initBowShapeResources();
    QFile file(u":/bow3d/bow_shapes.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("built-in bow shapes are missing");
    // Malformed JSON does not abort; it gives an empty object, and the entries then load without
    // rows and with a tracedAta of 33.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject risers = root.value(u"risers"_s).toObject();
    const QJsonObject cams = root.value(u"cams"_s).toObject();
    Shapes shapes;
    shapes.risers.reserve(std::size(tracedTable));
    for (const TableEntry &entry : tracedTable) {
        const QJsonObject shape = risers.value(entry.key).toObject();
        TracedRiser riser;
        riser.tracedAxleZ = optionalNumber(shape.value(u"axleZ"_s));
        riser.tracedCamRadius = optionalNumber(shape.value(u"camRadius"_s));
        riser.topLimb = readSamples(shape.value(u"topLimb"_s).toArray());
        riser.bottomLimb = readSamples(shape.value(u"bottomLimb"_s).toArray());
        riser.camKey = entry.key;
        riser.brand = entry.brand;
        riser.aliases = entry.aliases;
        riser.tracedAta = shape.value(u"ata"_s).toDouble(33);
        riser.rows = readRows(shape.value(u"rows"_s).toArray());
        shapes.risers.push_back(std::move(riser));
    }
    // A key that the JSON lacks still gets a profile, with empty rows, so camProfileFor returns
    // null just for keys outside camKeys.
    for (const QString &key : camKeys) {
        const QJsonObject cam = cams.value(key).toObject();
        shapes.cams.insert(key, CamProfile{readRows(cam.value(u"top"_s).toArray()),
                                           readRows(cam.value(u"bottom"_s).toArray())});
    }
    return shapes;
}

// The local static is loaded on the first call, and C++ makes later or concurrent callers wait for
// that one load.
const Shapes &shapes()
{
    static const Shapes loaded = loadShapes();
    return loaded;
}

} // namespace

const std::vector<TracedRiser> &tracedRisers()
{
    return shapes().risers;
}

const CamProfile *camProfileFor(const QString &key)
{
    const auto &cams = shapes().cams;
    const auto it = cams.constFind(key);
    return it == cams.constEnd() ? nullptr : &*it;
}

int camProfileCount()
{
    return int(shapes().cams.size());
}

// The make has to contain the brand, not the other way round: "acme archery" finds the brand
// "Acme". The scan goes on after the first brand match, because a later entry of the brand may
// still match by alias.
const TracedRiser *tracedRiserFor(const std::optional<QString> &make, const std::optional<QString> &model)
{
    const QString mk = make ? make->toLower() : QString();
    if (mk.isEmpty())
        return nullptr;
    const QString md = model ? model->toLower() : QString();
    const TracedRiser *fallback = nullptr;
    for (const TracedRiser &riser : tracedRisers()) {
        if (!mk.contains(riser.brand.toLower()))
            continue;
        if (!fallback)
            fallback = &riser;
        // Unlike the brand, aliases are compared as stored, so one with a capital letter could
        // never match the lowercased model.
        for (const QString &alias : riser.aliases) {
            if (md.contains(alias))
                return &riser;
        }
    }
    return fallback;
}

namespace bow3d {

// Takes the nearest row without interpolating, so the edge moves in steps as y changes; on a tie
// the earlier row stays. y is in scaled units, hence row.y * s. No rows, or a nearest row without
// spans, gives 0.
double tracedEdge(const TracedRiser &riser, bool back, double s, double y)
{
    const ProfileRow *best = nullptr;
    double bestDistance = 0;
    for (const ProfileRow &row : riser.rows) {
        const double distance = std::abs(row.y * s - y);
        if (!best || distance < bestDistance) {
            best = &row;
            bestDistance = distance;
        }
    }
    if (!best || best->spans.empty())
        return 0;
    return back ? best->spans.back().second * s : best->spans.front().first * s;
}

// Joins each pair of neighbouring rows with slabs, one per matched span, and closes with caps the
// ends where a span has no partner.
void buildTracedRiser(TriList &tris, const TracedRiser &riser, double s, double W)
{
    using Span = std::pair<double, double>;
    using Spans = std::vector<Span>;
    struct Row
    {
        double y;
        Spans spans;
    };
    std::vector<Row> rows;
    rows.reserve(riser.rows.size());
    for (const ProfileRow &r : riser.rows) {
        Row row{r.y * s, {}};
        for (const auto &[lo, hi] : r.spans)
            row.spans.emplace_back(lo * s, hi * s);
        rows.push_back(std::move(row));
    }
    // The row pairing and yTop below both need ascending y.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.y < b.y; });
    if (rows.empty())
        return;
    const double yTop = rows.back().y;
    // Widens from 1.05 W at y 0 to nearly 1.5 W at the top row. The 0.01 keeps the division
    // defined when yTop is 0.
    auto width = [&](double y) {
        const double f = std::abs(y) / (std::abs(yTop) + 0.01);
        return W * (1.05 + 0.45 * f * f);
    };
    // Spans longer than 1.2 get the full width; shorter ones narrow towards the high-z side. In a
    // row from 0 to 3, the span 2 to 3 has mid 2.5 and gets 0.95 - 0.25 = 0.70 of the width.
    auto slabWidth = [&](double y, const Span &span, const Spans &row) {
        if (row.empty() || span.second - span.first > 1.2)
            return width(y);
        const double rowSpan = std::max(row.back().second - row.front().first, 0.5);
        const double mid = (span.first + span.second) / 2 - row.front().first;
        return width(y) * (0.95 - 0.3 * mid / rowSpan);
    };
    auto quad = [&](const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &d, bool smooth = false) {
        tris.push_back(Tri{a, b, c, Part::riser, std::nullopt, smooth});
        tris.push_back(Tri{a, c, d, Part::riser, std::nullopt, smooth});
    };
    // Builds side faces, 0.1 bevels and the two z faces, but no ends; those are left to cap. For
    // sigma -1 the corners are listed in reverse, since mirroring in x would otherwise flip the
    // winding.
    auto slab = [&](double yA, const Span &sa, double yB, const Span &sb, const Spans &rowA, const Spans &rowB) {
        const double wA = slabWidth(yA, sa, rowA);
        const double wB = slabWidth(yB, sb, rowB);
        const double fA = wA / 2 - 0.1, fB = wB / 2 - 0.1;
        for (double sigma : {1.0, -1.0}) {
            const Vec3 a1{sigma * wA / 2, yA, sa.first + 0.1}, a2{sigma * wA / 2, yA, sa.second - 0.1};
            const Vec3 b1{sigma * wB / 2, yB, sb.first + 0.1}, b2{sigma * wB / 2, yB, sb.second - 0.1};
            const Vec3 c1{sigma * fA, yA, sa.first}, c2{sigma * fA, yA, sa.second};
            const Vec3 e1{sigma * fB, yB, sb.first}, e2{sigma * fB, yB, sb.second};
            if (sigma > 0) {
                quad(a1, a2, b2, b1);
                quad(c1, a1, b1, e1);
                quad(a2, c2, e2, b2);
            } else {
                quad(a2, a1, b1, b2);
                quad(a1, c1, e1, b1);
                quad(c2, a2, b2, e2);
            }
        }
        quad({-fA, yA, sa.first}, {fA, yA, sa.first}, {fB, yB, sb.first}, {-fB, yB, sb.first}, true);
        quad({fA, yA, sa.second}, {-fA, yA, sa.second}, {-fB, yB, sb.second}, {fB, yB, sb.second}, true);
    };
    auto cap = [&](double y, const Span &span, bool up) {
        const double hw = width(y) / 2 - 0.1;
        const Vec3 p1{-hw, y, span.first}, p2{hw, y, span.first}, p3{hw, y, span.second}, p4{-hw, y, span.second};
        if (up)
            quad(p1, p4, p3, p2);
        else
            quad(p1, p2, p3, p4);
    };
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        const Row &a = rows[r];
        const Row &b = rows[r + 1];
        struct Pair
        {
            size_t j, k;
            double overlap;
        };
        std::vector<Pair> pairs;
        for (size_t j = 0; j < a.spans.size(); ++j) {
            for (size_t k = 0; k < b.spans.size(); ++k) {
                const double overlap = std::min(a.spans[j].second, b.spans[k].second)
                    - std::max(a.spans[j].first, b.spans[k].first);
                if (overlap > 0)
                    pairs.push_back({j, k, overlap});
            }
        }
        // The largest overlap is matched first and a span is used once. If (0, 3) meets (0, 1) and
        // (1.5, 3), the overlaps are 1 and 1.5, so the second is joined and the first starts as a
        // new member.
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &x, const Pair &y) { return x.overlap > y.overlap; });
        std::vector<bool> takenA(a.spans.size()), takenB(b.spans.size());
        for (const Pair &p : pairs) {
            if (takenA[p.j] || takenB[p.k])
                continue;
            takenA[p.j] = takenB[p.k] = true;
            slab(a.y, a.spans[p.j], b.y, b.spans[p.k], a.spans, b.spans);
        }
        // A span with no partner above runs straight up to the next row and is closed there. Its
        // own row is passed for both ends, so the taper is measured against the same neighbours.
        for (size_t j = 0; j < a.spans.size(); ++j) {
            if (!takenA[j]) {
                slab(a.y, a.spans[j], b.y, a.spans[j], a.spans, a.spans);
                cap(b.y, a.spans[j], true);
            }
        }
        // The mirror case: a span that first appears in the upper row is extended down to the
        // lower one and closed at its foot.
        for (size_t k = 0; k < b.spans.size(); ++k) {
            if (!takenB[k]) {
                slab(a.y, b.spans[k], b.y, b.spans[k], b.spans, b.spans);
                cap(a.y, b.spans[k], false);
            }
        }
    }
    // With a single row the loop above adds nothing, and just these two sets of caps remain, at
    // the same height.
    for (const Span &span : rows.front().spans)
        cap(rows.front().y, span, false);
    for (const Span &span : rows.back().spans)
        cap(yTop, span, true);
}

} // namespace bow3d
