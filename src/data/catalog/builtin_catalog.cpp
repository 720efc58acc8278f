/*
 * Parses the JSON lists compiled into the program and merges the arrow and component pairs into
 * one list each. Reads go through resourceText, which registers the resources before the first
 * open; a missing or malformed file ends the program, so callers have no error to handle. Apart
 * from genericFinishes, the readers parse again on each call. The two merges work only on their
 * arguments.
 */
#include "data/catalog/builtin_catalog.h"

#include "build_config.h"
#include "data/catalog/catalog_files.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QUrl>

#include <algorithm>

// Resources of a static library are registered explicitly; outside any namespace.
static void initCatalogResources()
{
    // The linker may drop a static library's resource object when nothing refers to it, and the
    // ":/catalog" paths would then not open.
    Q_INIT_RESOURCE(catalog);
}

namespace {

QByteArray resourceText(const QString &name)
{
    // The comma expression gives the void call a value that a static can hold, so registration
    // runs once, on the first read.
    static const bool registered = (initCatalogResources(), true);
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/catalog/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("built-in catalog file %s is missing", qPrintable(name));
    return file.readAll();
}

// Built-in content is part of the program: a bad file is a build fault, not a user error.
template<class Entry>
QList<Entry> builtinList(const QString &name)
{
    try {
        return readCatalogList<Entry>(resourceText(name), name);
    } catch (const CatalogFormatError &e) {
        qFatal("built-in catalog file %s: %s", qPrintable(name), e.what());
    }
}

QString componentKey(const CatalogComponent &component)
{
    // 100 becomes "100" and then "100.0", while 62.5 stays as it is; brand "Acme", model "Tip" and
    // 100 grains give "acme|tip|100.0".
    QString grains = QString::number(component.grains, 'g', QLocale::FloatingPointShortest);
    if (!grains.contains(QLatin1Char('.')) && !grains.contains(QLatin1Char('e')))
        grains += QStringLiteral(".0");
    return (component.brand + QLatin1Char('|') + component.model + QLatin1Char('|') + grains).toLower();
}

} // namespace

QList<CatalogBow> BuiltinCatalog::bows() { return builtinList<CatalogBow>(QStringLiteral("bows.json")); }
QList<CatalogArrow> BuiltinCatalog::baseArrows() { return builtinList<CatalogArrow>(QStringLiteral("arrows_base.json")); }
QList<CatalogArrow> BuiltinCatalog::verifiedArrows()
{
    return builtinList<CatalogArrow>(QStringLiteral("arrows_verified.json"));
}
QList<CatalogComponent> BuiltinCatalog::mainComponents()
{
    return builtinList<CatalogComponent>(QStringLiteral("components_main.json"));
}
QList<CatalogComponent> BuiltinCatalog::supplementComponents()
{
    return builtinList<CatalogComponent>(QStringLiteral("components_supplement.json"));
}
QList<CatalogTarget> BuiltinCatalog::targets() { return builtinList<CatalogTarget>(QStringLiteral("targets.json")); }
QList<CatalogRangeTarget> BuiltinCatalog::rangeTargets()
{
    return builtinList<CatalogRangeTarget>(QStringLiteral("range_targets.json"));
}
QList<CatalogSight> BuiltinCatalog::sights() { return builtinList<CatalogSight>(QStringLiteral("sights.json")); }
QList<BrandFinishes> BuiltinCatalog::finishes() { return builtinList<BrandFinishes>(QStringLiteral("finishes.json")); }

QList<BowFinish> BuiltinCatalog::genericFinishes()
{
    // Parsed on the first call and kept; callers get an implicitly shared copy, so changing theirs
    // leaves this one alone.
    static const QList<BowFinish> generic = builtinList<BowFinish>(QStringLiteral("finishes_generic.json"));
    return generic;
}

QList<CatalogGear> BuiltinCatalog::gear()
{
    QList<CatalogGear> items = builtinList<CatalogGear>(QStringLiteral("gear.json"));
    for (CatalogGear &item : items) {
        // An empty address counts as relative, so resolving it would give the bare catalog
        // location and the item would seem to have a picture.
        if (!item.image.isEmpty())
            item.image = resolvePicture(item.image);
    }
    return items;
}

QHash<QString, QString> BuiltinCatalog::images()
{
    QHash<QString, QString> images;
    try {
        images = readCatalogImages(resourceText(QStringLiteral("images.json")), QStringLiteral("images.json"));
    } catch (const CatalogFormatError &e) {
        qFatal("built-in catalog file images.json: %s", e.what());
    }
    for (QString &address : images)
        address = resolvePicture(address);
    return images;
}

QString BuiltinCatalog::resolvePicture(const QString &address)
{
    if (!QUrl(address).isRelative())
        return address;
    QString base = QString::fromUtf8(BuildConfig::catalogUrl);
    // Trims the configured location so that the join below adds the only slash between the two
    // parts.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + address;
}

QList<CatalogArrow> BuiltinCatalog::mergeArrows(const QList<CatalogArrow> &base, const QList<CatalogArrow> &verified)
{
    QHash<QString, CatalogArrow> byUrl;
    // Rows without an address cannot be matched; of two verified rows with the same address the
    // later one replaces the earlier.
    for (const CatalogArrow &row : verified) {
        if (row.url)
            byUrl.insert(*row.url, row);
    }
    QList<CatalogArrow> result;
    QSet<QString> usedUrls;
    for (const CatalogArrow &row : base) {
        const auto match = row.url ? byUrl.constFind(*row.url) : byUrl.constEnd();
        if (match == byUrl.constEnd()) {
            result.append(row);
            continue;
        }
        // Only the diameter, the weights per spine and the verified mark come from the verified
        // row. Brand and model stay, so the row keeps its identifier.
        CatalogArrow upgraded = row;
        upgraded.diameterIn = match->diameterIn;
        upgraded.gpiBySpine = match->gpiBySpine;
        upgraded.verified = true;
        result.append(upgraded);
        usedUrls.insert(*row.url);
    }
    QSet<QString> ids;
    for (const CatalogArrow &row : result)
        ids.insert(row.id());
    for (const CatalogArrow &row : verified) {
        if (row.url && usedUrls.contains(*row.url))
            continue;
        // A verified row with a different address but a known identifier is dropped in favour of
        // the row already in the list.
        if (ids.contains(row.id()))
            continue;
        ids.insert(row.id());
        result.append(row);
    }
    // Rows with equal sort keys also share an identifier, so ties come only from duplicates in the
    // base list. The stable sort keeps their order, and with it the row that a first-match lookup
    // finds.
    std::stable_sort(result.begin(), result.end(), [](const CatalogArrow &a, const CatalogArrow &b) {
        return (a.brand + QLatin1Char('|') + a.model).toLower() < (b.brand + QLatin1Char('|') + b.model).toLower();
    });
    return result;
}

QList<CatalogComponent> BuiltinCatalog::mergeComponents(const QList<CatalogComponent> &main,
                                                        const QList<CatalogComponent> &supplement)
{
    QSet<QString> keys;
    for (const CatalogComponent &row : main)
        keys.insert(componentKey(row));
    QList<CatalogComponent> result = main;
    // The category is not in the key, so a supplement row differing only in category is dropped.
    // Duplicates inside the main list stay.
    for (const CatalogComponent &row : supplement) {
        if (keys.contains(componentKey(row)))
            continue;
        keys.insert(componentKey(row));
        result.append(row);
    }
    return result;
}
