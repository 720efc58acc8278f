/*
 * Fixed tables of equipment facts and the lookups over them. Brands and models are matched by
 * finding a table key inside lower-cased text, so those keys must be written in lower case. In the
 * tuning and tape width tables the first fitting row wins, which makes row order part of the data.
 * A lookup that finds no row returns nullopt or false, not a guessed default.
 */
#include "data/catalog/catalog_rules.h"

#include <QList>

#include <algorithm>

namespace {

const QList<TuningRule> &tuningRules()
{
    // Built once, on the first call, and then shared by reference. Within a brand, rows limited by
    // model or year must stand before the row with no limits, because that one accepts any bow of
    // the brand and would hide whatever follows it.
    static const QList<TuningRule> rules = {
        {"mathews", "mathews_lst", {"lift x", "title 34"}, {}, {}},
        {"mathews", "mathews_tophat", {}, {}, {}},
        {"mission", "mission_shims", {}, {}, {}},
        {"bowtech", "bowtech_deadlock",
         {"revolt", "solution", "carbon zero", "sr350", "proven", "alliance", "core", "reckoning", "honor",
          "carbon one", "cp", "sr6", "virtue", "ascend", "eva"},
         2020, {}},
        {"bowtech", "bowtech_legacy", {}, {}, {}},
        {"diamond", "diamond_modules", {}, {}, {}},
        {"hoyt", "hoyt_xts", {"rx-10", "ax-3", "ax-90"}, 2026, {}},
        {"hoyt", "hoyt_yoke", {}, {}, 2020},
        {"hoyt", "hoyt_hbx", {}, {}, {}},
        {"pse", "pse_ez220",
         {"dominator duo", "shootdown pro", "mach", "levitate", "unite", "fortis", "omen", "evolve ds", "decree fds"},
         2023, {}},
        {"pse", "pse_classic", {}, {}, {}},
        {"elite", "elite_set", {}, 2020, {}},
        {"elite", "elite_legacy", {}, {}, {}},
        {"prime", "prime_shims", {}, {}, {}},
        {"quest", "quest_shims", {}, {}, {}},
        {"bear", "bear_timing", {}, {}, {}},
        {"xpedition", "xpedition_nexlite", {"nexlite"}, {}, {}},
        {"xpedition", "xpedition_twist", {}, {}, {}},
        {"darton", "darton_perfect_tune", {}, {}, {}},
    };
    return rules;
}

struct TapeWidth
{
    const char *brand;
    const char *model; // empty: any model
    double widthIn;
};

// The row with an empty model is the brand's fallback and must come last in its group. For the
// first brand, the second row gives 0.6 for its model, and a model that fits none of the three
// named rows falls through to 0.55.
const TapeWidth tapeWidths[] = {
    {"axcel", "achieve", 0.55}, {"axcel", "landslyde", 0.6}, {"axcel", "driver", 0.5}, {"axcel", "", 0.55},
    {"black gold", "ascent", 0.44}, {"black gold", "", 0.44},
    {"spot hogg", "fast eddie", 0.5}, {"spot hogg", "boonie", 0.5}, {"spot hogg", "hogg father", 0.5},
    {"spot hogg", "", 0.5},
    {"hha", "tetra", 0.44}, {"hha", "optimizer", 0.44}, {"hha", "", 0.44},
    {"cbe", "", 0.5}, {"custom bow equipment", "", 0.5}, {"option archery", "", 0.5}, {"ultraview", "", 0.55},
    {"dialed", "", 0.5}, {"trophy ridge", "", 0.5}, {"shrewd", "", 0.55}, {"sure-loc", "", 0.55},
    {"shibuya", "", 0.5},
};

// Brand and model key must both be found. The same model word under another brand does not count.
const std::pair<const char *, const char *> wheelSights[] = {
    {"spot hogg", "fast eddie"}, {"spot hogg", "tommy hogg"}, {"spot hogg", "hogg father"},
    {"spot hogg", "boonie"}, {"hha", "optimizer lite"},
};

// Maps gear type names to catalog category keys. Several names may share a key: "Stabilizer" and
// "Front stabilizer" both give "stabilizer".
const std::pair<const char *, const char *> gearCategories[] = {
    {"Sight", "sight"}, {"Scope / lens", "scope"}, {"Peep", "peep"}, {"Release", "release"}, {"Rest", "rest"},
    {"Stabilizer", "stabilizer"}, {"Front stabilizer", "stabilizer"}, {"Rear stabilizer / side bar", "stabilizer"},
    {"Stabilizer mount / V-bar", "mount"}, {"Quiver", "quiver"}, {"String & cables", "string"},
};

} // namespace

