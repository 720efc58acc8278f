#pragma once

#include "data/models/arrow_profile.h"
#include "data/models/gear_item.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class CatalogData;

// What a gear details sheet shows: the entered values next to the catalog's.
struct GearDetails
{
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> infoUrl;
    std::optional<QString> notes;
    std::optional<QString> photoUrl;
    QList<QPair<QString, QString>> specs; // (label, value), in order

    bool operator==(const GearDetails &) const = default;
};

namespace GearDetailsRules {
GearDetails forGearItem(const GearItem &item, const CatalogData &catalog);
GearDetails forArrow(const ArrowProfile &arrow, const CatalogData &catalog);
// "3.5 oz / 99 g".
QString weightText(double ounces);
}
