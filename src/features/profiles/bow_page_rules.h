#pragma once

#include "bow3d/bow_types.h"
#include "data/catalog/catalog_entries.h"
#include "data/models/gear_item.h"
#include "data/models/bow_profile.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What the bow page shows, worked out from the bow row and its catalog entry.
namespace profiles {

struct EffectiveBow
{
    std::optional<QString> make;
    std::optional<QString> model;
    double ataIn = 31;
    double braceIn = 6.5;
    std::optional<double> speedFps;
    QString caption;
};
EffectiveBow effectiveBow(const BowProfile &bow, const std::optional<CatalogBow> &catalog);

// The bow page's model: the bow's colours, its accessories, the effective size
// and speed, the stored sight measurements and the finishes of the effective make.
BowSpec bowPageSpec(const BowProfile &bow, const QList<GearItem> &bowGear);

// x with 2 decimals and " in".
QString inches(double value);
// The bow's data rows (label, value); an empty value shows "—".
std::vector<std::pair<QString, QString>> bowSpecRows(const BowProfile &bow, const std::optional<CatalogBow> &catalog);

// The rig-weight card's lines; nothing when the card is not shown.
struct RigWeightText
{
    QString title;
    QString breakdown;
    std::optional<QString> lowerBound;
};
// `massOz` the catalog's mass weight; one entry per accessory, its weight in ounces when known.
std::optional<RigWeightText> rigWeightText(std::optional<double> massOz, const std::vector<std::optional<double>> &accessoryOz);
// An accessory's weight: its own when above 0, else the catalog's grams in ounces when above 0.
std::optional<double> accessoryOunces(double ownOz, std::optional<double> catalogGrams);

// The 18 string colours (name, ARGB) in the order offered.
const std::vector<std::pair<QString, qint64>> &stringColorPalette();
// String colours with colour `slot` (0 or 1) set to `color`, the absent ones left out.
QList<qint64> withStringColor(const QList<qint64> &colors, int slot, std::optional<qint64> color);

} // namespace profiles
