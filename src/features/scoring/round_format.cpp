/*
 * Holds the fixed table of archery rounds and works out ring scores, legs and distance labels from
 * it. The table is built on the first lookup and then shared, so lookups hand out references that
 * stay valid while the program runs. Points are scored in face-radius units, so the physical face
 * size plays no part in the score. Questions about an end first find its leg by adding up the ends
 * of the legs; a format without legs answers from its own figures.
 */
#include "features/scoring/round_format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using Rings = std::vector<Ring>;

// Rings run from the innermost outwards, in this list and the ones below. score() takes the first
// ring that reaches the point and max() reads the first value, so another order would give wrong
// scores.
const Rings &tenZone()
{
    static const Rings rings{{10, 0.1}, {9, 0.2}, {8, 0.3}, {7, 0.4}, {6, 0.5},
                             {5, 0.6},  {4, 0.7}, {3, 0.8}, {2, 0.9}, {1, 1.0}};
    return rings;
}
// Each band is 0.2 wide, twice that of tenZone(). A point 0.25 from the centre scores 7 here and 8
// there.
const Rings &imperialFiveZone()
{
    static const Rings rings{{9, 0.2}, {7, 0.4}, {5, 0.6}, {3, 0.8}, {1, 1.0}};
    return rings;
}
const Rings &vegas()
{
    static const Rings rings{{10, 0.2}, {9, 0.4}, {8, 0.6}, {7, 0.8}, {6, 1.0}};
    return rings;
}
// The inner ring covers half the radius, so xRadius() gives 0.25 for this face.
const Rings &fiveSpot()
{
    static const Rings rings{{5, 0.5}, {4, 1.0}};
    return rings;
}
const Rings &worcester()
{
    static const Rings rings{{5, 0.2}, {4, 0.4}, {3, 0.6}, {2, 0.8}, {1, 1.0}};
    return rings;
}
const Rings &field()
{
    static const Rings rings{{5, 0.2}, {4, 0.6}, {3, 1.0}};
    return rings;
}

// Imperial legs all shoot the 122 cm (24 in) face.
QList<RoundLeg> imperialLegs(std::initializer_list<std::pair<int, double>> legs)
{
    QList<RoundLeg> out;
    // Zero metres marks the leg as imperial, so label() and distanceLabel() fall back to yards.
    for (const auto &[ends, yards] : legs)
        out.append(RoundLeg(ends, yards, 0, 24.0));
    return out;
}

