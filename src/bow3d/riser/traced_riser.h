#pragma once

#include "bow3d/bow_types.h"

#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// One bow model's side silhouette with its limb samples; lengths in the traced bow's
// inches (scale by axle-to-axle / tracedAta).
struct TracedRiser
{
    std::optional<double> tracedAxleZ;
    std::optional<double> tracedCamRadius;
    std::vector<std::array<double, 3>> topLimb;    // (z, y1, y2)
    std::vector<std::array<double, 3>> bottomLimb; // (z, y1, y2)
    QString camKey;
    QString brand;
    QStringList aliases; // lower case
    double tracedAta = 33;
    std::vector<ProfileRow> rows; // bottom to top
};

// The built-in table in lookup order (first match wins).
const std::vector<TracedRiser> &tracedRisers();
// The cam silhouettes by traced key (exact).
const CamProfile *camProfileFor(const QString &key);
int camProfileCount();

// The entry whose brand the make contains and one of whose aliases the model
// contains; else that brand's first entry; none without a make or a brand match.
const TracedRiser *tracedRiserFor(const std::optional<QString> &make, const std::optional<QString> &model);

namespace bow3d {

// z of the traced outline at height y: the string-side edge when back, else the target side.
double tracedEdge(const TracedRiser &riser, bool back, double s, double y);
// The riser extruded from the silhouette, as part riser.
void buildTracedRiser(TriList &tris, const TracedRiser &riser, double s, double width);

} // namespace bow3d
