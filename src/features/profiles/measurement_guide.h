#pragma once

#include "bow3d/bow_types.h"
#include "data/models/bow_profile.h"
#include "theme/color_scheme.h"

#include <QColor>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPainter;

// The five bow measurements the guide shows on the model and lets the user enter.
namespace profiles {

enum class Dim { sightRadius, peepHeight, brace, ata, drawLength };

const std::vector<Dim> &allDims();
QString dimLabel(Dim dim);
// The label up to the first " (".
QString dimShortName(Dim dim);
QString dimHowTo(Dim dim);
std::pair<double, double> dimRange(Dim dim);
QColor dimColor(Dim dim, const ColorScheme &scheme);
// The bow's stored value of `dim` (0 when unset).
double storedValue(const BowProfile &bow, Dim dim);
BowProfile withValue(BowProfile bow, Dim dim, double value);
// "32.00 in" (draw length "28.5 in") when above 0, else "tap to set".
QString dimValueText(const BowProfile &bow, Dim dim);
// The entry's first text: the value with 3 decimals when above 0, else empty.
QString dimEntryText(const BowProfile &bow, Dim dim);

// The model of the guide: as on the bow page, with the markers on and 7 in and
// 4.5 in standing in for a missing sight radius and peep height.
BowSpec guideSpec(const BowProfile &bow, const QList<GearItem> &bowGear);

// The two ends of the line drawn for `dim`, in bow coordinates (inches).
std::pair<Vec3, Vec3> overlayEnds(Dim dim, const BowSpec &spec, const BowMesh &mesh, double storedDrawLength);
// Draws `dim`'s line, 2 px wide with a dot of radius 3.5 at each end; nothing for none.
void paintMeasurement(QPainter &painter, std::optional<Dim> dim, const QColor &color, const BowSpec &spec,
                      const BowMesh &mesh, double storedDrawLength, const std::function<QPointF(const Vec3 &)> &project);

} // namespace profiles