// In a format with legs, the total ends must equal the sum of the legs' ends, because perfect()
// uses the total and legIndexForEnd() the sum; York has 24 = 12 + 8 + 4. Its own distance and face
// repeat those of the first leg. Rounds store the id, so changing one makes byId() give stored
// rounds the "3d" format.
QList<RoundFormat> builtInFormats()
{
    QList<RoundFormat> f;
    // Must stay first, since byId() falls back to the front of the list. Without rings, score()
    // finds no ring and max() and perfect() are 0.
    f.append(RoundFormat("3d", "3D", 0, 1, {}, 0.0, 0.0, false, "One arrow per animal target", 0));
    f.append(RoundFormat("vegas", "Vegas 3-spot", 10, 3, vegas(), 20.0, 3.94, true,
                         "30 arrows at 20 yd, 300 possible", 0));
    f.append(RoundFormat("nfaa5", "NFAA 5-spot", 12, 5, fiveSpot(), 20.0, 1.57, true,
                         "60 arrows at 20 yd, 300 possible; the most Xs breaks a tie", 0));
    // Metric rounds carry the distance twice: 18 m is 18 / 0.9144 = 19.7 yd. Labels prefer the
    // metres, so the rounded yards don't show in them.
    f.append(RoundFormat("wa18", "WA 18 m (40 cm)", 20, 3, tenZone(), 19.7, 7.87, true,
                         "60 arrows at 18 m, 600 possible", 18));
    f.append(RoundFormat("wa25", "WA 25 m (60 cm)", 20, 3, tenZone(), 27.3, 11.81, true,
                         "60 arrows at 25 m, 600 possible", 25));
    f.append(RoundFormat("wa70", "WA 70 m (122 cm)", 12, 6, tenZone(), 76.6, 24.0, true,
                         "72 arrows at 70 m, 720 possible", 70));
    f.append(RoundFormat("wa50", "WA 50 m (Barebow, 122 cm)", 12, 6, tenZone(), 54.7, 24.0, true,
                         "72 arrows at 50 m, 720 possible", 50));
    f.append(RoundFormat("portsmouth", "Portsmouth (60 cm)", 20, 3, tenZone(), 20.0, 11.81, false,
                         "60 arrows at 20 yd, 600 possible", 0));
    f.append(RoundFormat("bray1", "Bray I (40 cm)", 10, 3, tenZone(), 20.0, 7.87, false,
                         "30 arrows at 20 yd, 300 possible", 0));
    f.append(RoundFormat("bray2", "Bray II (60 cm)", 10, 3, tenZone(), 25.0, 11.81, false,
                         "30 arrows at 25 yd, 300 possible", 0));
    f.append(RoundFormat("worcester", "Worcester (16 in)", 12, 5, worcester(), 20.0, 8.0, false,
                         "60 arrows at 20 yd, 300 possible", 0));
    f.append(RoundFormat("stafford", "Stafford (80 cm)", 12, 6, tenZone(), 32.8, 15.75, false,
                         "72 arrows at 30 m, 720 possible", 30));
    f.append(RoundFormat("york", "York", 24, 6, imperialFiveZone(), 100.0, 24.0, false,
                         "144 arrows: 6 dozen at 100 yd, 4 at 80, 2 at 60; 1296 possible", 0,
                         imperialLegs({{12, 100.0}, {8, 80.0}, {4, 60.0}})));
    f.append(RoundFormat("hereford", "Hereford", 24, 6, imperialFiveZone(), 80.0, 24.0, false,
                         "144 arrows: 6 dozen at 80 yd, 4 at 60, 2 at 50; 1296 possible", 0,
                         imperialLegs({{12, 80.0}, {8, 60.0}, {4, 50.0}})));
    f.append(RoundFormat("st_george", "St George", 18, 6, imperialFiveZone(), 100.0, 24.0, false,
                         "108 arrows: 3 dozen at 100, 80 and 60 yd; 972 possible", 0,
                         imperialLegs({{6, 100.0}, {6, 80.0}, {6, 60.0}})));
    f.append(RoundFormat("albion", "Albion", 18, 6, imperialFiveZone(), 80.0, 24.0, false,
                         "108 arrows: 3 dozen at 80, 60 and 50 yd; 972 possible", 0,
                         imperialLegs({{6, 80.0}, {6, 60.0}, {6, 50.0}})));
    f.append(RoundFormat("windsor", "Windsor", 18, 6, imperialFiveZone(), 60.0, 24.0, false,
                         "108 arrows: 3 dozen at 60, 50 and 40 yd; 972 possible", 0,
                         imperialLegs({{6, 60.0}, {6, 50.0}, {6, 40.0}})));
    f.append(RoundFormat("national", "National", 12, 6, imperialFiveZone(), 60.0, 24.0, false,
                         "72 arrows: 4 dozen at 60 yd, 2 at 50; 648 possible", 0,
                         imperialLegs({{8, 60.0}, {4, 50.0}})));
    f.append(RoundFormat("western", "Western", 16, 6, imperialFiveZone(), 60.0, 24.0, false,
                         "96 arrows: 4 dozen at 60 yd, 4 at 50; 864 possible", 0,
                         imperialLegs({{8, 60.0}, {8, 50.0}})));
    f.append(RoundFormat("wa900", "WA 900", 15, 6, tenZone(), 65.6, 24.0, true,
                         "90 arrows: 30 each at 60, 50 and 40 m; 900 possible", 60,
                         {RoundLeg(5, 65.6, 60, 24.0), RoundLeg(5, 54.7, 50, 24.0),
                          RoundLeg(5, 43.7, 40, 24.0)}));
    // The face shrinks from 24 to 15.75 in radius at 50 m, which faceLabel() turns into 122 cm and
    // then 80 cm.
    f.append(RoundFormat("wa1440_men", "WA 1440 (90/70/50/30 m)", 24, 6, tenZone(), 98.4, 24.0, true,
                         "144 arrows: 36 each at 90, 70, 50 and 30 m; 1440 possible", 90,
                         {RoundLeg(6, 98.4, 90, 24.0), RoundLeg(6, 76.6, 70, 24.0),
                          RoundLeg(6, 54.7, 50, 15.75), RoundLeg(6, 32.8, 30, 15.75)}));
    f.append(RoundFormat("wa1440_women", "WA 1440 (70/60/50/30 m)", 24, 6, tenZone(), 76.6, 24.0, true,
                         "144 arrows: 36 each at 70, 60, 50 and 30 m; 1440 possible", 70,
                         {RoundLeg(6, 76.6, 70, 24.0), RoundLeg(6, 65.6, 60, 24.0),
                          RoundLeg(6, 54.7, 50, 15.75), RoundLeg(6, 32.8, 30, 15.75)}));
    // Distance and metres are both 0 because the yardage differs by target; distanceLabel() then
    // returns empty text.
    f.append(RoundFormat("field", "NFAA Field (14 targets)", 14, 4, field(), 0.0, 10.0, true,
                         "56 arrows over 14 targets, marked yardages, 280 possible", 0));
    f.append(RoundFormat("ifaa_field", "IFAA Field (28 targets)", 28, 4, field(), 0.0, 10.0, true,
                         "112 arrows over 28 targets, marked yardages 20 ft-80 yd, 560 possible", 0));
    return f;
}

