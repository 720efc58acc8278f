/*
 * Prepares the lists and texts from which an archer picks a bow, an arrow component or a piece of
 * gear. Components and gear are first gathered into one list by componentChoices or gearChoices,
 * then turned into SearchEntry rows that carry their position in that list. filterSearchEntries
 * may therefore drop and reorder rows while a picked row still leads back to its item. Bows skip
 * that step and are filtered straight to indexes. The last two functions check what is typed for a
 * custom item.
 */
#include "features/profiles/catalog_choices.h"

#include "data/catalog/catalog_data.h"
#include "support/number_rules.h"

#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace profiles {

// Writes the shortest text that reads back as the same number, with at least one decimal: 33
// becomes "33.0" and 33.25 stays. Text with an exponent is left alone, since ".0" after it would
// not be a number.
QString lengthText(double inches)
{
    QString text = QString::number(inches, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

namespace {

// Only the haystack is lower-cased here, so callers must pass a query that is already lower case.
// An empty query matches everything.
bool containsQuery(const QString &haystack, const QString &query)
{
    return query.isEmpty() || haystack.toLower().contains(query);
}

// Whole weights lose the decimal: 100 gives "100", 99.5 gives "99.5".
QString grainsText(double grains)
{
    return grains == std::round(grains) ? fmt(grains, 0) : fmt(grains, 1);
}

} // namespace

// Returns positions in `bows`, valid only as long as that list is unchanged. The brand must match
// exactly, while the query ignores case and is sought as one piece in "brand model year": "pro
// 2024" finds a 2024 model ending in "Pro", but "2024 pro" does not.
QList<int> filterCatalogBowIndexes(const QList<CatalogBow> &bows, const QString &query,
                                   const std::optional<QString> &brand)
{
    const QString q = query.trimmed().toLower();
    QList<int> out;
    for (int i = 0; i < bows.size(); ++i) {
        const CatalogBow &bow = bows.at(i);
        if (brand && bow.brand != *brand)
            continue;
        if (!containsQuery(bow.brand + QLatin1Char(' ') + bow.model + QLatin1Char(' ') + QString::number(bow.year), q))
            continue;
        out.append(i);
    }
    // Brands run in order, the newest year first within each, then the model. The stable sort
    // leaves full ties in catalog order.
    std::stable_sort(out.begin(), out.end(), [&bows](int ia, int ib) {
        const CatalogBow &a = bows.at(ia);
        const CatalogBow &b = bows.at(ib);
        if (a.brand != b.brand)
            return a.brand < b.brand;
        if (a.year != b.year)
            return a.year > b.year;
        return a.model < b.model;
    });
    return out;
}

QList<CatalogBow> filterCatalogBows(const QList<CatalogBow> &bows, const QString &query,
                                    const std::optional<QString> &brand)
{
    QList<CatalogBow> out;
    for (const int index : filterCatalogBowIndexes(bows, query, brand))
        out.append(bows.at(index));
    return out;
}

QString catalogBowTitle(const CatalogBow &bow)
{
    return bow.model + QStringLiteral("  ·  ") + QString::number(bow.year);
}

QString catalogBowSubtitle(const CatalogBow &bow)
{
    QStringList parts;
    if (bow.ataIn)
        parts << lengthText(*bow.ataIn) + QStringLiteral(" in axle to axle");
    if (bow.braceIn)
        parts << lengthText(*bow.braceIn) + QStringLiteral(" in brace height");
    if (bow.speedFps)
        parts << fmt(*bow.speedFps, 0) + QStringLiteral(" fps");
    if (bow.target)
        parts << QStringLiteral("target");
    if (bow.note && !bow.note->isEmpty())
        parts << *bow.note;
    // With no parts to show, the missing confirmation is worded here, because the suffix below is
    // added only to a line that has specs.
    if (parts.isEmpty())
        return bow.verified ? QStringLiteral("specs not published") : QStringLiteral("specs not published or not confirmed");
    QString text = parts.join(QStringLiteral(" · "));
    if (!bow.verified)
        text += QStringLiteral(" · some specs not confirmed");
    return text;
}

GearDetails catalogBowDetails(const CatalogBow &bow, const CatalogData &catalog)
{
    GearDetails details;
    details.title = bow.brand + QLatin1Char(' ') + bow.model;
    details.subtitle = QString::number(bow.year);
    details.photoUrl = catalog.catalogImageFor(bow.id());
    // The note goes to its own field here, whereas catalogBowSubtitle puts it among the specs.
    if (bow.note && !bow.note->isEmpty())
        details.notes = bow.note;
    if (bow.ataIn)
        details.specs.append({QStringLiteral("ATA"), lengthText(*bow.ataIn) + QStringLiteral(" in")});
    if (bow.braceIn)
        details.specs.append({QStringLiteral("Brace height"), lengthText(*bow.braceIn) + QStringLiteral(" in")});
    if (bow.speedFps)
        details.specs.append({QStringLiteral("Speed"), fmt(*bow.speedFps, 0) + QStringLiteral(" fps")});
    // Grams are derived from the ounces: 64 oz times 28.3495 is 1814.368, shown as 1814 g.
    if (bow.massWeightOz)
        details.specs.append({QStringLiteral("Mass weight"), fmt(*bow.massWeightOz, 1) + QStringLiteral(" oz / ")
                                                                  + fmt(*bow.massWeightOz * 28.3495, 0) + QStringLiteral(" g")});
    if (bow.centerShotIn)
        details.specs.append({QStringLiteral("Center shot"), lengthText(*bow.centerShotIn) + QStringLiteral(" in")});
    if (bow.target)
        details.specs.append({QStringLiteral("Type"), QStringLiteral("Target")});
    if (!bow.verified)
        details.specs.append({QStringLiteral("Note"), QStringLiteral("Some specs unverified against the maker's page")});
    return details;
}

QStringList searchBrands(const QList<SearchEntry> &entries)
{
    QStringList brands;
    for (const SearchEntry &entry : entries)
        if (!brands.contains(entry.brand))
            brands << entry.brand;
    // QString's ordering is case-sensitive, so a brand starting with a lower-case Latin letter
    // sorts after the capitalised ones.
    std::sort(brands.begin(), brands.end());
    return brands;
}

// Matches like the bow filter, but over the row's brand, title and subtitle, so the weight or
// price shown there can be searched too. Each row keeps its stored position through the sort.
QList<SearchEntry> filterSearchEntries(const QList<SearchEntry> &entries, const QString &query,
                                       const std::optional<QString> &brand)
{
    const QString q = query.trimmed().toLower();
    QList<SearchEntry> out;
    for (const SearchEntry &entry : entries) {
        if (brand && entry.brand != *brand)
            continue;
        if (!containsQuery(entry.brand + QLatin1Char(' ') + entry.title + QLatin1Char(' ') + entry.subtitle, q))
            continue;
        out.append(entry);
    }
    std::stable_sort(out.begin(), out.end(), [](const SearchEntry &a, const SearchEntry &b) {
        if (a.brand != b.brand)
            return a.brand < b.brand;
        return a.title < b.title;
    });
    return out;
}

CatalogComponent componentFromCustom(const CustomComponent &custom)
{
    CatalogComponent component;
    component.brand = custom.brand;
    component.model = custom.model;
    component.category = custom.category;
    component.grains = custom.grains;
    // Marked verified so that componentEntries does not flag the archer's own component as
    // unconfirmed.
    component.verified = true;
    // The prefix keeps the row's origin visible in the id: row 7 becomes "custom_7", and a
    // component without an id "custom_0".
    component.explicitId = QStringLiteral("custom_") + QString::number(custom.id.value_or(0));
    return component;
}

// Catalog components come first, then the archer's own. Equal ones are not merged, so a custom
// copy of a catalog component appears beside it.
QList<CatalogComponent> componentChoices(const CatalogData &catalog, const QList<CustomComponent> &custom,
                                         const QStringList &categories)
{
    QList<CatalogComponent> out;
    for (const CatalogComponent &component : catalog.componentCatalog())
        if (categories.contains(component.category))
            out.append(component);
    for (const CustomComponent &own : custom)
        if (categories.contains(own.category))
            out.append(componentFromCustom(own));
    return out;
}

QString componentTitle(const CatalogComponent &component)
{
    return component.model + QStringLiteral(" · ") + grainsText(component.grains) + QStringLiteral(" gr");
}

QString componentSubtitle(const CatalogComponent &component)
{
    QString text = component.category;
    if (component.fits && !component.fits->isEmpty())
        text += QStringLiteral(" · ") + *component.fits;
    return text;
}

QList<SearchEntry> componentEntries(const QList<CatalogComponent> &components)
{
    QList<SearchEntry> out;
    for (int i = 0; i < components.size(); ++i) {
        const CatalogComponent &c = components.at(i);
        // The last value is the position in `components`, so a picked row must be resolved against
        // this same list.
        out.append({c.brand, componentTitle(c), componentSubtitle(c), !c.verified, c.url, std::nullopt, i});
    }
    return out;
}

// Merges entries under a key of lower-cased brand and exact model: spellings of a brand that
// differ only in case fall together, while models differing in case stay apart. Sights have a
// catalog of their own, which is read first and takes precedence over the general gear list.
QList<CatalogGear> gearChoices(const CatalogData &catalog, const QString &category)
{
    QMap<QString, CatalogGear> byKey;
    QStringList order;
    const auto put = [&](const CatalogGear &gear, bool replace) {
        const QString key = gear.brand.toLower() + QLatin1Char('|') + gear.model;
        if (byKey.contains(key) && !replace)
            return;
        // Must be checked before the insert, or the key would already be present and never reach
        // `order`. A replaced item keeps its first place there.
        if (!byKey.contains(key))
            order << key;
        byKey.insert(key, gear);
    };
    if (category == QLatin1String("sight")) {
        for (const CatalogSight &sight : catalog.sightCatalog()) {
            CatalogGear gear;
            gear.category = QStringLiteral("sight");
            gear.brand = sight.brand;
            gear.model = sight.model;
            gear.url = sight.url;
            gear.verified = sight.verified;
            // The photo is taken from the matching gear entry; if that has none, the image stays
            // empty and gearEntries makes its own lookup.
            const std::optional<CatalogGear> listed = catalog.catalogGearFor(sight.brand, sight.model);
            gear.image = listed && !listed->image.isEmpty() ? listed->image : QString();
            put(gear, true);
        }
    }
    // Without replacing, the general list only adds models that the sight catalog did not supply.
    for (const CatalogGear &gear : catalog.gearIn(category))
        put(gear, false);
    QList<CatalogGear> out;
    for (const QString &key : order)
        out.append(byKey.value(key));
    // Brand case is ignored here, unlike in filterSearchEntries, which sorts the rows again by
    // exact text.
    std::stable_sort(out.begin(), out.end(), [](const CatalogGear &a, const CatalogGear &b) {
        return (a.brand.toLower() + QLatin1Char(' ') + a.model) < (b.brand.toLower() + QLatin1Char(' ') + b.model);
    });
    return out;
}

QString gearSubtitle(const CatalogGear &gear)
{
    return gear.priceUsd ? QStringLiteral("$") + fmt(*gear.priceUsd, 0) : QString();
}

QList<SearchEntry> gearEntries(const QList<CatalogGear> &gear, const CatalogData &catalog)
{
    QList<SearchEntry> out;
    for (int i = 0; i < gear.size(); ++i) {
        const CatalogGear &g = gear.at(i);
        // The item's own image wins; the catalog is asked only when it is empty, and may have no
        // photo either.
        const std::optional<QString> photo =
            !g.image.isEmpty() ? std::optional<QString>(g.image) : catalog.gearImageFor(g.brand, g.model);
        out.append({g.brand, g.model, gearSubtitle(g), !g.verified, g.url, photo, i});
    }
    return out;
}

// Nothing returned means the text is acceptable; a model made only of spaces counts as missing.
std::optional<QString> customModelProblem(const QString &model)
{
    if (model.trimmed().isEmpty())
        return QStringLiteral("Required");
    return std::nullopt;
}

// Text that yields no number and a number of 0 or less get the same message, so one sentence
// covers both cases.
std::optional<QString> customGrainsProblem(const QString &grains)
{
    const std::optional<double> value = parseDecimal(grains);
    if (!value || *value <= 0)
        return QStringLiteral("Enter the weight in grains (more than 0)");
    return std::nullopt;
}

} // namespace profiles
