/*
 * Holds the equipment lists in use, lays cached files over the built-in ones and answers lookups
 * from them. Lookups scan the public lists afresh on each call, so a replaced list takes effect at
 * once and nothing has to be rebuilt. For loadCached to do anything, cacheDir must be set first;
 * onChange must also be set by then to hear of the result. The two parsers at the end turn the
 * tuning and event source files into plain values and touch no member.
 */
#include "data/catalog/catalog_data.h"

#include "data/catalog/builtin_catalog.h"
#include "data/catalog/catalog_files.h"
#include "data/catalog/catalog_rules.h"
#include "data/catalog/finish_catalog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// Adding a name here does not load its file, because loadCached names each list itself. The
// images, tuning and sources files are not lists of entries and are left out.
const QStringList CatalogData::listNames = {
    "bows", "arrows", "components", "targets", "range_targets", "sights", "finishes", "gear",
};

// Parses the built-in files anew for each object. The tuning map and the discovered sources have
// no built-in value and start empty.
CatalogData::CatalogData()
    : bows(BuiltinCatalog::bows())
    , arrows(BuiltinCatalog::builtinArrowCatalog())
    , components(BuiltinCatalog::allBuiltinComponents())
    , targets(BuiltinCatalog::targets())
    , rangeTargets(BuiltinCatalog::rangeTargets())
    , sights(BuiltinCatalog::sights())
    , finishes(BuiltinCatalog::finishes())
    , gear(BuiltinCatalog::gear())
    , images(BuiltinCatalog::images())
{
}

CatalogData &CatalogData::instance()
{
    // Built on the first call, which therefore bears the cost of parsing all the built-in lists;
    // the language makes this initialisation thread-safe.
    static CatalogData data;
    return data;
}

QString CatalogData::status() const
{
    // The order of the tests is the priority: a running check hides an earlier error, and an error
    // hides the date of the last good refresh.
    if (refreshing)
        return QStringLiteral("Checking for updates…");
    if (error)
        return QStringLiteral("Last check failed -- using the previous catalog data.");
    if (!lastRefresh)
        return QStringLiteral("Using the built-in catalogs");
    if (!remoteUpdatedAt)
        return QStringLiteral("Catalog data from the published copy");
    // The date is that of the local time zone, so a stamp of 23:30 UTC shows as the next day at
    // UTC+2.
    return QStringLiteral("Catalog data from ") + remoteUpdatedAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// The text of a cache file, or nothing when it does not exist.
std::optional<QByteArray> cachedText(const QString &dir, const QString &name)
{
    QFile file(QDir(dir).filePath(name));
    // A missing file is normal and keeps the present data, whereas one that exists but cannot be
    // opened is an error.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw CatalogIoError(QStringLiteral("%1: %2").arg(name, file.errorString()));
    return file.readAll();
}

template<class Entry>
void loadList(const QString &dir, const QString &listName, QList<Entry> &field)
{
    const QString fileName = listName + QStringLiteral(".json");
    // The assignment happens only after the whole file has parsed, so a bad file leaves this list
    // as it was.
    if (const auto text = cachedText(dir, fileName))
        field = readCatalogList<Entry>(*text, fileName);
}

} // namespace

void CatalogData::loadCached()
{
    if (!cacheDir)
        return;
    const QString &dir = *cacheDir;
    loadList(dir, QStringLiteral("bows"), bows);
    loadList(dir, QStringLiteral("arrows"), arrows);
    loadList(dir, QStringLiteral("components"), components);
    loadList(dir, QStringLiteral("targets"), targets);
    loadList(dir, QStringLiteral("range_targets"), rangeTargets);
    loadList(dir, QStringLiteral("sights"), sights);
    loadList(dir, QStringLiteral("finishes"), finishes);
    loadList(dir, QStringLiteral("gear"), gear);
    if (const auto text = cachedText(dir, QStringLiteral("images.json"))) {
        // The base is the built-in map, not the current one: entries from an earlier load
        // disappear unless the file still has them. On a shared key the cached address wins, and
        // built-in keys that the file lacks remain.
        QHash<QString, QString> merged = BuiltinCatalog::images();
        const QHash<QString, QString> cached = readCatalogImages(*text, QStringLiteral("images.json"));
        for (auto it = cached.constBegin(); it != cached.constEnd(); ++it)
            merged.insert(it.key(), it.value());
        images = merged;
    }
    // Unreadable files are caught here as well as malformed ones, since CatalogIoError is a
    // std::runtime_error. Loading then goes on with the event sources.
    try {
        if (const auto text = cachedText(dir, QStringLiteral("tuning.json")))
            bowTuning = parseBowTuning(decodeCatalogObject(*text, QStringLiteral("tuning.json")));
    } catch (const std::exception &) {
        // The tuning map is optional: a bad copy keeps the previous map.
    }
    // Unlike the tuning map, a bad copy of this file throws to the caller, after the lists above
    // have been replaced and before the notification.
    if (const auto text = cachedText(dir, QStringLiteral("sources.json")))
        discoveredSources = parseEventSources(decodeCatalogObject(*text, QStringLiteral("sources.json")));
    // Sent once after everything is in place, even when no cache file existed, so a listener does
    // not see a half-loaded state through it.
    notifyChanged();
}