QString wholeYards(double yards)
{
    return QString::number(std::lround(yards));
}

} // namespace

QString RoundLeg::label() const
{
    if (_metres >= 1)
        return QString::number(_metres) + QStringLiteral(" m");
    return wholeYards(_distanceYd) + QStringLiteral(" yd");
}

QString RoundLeg::faceLabel() const
{
    // std::lround rounds halves away from zero.
    return QString::number(std::lround(_faceRadiusIn * 2.0 * 2.54)) + QStringLiteral(" cm face");
}

RoundFormat::RoundFormat(QString id, QString name, int ends, int arrowsPerEnd, std::vector<Ring> rings,
                         double distanceYd, double faceRadiusIn, bool hasX, QString description,
                         int metres, QList<RoundLeg> legs)
    : _id(std::move(id)), _name(std::move(name)), _ends(ends), _arrowsPerEnd(arrowsPerEnd),
      _rings(std::move(rings)), _distanceYd(distanceYd), _faceRadiusIn(faceRadiusIn), _hasX(hasX),
      _description(std::move(description)), _metres(metres), _legs(std::move(legs))
{
    // Reads the member, not the parameter, which has been moved from by now. The values keep the
    // order of the rings.
    _ringValues.reserve(qsizetype(_rings.size()));
    for (const Ring &ring : _rings)
        _ringValues.append(ring.value);
}

const QList<RoundFormat> &RoundFormat::all()
{
    // Built once on the first call; the initialisation of a function's static is thread-safe in
    // C++.
    static const QList<RoundFormat> formats = builtInFormats();
    return formats;
}

const RoundFormat &RoundFormat::byId(QStringView id)
{
    const QList<RoundFormat> &formats = all();
    for (const RoundFormat &format : formats) {
        if (format._id == id)
            return format;
    }
    // The list is never empty, so front() is valid.
    return formats.front(); // "3d"
}

QList<RoundFormat> RoundFormat::faces()
{
    QList<RoundFormat> out;
    for (const RoundFormat &format : all()) {
        if (!format.multiDistance())
            out.append(format);
    }
    return out;
}

std::optional<RingScore> RoundFormat::score(double dx, double dy) const
{
    // Squared distances throughout; NaN fails every comparison and so misses.
    const double d2 = dx * dx + dy * dy;
    // The X is tested before the rings because it lies inside the first one, which would otherwise
    // claim the point without the X.
    if (_hasX && !_rings.empty()) {
        const double xr = xRadius();
        if (d2 <= xr * xr)
            return RingScore{max(), true};
    }
    // The first ring that reaches the point wins. On the Vegas face a point at (0.3, 0) has a
    // squared distance of 0.09: the 10 ring reaches 0.04, the 9 ring 0.16, so it scores 9.
    for (const Ring &ring : _rings) {
        if (ring.radius * ring.radius >= d2)
            return RingScore{ring.value, false};
    }
    return std::nullopt;
}

