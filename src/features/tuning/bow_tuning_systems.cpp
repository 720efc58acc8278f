/*
 * Finds the tuning system that belongs to a bow and gives display texts for its enum values.
 * systemForBow first settles the bow's identity from profile and catalog, then forBow tries the
 * catalog's direct assignment and after that the rule on brand, model and year. Both routes end in
 * byId, so an id without a matching entry in all() yields no system.
 */
#include "features/tuning/bow_tuning_systems.h"

#include "data/catalog/catalog_data.h"
#include "data/catalog/catalog_rules.h"
#include "data/models/bow_profile.h"

QString tuningConfidenceLabel(TuningConfidence confidence)
{
    switch (confidence) {
    case TuningConfidence::official:
        return QStringLiteral("From the maker's own manual");
    case TuningConfidence::partial:
        return QStringLiteral("Partly from the maker, partly shop practice");
    case TuningConfidence::community:
        break;
    }
    // Community breaks out of the switch to this text, which also serves any value the cases do
    // not name.
    return QStringLiteral("Standard shop practice -- the maker publishes no procedure");
}

QString tuningConfidenceName(TuningConfidence confidence)
{
    // Indexed by the enum's numeric value, so this order must follow the enum and a new value
    // needs a new entry; a missing one would read past the end.
    static const char *const names[] = {"official", "partial", "community"};
    return QStringLiteral("TuningConfidence.") + QLatin1String(names[static_cast<int>(confidence)]);
}

QString systemDiagramName(SystemDiagram diagram)
{
    // The same rule as for the confidence names: one entry per enum value, in the enum's order.
    static const char *const names[] = {"camSpacers", "limbShift", "deadlock",  "pocketTilt", "xtsBolts",
                                        "yokeTwist",  "pocketScrew", "cableTwist", "none"};
    return QStringLiteral("SystemDiagram.") + QLatin1String(names[static_cast<int>(diagram)]);
}

std::optional<BowTuningSystem> BowTuningSystem::byId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const BowTuningSystem &system : all())
        if (system.id == *id)
            return system;
    return std::nullopt;
}

std::optional<BowTuningSystem> BowTuningSystem::forBow(const std::optional<QString> &brand,
                                                       const std::optional<QString> &model,
                                                       const std::optional<QString> &catalogBowId,
                                                       std::optional<int> year, const CatalogData &catalog)
{
    // An assignment whose id is unknown to byId does not end the search; it falls through to the
    // rule below.
    if (catalogBowId) {
        const auto assigned = catalog.bowTuning.constFind(*catalogBowId);
        if (assigned != catalog.bowTuning.constEnd()) {
            if (std::optional<BowTuningSystem> system = byId(*assigned))
                return system;
        }
    }
    return byId(tuningSystemIdFor(brand, model, year));
}

std::optional<BowTuningSystem> BowTuningSystem::forBow(const std::optional<QString> &brand,
                                                       const std::optional<QString> &model,
                                                       const std::optional<QString> &catalogBowId,
                                                       std::optional<int> year)
{
    return forBow(brand, model, catalogBowId, year, CatalogData::instance());
}

// Matches when the given text contains a system's brand, ignoring case, so a longer maker name
// still finds it but a shortened one does not. The early return keeps an empty brand out of the
// search.
QList<BowTuningSystem> BowTuningSystem::ofBrand(const QString &brand)
{
    QList<BowTuningSystem> found;
    if (brand.isEmpty())
        return found;
    const QString lower = brand.toLower();
    for (const BowTuningSystem &system : all())
        if (lower.contains(system.brand.toLower()))
            found << system;
    return found;
}

// Make and model are settled separately, the profile's own text before the catalog's, so one can
// come from each. The year comes only from the catalog entry and stays unset without one.
BowIdentity BowIdentity::of(const BowProfile &bow, const CatalogData &catalog)
{
    const std::optional<CatalogBow> entry = catalog.catalogById(bow.catalogId);
    BowIdentity identity;
    if (!bow.make.isEmpty())
        identity.make = bow.make;
    else if (entry)
        identity.make = entry->brand;
    if (!bow.model.isEmpty())
        identity.model = bow.model;
    else if (entry)
        identity.model = entry->model;
    if (entry)
        identity.year = entry->year;
    return identity;
}

std::optional<BowTuningSystem> systemForBow(const BowProfile &bow, const CatalogData &catalog)
{
    const BowIdentity identity = BowIdentity::of(bow, catalog);
    // The catalog id goes along with the identity because forBow checks the direct assignment
    // before it looks at the names.
    return BowTuningSystem::forBow(identity.make, identity.model, bow.catalogId, identity.year, catalog);
}

std::optional<BowTuningSystem> systemForBow(const BowProfile &bow)
{
    return systemForBow(bow, CatalogData::instance());
}