// ---- getters and lookups

namespace {

// The first entry whose identifier equals id exactly.
template<class Entry>
std::optional<Entry> firstWithId(const QList<Entry> &entries, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    // The comparison is case-sensitive, and identifiers are computed per entry during the scan.
    // With duplicates the earliest entry wins.
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.id() == *id; });
    return it == entries.end() ? std::nullopt : std::optional<Entry>(*it);
}

} // namespace

QList<CatalogTarget> CatalogData::targetCatalog() const
{
    // Range targets follow the ordinary ones, so when both have the same identifier,
    // targetCatalogById returns the ordinary target.
    QList<CatalogTarget> all = targets;
    all.reserve(targets.size() + rangeTargets.size());
    for (const CatalogRangeTarget &range : rangeTargets)
        all.append(range.asCatalogTarget());
    return all;
}

QStringList CatalogData::catalogBrands() const
{
    // Brands keep the order of their first bow in the list, unlike arrowBrands, which sorts.
    // Spellings that differ in case count as two brands.
    QStringList brands;
    for (const CatalogBow &bow : bows) {
        if (!brands.contains(bow.brand))
            brands.append(bow.brand);
    }
    return brands;
}

QStringList CatalogData::arrowBrands() const
{
    QStringList brands;
    for (const CatalogArrow &arrow : arrows) {
        if (!brands.contains(arrow.brand))
            brands.append(arrow.brand);
    }
    std::sort(brands.begin(), brands.end()); // code-unit order: capitals first
    return brands;
}

std::optional<CatalogBow> CatalogData::catalogById(const std::optional<QString> &id) const
{
    return firstWithId(bows, id);
}

std::optional<CatalogTarget> CatalogData::targetCatalogById(const std::optional<QString> &id) const
{
    // Testing the identifier first avoids building the combined list for nothing. The result is a
    // copy, so it outlives that temporary list.
    return id ? firstWithId(targetCatalog(), id) : std::nullopt;
}

std::optional<CatalogArrow> CatalogData::arrowCatalogById(const std::optional<QString> &id) const
{
    return firstWithId(arrows, id);
}

QList<CatalogGear> CatalogData::gearIn(const QString &categoryKey) const
{
    QList<CatalogGear> items;
    for (const CatalogGear &item : gear) {
        if (item.category == categoryKey)
            items.append(item);
    }
    return items;
}

std::optional<CatalogGear> CatalogData::catalogGearFor(const QString &brand, const QString &model) const
{
    if (brand.isEmpty() && model.isEmpty())
        return std::nullopt;
    const QString b = brand.toLower();
    const QString m = model.toLower();
    for (const CatalogGear &item : gear) {
        if (item.brand.toLower() != b)
            continue;
        const QString g = item.model.toLower();
        // Names match when either contains the other: a catalog "Hunter" is found by "hunter pro"
        // and by "hunt". An empty model is contained in every name and so finds the brand's first
        // item. An earlier partial match is returned before a later exact one, so the order of the
        // list decides.
        if (g == m || (!m.isEmpty() && m.contains(g)) || g.contains(m))
            return item;
    }
    return std::nullopt;
}

std::optional<BowFinish> CatalogData::finishByName(const std::optional<QString> &brand,
                                                   const std::optional<QString> &name) const
{
    return FinishCatalog::finishByName(finishes, brand, name);
}