double RoundFormat::xRadius() const
{
    if (!_hasX || _rings.empty())
        return 0.0;
    return _rings.front().radius / 2.0;
}

int RoundFormat::max() const
{
    return _ringValues.isEmpty() ? 0 : _ringValues.front();
}

// York gives 24 × 6 × 9 = 1296. The legs are not consulted, so the total ends must already cover
// them.
int RoundFormat::perfect() const
{
    return _ends * _arrowsPerEnd * max();
}

bool RoundFormat::isEnds() const
{
    return _id != QLatin1String("3d");
}

QList<RoundLeg> RoundFormat::legList() const
{
    if (!_legs.isEmpty())
        return _legs;
    return {RoundLeg(_ends, _distanceYd, _metres, _faceRadiusIn)};
}

// Adds up the ends until the sum passes the index. With York's legs of 12, 8 and 4 ends, end 11 is
// in leg 0, end 12 in leg 1 and end 20 in leg 2.
int RoundFormat::legIndexForEnd(int i) const
{
    if (_legs.isEmpty())
        return 0;
    int runningSum = 0;
    for (qsizetype k = 0; k < _legs.size(); ++k) {
        runningSum += _legs[k].ends();
        if (i < runningSum)
            return int(k);
    }
    return int(_legs.size() - 1);
}

RoundLeg RoundFormat::legForEnd(int i) const
{
    // The list is a temporary here, so the leg is returned by value.
    if (_legs.isEmpty())
        return legList().front();
    return _legs[legIndexForEnd(i)];
}

// The inverse of legIndexForEnd() at a leg's start: York's leg 2 begins at end 12 + 8 = 20.
int RoundFormat::firstEndOfLeg(int k) const
{
    const QList<RoundLeg> legs = legList();
    int first = 0;
    for (qsizetype j = 0; j < k && j < legs.size(); ++j)
        first += legs[j].ends();
    return first;
}

RoundFormat RoundFormat::forEnd(int i) const
{
    if (!multiDistance())
        return *this;
    const RoundLeg leg = legForEnd(i);
    // Leaving out the legs makes the result a single-distance format. For York's end 12 it has 8
    // ends and the label "80 yd", and perfect() covers that leg alone. The id is kept, so byId()
    // with it still gives the whole round.
    return RoundFormat(_id, _name, leg.ends(), _arrowsPerEnd, _rings, leg.distanceYd(),
                       leg.faceRadiusIn(), _hasX, _description, leg.metres());
}

QString RoundFormat::distanceLabel() const
{
    if (!multiDistance()) {
        if (_metres > 0)
            return QString::number(_metres) + QStringLiteral(" m");
        if (_distanceYd > 0)
            return wholeYards(_distanceYd) + QStringLiteral(" yd");
        return {};
    }
    // One unit serves the whole label, so a single leg without metres turns every part to yards.
    const bool metric = std::all_of(_legs.cbegin(), _legs.cend(),
                                    [](const RoundLeg &leg) { return leg.metres() > 0; });
    QStringList parts;
    for (const RoundLeg &leg : _legs)
        parts.append(metric ? QString::number(leg.metres()) : wholeYards(leg.distanceYd()));
    return parts.join(QLatin1Char('/')) + (metric ? QStringLiteral(" m") : QStringLiteral(" yd"));
}

QString RoundFormat::plainWords() const
{
    QString words = QStringLiteral("An end is one set of arrows (") + QString::number(_arrowsPerEnd)
                    + QStringLiteral(" here) shot before you walk to the target to score and pull them.");
    // The sheet layout is not part of the format's data, so these two rounds are recognised by id.
    if (_id == QLatin1String("vegas"))
        words += QStringLiteral(" The sheet has three small faces: one arrow in each per end.");
    else if (_id == QLatin1String("nfaa5"))
        words += QStringLiteral(" The sheet has five small faces: one arrow in each per end.");
    if (_hasX)
        words += QStringLiteral(" X is the tiny centre ring: it scores the top value (") + QString::number(max())
                 + QStringLiteral(") and is counted separately, to break ties.");
    return words;
}
