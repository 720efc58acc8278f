#pragma once

#include "data/catalog/catalog_entries.h"
#include "data/models/custom_component.h"
#include "data/catalog/gear_details.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CatalogData;

// What the catalog sheets list and how they filter, sort and word it. No widgets here.
namespace profiles {

// A length as the shortest decimal text that reads back the same, with at least one
// digit after the point (31 -> "31.0", 6.125 -> "6.125").
QString lengthText(double inches);

// The bow sheet: entries of `bows` whose brand is `brand` (all when none) and whose
// "brand model year" contains the trimmed, lower-cased query; by brand (exact
// character order), year newest first, then model.
QList<int> filterCatalogBowIndexes(const QList<CatalogBow> &bows, const QString &query,
                                   const std::optional<QString> &brand);
QList<CatalogBow> filterCatalogBows(const QList<CatalogBow> &bows, const QString &query,
                                    const std::optional<QString> &brand);
// "Model  ·  2024".
QString catalogBowTitle(const CatalogBow &bow);
// "33.0 in axle to axle · 6.0 in brace height · 340 fps · target · note", or the
// "specs not published" texts.
QString catalogBowSubtitle(const CatalogBow &bow);
// The details sheet of one catalog bow.
GearDetails catalogBowDetails(const CatalogBow &bow, const CatalogData &catalog);

// One row of the generic search sheet; `index` points back into the opener's list.
struct SearchEntry
{
    QString brand;
    QString title;
    QString subtitle;
    bool unverified = false;
    QString link;
    std::optional<QString> photo;
    int index = 0;
};

// The distinct brands, sorted by character code.
QStringList searchBrands(const QList<SearchEntry> &entries);
// Entries of the brand (all when none) whose "brand title subtitle" contains the trimmed,
// lower-cased query, by brand then title.
QList<SearchEntry> filterSearchEntries(const QList<SearchEntry> &entries, const QString &query,
                                       const std::optional<QString> &brand);

// An archer's own component as the pickers offer it: verified, id "custom_" + number.
CatalogComponent componentFromCustom(const CustomComponent &custom);
// Catalog components of the categories in catalog order, then the archer's own of those categories.
QList<CatalogComponent> componentChoices(const CatalogData &catalog, const QList<CustomComponent> &custom,
                                         const QStringList &categories);
// "Model · 8.5 gr" (no decimals when whole).
QString componentTitle(const CatalogComponent &component);
// "category · fits".
QString componentSubtitle(const CatalogComponent &component);
QList<SearchEntry> componentEntries(const QList<CatalogComponent> &components);

// Accessories of a category: for "sight" the sight catalog first (with the gear entry's
// picture), then gear entries whose brand and model are not there yet; one per brand
// and model, ordered by lower-cased "brand model".
QList<CatalogGear> gearChoices(const CatalogData &catalog, const QString &category);
// "$129" with a price, else empty.
QString gearSubtitle(const CatalogGear &gear);
QList<SearchEntry> gearEntries(const QList<CatalogGear> &gear, const CatalogData &catalog);

// The add-your-own dialog's rules: nothing when acceptable, else the message.
std::optional<QString> customModelProblem(const QString &model);
std::optional<QString> customGrainsProblem(const QString &grains);

} // namespace profiles