// Expects brand and model already in lower case, since the comparison is case-sensitive. Tests run
// from brand to model to year, and the first that fails rejects the rule.
bool TuningRule::matches(const QString &lowerBrand, const QString &lowerModel, std::optional<int> year) const
{
    if (!lowerBrand.contains(brand))
        return false;
    // An empty model list means any model. It has to be tested separately, because none_of over an
    // empty list is true and would reject every bow.
    if (!models.isEmpty()
        && std::none_of(models.begin(), models.end(), [&](const QString &k) { return lowerModel.contains(k); }))
        return false;
    // With an unknown year the limits are ignored, so a rule bound to certain years can still
    // match and, standing earlier, win over a later unlimited one.
    if (!year)
        return true;
    // Both limits are inclusive: with minYear 2020, the year 2020 passes and 2019 does not.
    if (minYear && *year < *minYear)
        return false;
    if (maxYear && *year > *maxYear)
        return false;
    return true;
}

std::optional<QString> tuningSystemIdFor(const std::optional<QString> &brand, const std::optional<QString> &model,
                                         std::optional<int> year)
{
    if (!brand || brand->isEmpty())
        return std::nullopt;
    const QString lowerBrand = brand->toLower();
    // A missing model becomes empty text, which contains none of the model keys, so only rules
    // without a model list can match.
    const QString lowerModel = model.value_or(QString()).toLower();
    for (const TuningRule &rule : tuningRules()) {
        if (rule.matches(lowerBrand, lowerModel, year))
            return rule.systemId;
    }
    return std::nullopt;
}

// Lower-cases its arguments itself, so any spelling of case will do. Each brand in the table has a
// fallback row, so nullopt means the brand was not found.
std::optional<double> tapeWidthForSight(const QString &brand, const QString &model)
{
    const QString lowerBrand = brand.toLower();
    const QString lowerModel = model.toLower();
    for (const TapeWidth &row : tapeWidths) {
        if (!lowerBrand.contains(QLatin1String(row.brand)))
            continue;
        const QLatin1String key(row.model);
        if (key.isEmpty() || lowerModel.contains(key))
            return row.widthIn;
    }
    return std::nullopt;
}

// Unlike tapeWidthForSight, this does not lower-case its arguments; the caller must, or a capital
// letter can prevent a match.
bool isKnownWheelSight(const QString &lowerBrand, const QString &lowerModel)
{
    return std::any_of(std::begin(wheelSights), std::end(wheelSights), [&](const auto &pair) {
        return lowerBrand.contains(QLatin1String(pair.first)) && lowerModel.contains(QLatin1String(pair.second));
    });
}

std::optional<QString> gearCatalogCategory(const QString &gearTypeName)
{
    for (const auto &[name, key] : gearCategories) {
        // A whole, case-sensitive comparison, not a search inside the text: "sight" does not match
        // "Sight". A renamed gear type needs its row changed too.
        if (gearTypeName == QLatin1String(name))
            return QString::fromLatin1(key);
    }
    return std::nullopt;
}

// The list is created on the first call and lives until the program ends, so the returned
// reference may be kept.
const QStringList &builtinTargetAnimals()
{
    static const QStringList animals = {
        "deer", "elk", "bear", "boar", "turkey", "coyote", "wolf", "antelope", "mountain lion", "alligator", "moose",
        "caribou", "sheep", "goat", "javelina", "bobcat", "fox", "raccoon", "rabbit", "badger", "wolverine",
        "dinosaur", "zombie", "other",
    };
    return animals;
}