QList<BowFinish> CatalogData::finishesFor(const std::optional<QString> &brand, const std::optional<QString> &model) const
{
    return FinishCatalog::finishesFor(finishes, brand, model);
}

std::optional<bool> CatalogData::dialForSight(const QString &brand, const QString &model) const
{
    const QString b = brand.toLower();
    const QString m = model.toLower();
    for (const CatalogSight &sight : sights) {
        // Rows that do not state a dial are passed over, so a later row of the same name or the
        // rule below can still answer.
        if (sight.dial && sight.brand.toLower() == b && sight.model.toLower() == m)
            return *sight.dial;
    }
    if (isKnownWheelSight(b, m))
        return true;
    // No value means unknown, which callers must keep apart from a stated false.
    return std::nullopt;
}

QStringList CatalogData::targetAnimals() const
{
    QStringList animals = builtinTargetAnimals();
    // The combined catalog is used, so any range target contributes the animal "range target" to
    // the list.
    for (const CatalogTarget &target : targetCatalog())
        animals.append(target.animal);
    animals.removeDuplicates();
    std::sort(animals.begin(), animals.end());
    return animals;
}

std::optional<QString> CatalogData::catalogImageFor(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto it = images.constFind(*id);
    if (it == images.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> CatalogData::gearImageFor(const QString &brand, const QString &model) const
{
    const auto item = catalogGearFor(brand, model);
    // Only the first matching item is considered; if it has no picture, later matches are not
    // tried.
    if (!item || item->image.isEmpty())
        return std::nullopt;
    return item->image;
}

// ---- auxiliary files

QHash<QString, QString> CatalogData::parseBowTuning(const QJsonObject &object)
{
    QHash<QString, QString> map;
    const auto bowsValue = object.constFind(QStringLiteral("bows"));
    // An absent or null "bows" gives an empty map, not an error, and loadCached then replaces the
    // previous map with it.
    if (bowsValue == object.constEnd() || bowsValue->isNull())
        return map;
    if (!bowsValue->isObject())
        throw CatalogFormatError(QStringLiteral("tuning.json: \"bows\" must be an object"));
    const QJsonObject bowsObject = bowsValue->toObject();
    for (auto it = bowsObject.constBegin(); it != bowsObject.constEnd(); ++it) {
        if (!it.value().isObject())
            throw CatalogFormatError(QStringLiteral("tuning.json: \"%1\" must be an object").arg(it.key()));
        const QJsonValue system = it.value().toObject().value(QStringLiteral("system"));
        // For {"bows": {"a": {"system": "x"}}} the map gets "a" -> "x". An entry whose system is
        // absent or not text is skipped without failing the file.
        if (system.isString())
            map.insert(it.key(), system.toString());
    }
    return map;
}

namespace {

// Only plain host names are taken from the published list: letters, digits, "-" and ".".
bool isPlainHostName(const QString &host)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.-]+$"));
    // The pattern admits neither ":" nor "/", so a host given with a port, a scheme or a path does
    // not match; ".club" and "-club" fail the two prefix tests.
    return plain.match(host).hasMatch() && !host.startsWith(QLatin1Char('.')) && !host.startsWith(QLatin1Char('-'));
}

} // namespace

QList<DiscoveredEventSource> CatalogData::parseEventSources(const QJsonObject &object)
{
    QList<DiscoveredEventSource> sources;
    const auto events = object.constFind(QStringLiteral("events"));
    if (events == object.constEnd() || events->isNull())
        return sources;
    if (!events->isArray())
        throw CatalogFormatError(QStringLiteral("sources.json: \"events\" must be a list"));
    for (const QJsonValue &value : events->toArray()) {
        const QJsonObject entry = catalogItemObject(value, QStringLiteral("sources.json"));
        const CatalogJson j(entry);
        const QString host = j.string(QStringLiteral("host"));
        // The host is passed as the default for the name, so a source without one can still be
        // shown.
        const QString name = j.string(QStringLiteral("name"), host);
        const QString state = j.string(QStringLiteral("state"));
        // An unusable host costs only its own entry; the remaining sources are still read.
        if (host.isEmpty() || !isPlainHostName(host))
            continue;
        sources.append({host, name, state});
    }
    return sources;
}
