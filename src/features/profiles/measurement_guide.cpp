/*
 * Supplies the wording, limits, colours, values and drawn line for each bow measurement in the
 * guide. A Dim picks the matching case in every switch, so a new measurement needs a case in each
 * of them and an entry in allDims. Values are in inches, and 0 means not measured. For drawing,
 * guideSpec fills the gaps in the model, overlayEnds turns one Dim into two points on it, and
 * paintMeasurement projects those points to the screen.
 */
#include "features/profiles/measurement_guide.h"

#include "features/profiles/bow_page_rules.h"
#include "support/number_rules.h"

#include <QPainter>

namespace profiles {

// Built once on first use and kept for the rest of the run, so callers may hold the reference.
const std::vector<Dim> &allDims()
{
    static const std::vector<Dim> dims = {Dim::sightRadius, Dim::peepHeight, Dim::brace, Dim::ata, Dim::drawLength};
    return dims;
}

QString dimLabel(Dim dim)
{
    // Without a default case, compiler warnings can point out a Dim that has no label. The return
    // below the switch is reached only by a value outside the enum.
    switch (dim) {
    case Dim::sightRadius: return QStringLiteral("Sight radius (peep to pin)");
    case Dim::peepHeight: return QStringLiteral("Peep height (peep to arrow)");
    case Dim::brace: return QStringLiteral("Brace height");
    case Dim::ata: return QStringLiteral("Axle to axle");
    case Dim::drawLength: return QStringLiteral("Draw length");
    }
    return {};
}

QString dimShortName(Dim dim)
{
    const QString label = dimLabel(dim);
    const qsizetype cut = label.indexOf(QLatin1String(" ("));
    // A label with no bracket, such as "Brace height", comes back whole; "Peep height (peep to
    // arrow)" becomes "Peep height".
    return cut < 0 ? label : label.left(cut);
}

QString dimHowTo(Dim dim)
{
    switch (dim) {
    case Dim::sightRadius:
        return QStringLiteral("At full draw, the horizontal distance from the centre of the peep to the pin or scope "
                              "centre. Measure with the sight dialed to 40 yd (the quick-start reference); to 1/8 in.");
    case Dim::peepHeight:
        return QStringLiteral("At full draw, straight down from the centre of the peep to the centre of the arrow shaft; "
                              "to 1/16 in. No peep: measure from the aiming eye.");
    case Dim::brace: return QStringLiteral("Deepest part of the grip to the string, at rest, square to the string.");
    case Dim::ata: return QStringLiteral("Centre of the top axle to centre of the bottom axle, at rest.");
    case Dim::drawLength:
        return QStringLiteral("The standard (AMO) way: from the nock groove at full draw to the pivot point of the grip, "
                              "plus 1.75 in. It is also the number printed on the cam module.");
    }
    return {};
}

// Lowest and highest value in inches. Each lower limit is above 0, which keeps 0 free to mean
// unset. withValue does not apply these limits, so a caller has to.
std::pair<double, double> dimRange(Dim dim)
{
    switch (dim) {
    case Dim::sightRadius: return {5.0, 80.0};
    case Dim::peepHeight: return {0.1, 15.0};
    case Dim::brace: return {3.0, 15.0};
    case Dim::ata: return {10.0, 60.0};
    case Dim::drawLength: return {10.0, 40.0};
    }
    return {0, 0};
}

QColor dimColor(Dim dim, const ColorScheme &scheme)
{
    switch (dim) {
    // A tertiary colour of 0 counts as missing; the sight radius then shares the peep height's
    // secondary colour.
    case Dim::sightRadius: return QColor::fromRgba(scheme.tertiary ? scheme.tertiary : scheme.secondary);
    case Dim::peepHeight: return QColor::fromRgba(scheme.secondary);
    case Dim::brace: return QColor::fromRgba(scheme.primary);
    case Dim::ata: return QColor::fromRgba(0xFF7FA7D8);
    case Dim::drawLength: return QColor::fromRgba(scheme.error);
    }
    return {};
}

double storedValue(const BowProfile &bow, Dim dim)
{
    switch (dim) {
    case Dim::sightRadius: return bow.sightRadiusIn;
    case Dim::peepHeight: return bow.peepHeightIn;
    case Dim::brace: return bow.braceHeightIn;
    case Dim::ata: return bow.axleToAxleIn;
    case Dim::drawLength: return bow.drawLengthIn;
    }
    return 0;
}

// Works on its own copy of the bow and returns it, so the caller's bow stays unchanged until the
// result is assigned or saved.
BowProfile withValue(BowProfile bow, Dim dim, double value)
{
    switch (dim) {
    case Dim::sightRadius: bow.sightRadiusIn = value; break;
    case Dim::peepHeight: bow.peepHeightIn = value; break;
    case Dim::brace: bow.braceHeightIn = value; break;
    case Dim::ata: bow.axleToAxleIn = value; break;
    case Dim::drawLength: bow.drawLengthIn = value; break;
    }
    return bow;
}

QString dimValueText(const BowProfile &bow, Dim dim)
{
    const double value = storedValue(bow, dim);
    if (value <= 0)
        return QStringLiteral("tap to set");
    return fmt(value, dim == Dim::drawLength ? 1 : 2) + QStringLiteral(" in");
}

QString dimEntryText(const BowProfile &bow, Dim dim)
{
    const double value = storedValue(bow, dim);
    // Three decimals keep an eighth of an inch exact: 6.125 stays "6.125" here, while dimValueText
    // has room for only two.
    return value > 0 ? fmt(value, 3) : QString();
}

BowSpec guideSpec(const BowProfile &bow, const QList<GearItem> &bowGear)
{
    BowSpec spec = bowPageSpec(bow, bowGear);
    spec.showMeasurements = true;
    spec.sightRadiusIn = bow.sightRadiusIn > 0 ? bow.sightRadiusIn : 7;
    spec.peepHeightIn = bow.peepHeightIn > 0 ? bow.peepHeightIn : 4.5;
    return spec;
}

// Grip at the origin, y upwards and z towards the string, which sits at z = B. With P = 4.5, B = 7
// and S = 7, the sight radius runs at height 5.4 from z = 7 to z = 0.
std::pair<Vec3, Vec3> overlayEnds(Dim dim, const BowSpec &spec, const BowMesh &mesh, double storedDrawLength)
{
    const double S = spec.sightRadiusIn.value_or(0);
    const double P = spec.peepHeightIn.value_or(0);
    const double B = spec.braceIn;
    switch (dim) {
    case Dim::sightRadius: return {{0, P + 0.9, B}, {0, P + 0.9, B - S}};
    // The 0.9 is added at both ends, so the line is exactly P long and its top meets the start of
    // the sight radius line.
    case Dim::peepHeight: return {{0, 0.9, B}, {0, P + 0.9, B}};
    case Dim::brace: return {{0, 0, 0}, {0, 0, B}};
    case Dim::ata: {
        Vec3 top = mesh.topAxle();
        Vec3 bottom = mesh.bottomAxle();
        // Both ends move sideways by the same amount, so the line keeps its length and stands
        // beside the bow.
        top.x += 3.2;
        bottom.x += 3.2;
        return {top, bottom};
    }
    // The stored draw length includes 1.75 in beyond the grip's pivot point, which is taken off to
    // end the line at the nock: 28.5 gives 26.75. An unset length draws 27.
    case Dim::drawLength: return {{0, 0, 0}, {0, 0, storedDrawLength > 0 ? storedDrawLength - 1.75 : 27}};
    }
    return {};
}

void paintMeasurement(QPainter &painter, std::optional<Dim> dim, const QColor &color, const BowSpec &spec,
                      const BowMesh &mesh, double storedDrawLength, const std::function<QPointF(const Vec3 &)> &project)
{
    if (!dim)
        return;
    const auto [from, to] = overlayEnds(*dim, spec, mesh, storedDrawLength);
    const QPointF a = project(from);
    const QPointF b = project(to);
    // Save and restore keep the pen, brush and antialiasing set here from leaking into whatever
    // the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    painter.drawLine(a, b);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(a, 3.5, 3.5);
    painter.drawEllipse(b, 3.5, 3.5);
    painter.restore();
}

} // namespace profiles
