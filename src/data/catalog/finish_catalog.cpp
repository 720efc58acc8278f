/*
 * Turns a typed brand and model into the list of finishes to offer. The brand picks a base list
 * from the catalog, or the generic list when no key fits; the model then picks a row of names from
 * a constant table, and those names select and order entries of the base. Nothing is kept between
 * calls apart from the two constant lists, which are built on first use.
 */
#include "data/catalog/finish_catalog.h"

#include "data/catalog/builtin_catalog.h"

#include <QStringList>

namespace {

// Which finishes a model line offers, in the maker's order. First passing row wins.
struct ModelFinishes
{
    const char *brand;
    // Lower-case keywords, since they are looked for inside the lower-cased model; one hit is
    // enough.
    QStringList models;
    // Compared exactly with the names in the base list, so spelling and capitals must agree with
    // it.
    QStringList names;
};

// Narrow keywords have to stand above wider ones of the same brand. "lift x 33" contains both
// "lift x" and "lift", and gets the longer Mathews list only because the "lift x" row comes first.
const QList<ModelFinishes> &modelFinishes()
{
    static const QList<ModelFinishes> rows = {
        {"hoyt", {"rx-10", "rx-9", "ax-3", "ax-2", "ax-90", "alpha", "carbon"},
         {"Blackout", "Georgia Clay", "Sandstorm", "Tombstone", "Wilderness", "Duck Camo", "Realtree APX",
          "Mossy Oak Bottomland", "KUIU Verde 2.0", "Optifade Subalpine", "Bone Collector Blackout"}},
        {"hoyt", {"enduro", "vtm", "ventum"},
         {"Blackout", "Wilderness", "Realtree APX", "Mossy Oak Bottomland", "KUIU Verde 2.0", "Optifade Subalpine"}},
        {"mathews", {"arc", "lift x"},
         {"Black", "Kodiak Brown", "Shale", "Earth", "Green Ambush", "Mossy Oak Bottomland", "KUIU Verde 2.0",
          "First Lite Specter", "Optifade Subalpine"}},
        {"mathews", {"lift", "phase", "v3x", "image"},
         {"Black", "Shale", "Earth", "Green Ambush", "Mossy Oak Bottomland", "First Lite Specter",
          "Optifade Subalpine"}},
        {"mathews", {"title", "trx"}, {"Black", "Shale", "Earth"}},
        {"pse", {"sicario", "mach"},
         {"Black", "Charcoal", "Clay Brown", "Olive Green", "KUIU Verde 2.0", "Mossy Oak Bottomland",
          "Kryptek Skyfall"}},
        {"bowtech", {"alliance"},
         {"Red Dirt", "Stealth Grey", "OD Green", "Sandstone", "Mossy Oak Bottomland", "KUIU Verde 2.0",
          "Optifade Subalpine"}},
        {"bowtech", {"proven"},
         {"Black", "Red Dirt", "Stealth Grey", "OD Green", "Sandstone", "Mossy Oak Bottomland",
          "Mossy Oak Country DNA", "KUIU Verde 2.0", "Optifade Subalpine"}},
        {"elite", {"varos", "artus"},
         {"Ninja Black", "Cobalt Blue", "Orange Ignition", "Black Cherry", "Raspberry", "Alloy Silver", "Sour Apple",
          "Liquid Bronze", "Midnight Copper", "OD Green", "Mountain Tan", "Sienna Brown", "Slate Grey",
          "Realtree Edge", "Mossy Oak Bottomland", "KUIU Verde 2.0", "Optifade Subalpine"}},
        {"elite", {"axys", "carbon"}, {"Flat Black", "Mountain Tan", "OD Green", "Sienna Brown", "Slate Grey"}},
        {"prime", {"form"},
         {"Black", "Morel", "Ridge Rock Tan", "Recon Grey", "First Lite Specter", "Mossy Oak Bottomland",
          "Optifade Subalpine", "Cover"}},
        {"prime", {"divide"},
         {"Black", "Morel", "Ridge Rock Tan", "Recon Grey", "First Lite Specter", "Mossy Oak Bottomland",
          "Optifade Subalpine"}},
        {"bear", {"redeem"}, {"Emerge 2.0", "Mossy Oak Bottomland", "Olive", "Stone"}},
        {"bear", {"persist"}, {"Mossy Oak Bottomland", "Stone", "Emerge 2.0"}},
        {"darton", {"tritech"},
         {"Black", "Mossy Oak Bottomland", "First Lite Specter", "First Lite Fusion", "FDE", "Stone Grey",
          "OD Green"}},
        {"darton", {"sequel"}, {"Black", "Mossy Oak Bottomland", "First Lite Specter"}},
        {"xpedition", {"nexlite", "xlite", "x-lite"},
         {"Armor Black", "Sniper Gray", "FDE", "OD Green", "Mossy Oak Bottomland"}},
    };
    return rows;
}

} // namespace

const QList<BowFinish> &FinishCatalog::genericFinishes()
{
    static const QList<BowFinish> generic = BuiltinCatalog::genericFinishes();
    return generic;
}

// Brand keys must be lower-case to match: "Hoyt Archery" is lowered and then found to contain
// "hoyt". A missing brand becomes empty text, which contains no non-empty key, so it gets the
// generic list.
QList<BowFinish> FinishCatalog::baseList(const QList<BrandFinishes> &brands, const std::optional<QString> &brand)
{
    const QString lowerBrand = brand.value_or(QString()).toLower();
    for (const BrandFinishes &entry : brands) {
        if (lowerBrand.contains(entry.brand))
            return entry.finishes;
    }
    return genericFinishes();
}

// Searches the whole base list without regard to the model, so a finish that finishesFor() would
// leave out for that model is still found. Case counts: "black" does not find "Black".
std::optional<BowFinish> FinishCatalog::finishByName(const QList<BrandFinishes> &brands,
                                                     const std::optional<QString> &brand,
                                                     const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    for (const BowFinish &finish : baseList(brands, brand)) {
        if (finish.name == *name)
            return finish;
    }
    return std::nullopt;
}

QList<BowFinish> FinishCatalog::finishesFor(const QList<BrandFinishes> &brands, const std::optional<QString> &brand,
                                            const std::optional<QString> &model)
{
    const QList<BowFinish> base = baseList(brands, brand);
    const QString lowerBrand = brand.value_or(QString()).toLower();
    const QString lowerModel = model.value_or(QString()).toLower();
    if (lowerModel.isEmpty())
        return base;
    for (const ModelFinishes &row : modelFinishes()) {
        if (!lowerBrand.contains(QLatin1String(row.brand)))
            continue;
        const bool modelMatches = std::any_of(row.models.begin(), row.models.end(),
                                              [&](const QString &keyword) { return lowerModel.contains(keyword); });
        if (!modelMatches)
            continue;
        // The outer loop runs over the row's names, so the result follows the row's order and not
        // the base's. With names Black, Shale, Earth and a base of Earth, Black, the result is
        // Black, Earth; a name the base lacks is skipped.
        QList<BowFinish> picked;
        for (const QString &name : row.names) {
            for (const BowFinish &finish : base) {
                if (finish.name == name)
                    picked.append(finish);
            }
        }
        // A row whose names are all absent from the base does not end the search. Later rows get
        // their turn, and if none yields anything the whole base is returned, so a model match
        // alone never produces an empty list.
        if (!picked.isEmpty())
            return picked;
    }
    return base;
}
