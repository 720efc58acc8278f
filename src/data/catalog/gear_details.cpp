/*
 * Builds the text for a details sheet from an entered item or arrow and its catalog match, if
 * there is one. Entered values come first; the catalog adds links, prices and a stand-by weight.
 * Rows without a usable value are left out, and the order of the append calls is the order shown.
 */
#include "data/catalog/gear_details.h"

#include "data/catalog/catalog_data.h"

namespace {

constexpr double gramsPerOunce = 28.3495;

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Grams are worked out from the unrounded ounces: 3.5 * 28.3495 = 99.22, shown as 99.
QString GearDetailsRules::weightText(double ounces)
{
    return QString::number(ounces, 'f', 1) + QStringLiteral(" oz / ") + QString::number(ounces * gramsPerOunce, 'f', 0)
           + QStringLiteral(" g");
}

GearDetails GearDetailsRules::forGearItem(const GearItem &item, const CatalogData &catalog)
{
    const std::optional<CatalogGear> match = catalog.catalogGearFor(item.brand, item.model);
    GearDetails details;
    const QString label = item.label();
    // Without a label the category moves up to the title, and the subtitle is dropped so it does
    // not appear twice.
    details.title = label.isEmpty() ? item.category : label;
    details.subtitle = label.isEmpty() ? std::nullopt : std::optional<QString>(item.category);
    details.photoUrl = match ? nonEmpty(match->image) : std::nullopt;
    details.notes = nonEmpty(item.notes);
    details.infoUrl = match ? nonEmpty(match->url) : std::nullopt;

    if (item.weightOz > 0) {
        details.specs.append({QStringLiteral("Weight"), weightText(item.weightOz)});
    } else if (match && match->weightG && *match->weightG / gramsPerOunce > 0) {
        // The catalog holds grams, which weightText() converts back: 150 g is 5.291 oz and reads
        // "5.3 oz / 150 g".
        details.specs.append({QStringLiteral("Weight (catalog estimate)"), weightText(*match->weightG / gramsPerOunce)});
    }
    if (item.costUsd > 0) {
        QString cost = QStringLiteral("$") + QString::number(item.costUsd, 'f', 0);
        // The retailer is shown only as part of the cost, so an item without a positive cost shows
        // neither.
        if (!item.retailer.isEmpty())
            cost += QStringLiteral(" · ") + item.retailer;
        details.specs.append({QStringLiteral("Cost"), cost});
    }
    if (match && match->priceUsd)
        details.specs.append({QStringLiteral("Maker's price"), QStringLiteral("$") + QString::number(*match->priceUsd, 'f', 0)});
    return details;
}

GearDetails GearDetailsRules::forArrow(const ArrowProfile &arrow, const CatalogData &catalog)
{
    const std::optional<CatalogArrow> shaft = catalog.arrowCatalogById(arrow.catalogId);
    GearDetails details;
    details.title = arrow.displayName();
    details.subtitle = shaft ? std::optional<QString>(shaft->category) : std::nullopt;
    details.specs.append({QStringLiteral("Diameter"), QString::number(arrow.diameterIn, 'f', 3) + QStringLiteral(" in")});
    details.specs.append({QStringLiteral("Length"), QString::number(arrow.lengthIn, 'f', 2) + QStringLiteral(" in")});
    if (arrow.spine)
        details.specs.append({QStringLiteral("Spine"), QString::number(*arrow.spine)});
    if (arrow.gpi)
        details.specs.append({QStringLiteral("GPI"), QString::number(*arrow.gpi, 'f', 1) + QStringLiteral(" gr/in")});
    details.specs.append(
        {QStringLiteral("Total weight"), QString::number(arrow.totalWeightGrains, 'f', 0) + QStringLiteral(" gr")});
    if (shaft && shaft->msrpUsd)
        details.specs.append({QStringLiteral("Maker's price"),
                              QStringLiteral("$") + QString::number(*shaft->msrpUsd, 'f', 0) + QStringLiteral(" / dozen")});
    // An arrow with no catalog match gets no note, since there is no estimate to qualify.
    if (shaft && !shaft->verified)
        details.specs.append({QStringLiteral("Note"), QStringLiteral("GPI is an estimate, not maker-verified")});
    return details;
}
