#pragma once

#include "data/catalog/catalog_entries.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <optional>

// The current equipment catalogs. Every list starts at its built-in value and is only
// ever replaced wholesale (by the cache load); lookups are ordered first-match tables,
// so list order is behaviour. `CatalogData::instance()` is the process-wide holder;
// tests build their own.
class CatalogData
{
public:
    // The eight list files of the catalog, in load order.
    static const QStringList listNames;

    CatalogData(); // built-in lists
    static CatalogData &instance();

    QList<CatalogBow> bows;
    QList<CatalogArrow> arrows;
    QList<CatalogComponent> components;
    QList<CatalogTarget> targets;
    QList<CatalogRangeTarget> rangeTargets;
    QList<CatalogSight> sights;
    QList<BrandFinishes> finishes;
    QList<CatalogGear> gear;
    QHash<QString, QString> images;
    QHash<QString, QString> bowTuning;
    std::optional<QDateTime> lastRefresh;
    std::optional<QDateTime> remoteUpdatedAt;
    bool refreshing = false;
    std::optional<QString> error;
    std::optional<QString> cacheDir;
    std::function<void()> onChange;
    QList<DiscoveredEventSource> discoveredSources;

    QString status() const;

    // Reads the cached list files in cacheDir over the current lists (nothing without a
    // cacheDir). Throws CatalogFormatError or CatalogIoError on the first bad file, with
    // the lists assigned before it already replaced and no change notification.
    void loadCached();

    // ---- getters and lookups
    const QList<CatalogBow> &bowCatalog() const { return bows; }
    const QList<CatalogSight> &sightCatalog() const { return sights; }
    const QList<CatalogGear> &gearCatalog() const { return gear; }
    const QList<CatalogArrow> &arrowCatalog() const { return arrows; }
    const QList<CatalogComponent> &componentCatalog() const { return components; }
    const QList<BrandFinishes> &finishCatalog() const { return finishes; }
    QList<CatalogTarget> targetCatalog() const;
    QStringList catalogBrands() const;
    QStringList arrowBrands() const;

    std::optional<CatalogBow> catalogById(const std::optional<QString> &id) const;
    std::optional<CatalogTarget> targetCatalogById(const std::optional<QString> &id) const;
    std::optional<CatalogArrow> arrowCatalogById(const std::optional<QString> &id) const;
    // `custom` is the archer's own components (anything with id, brand, model, category, grains).
    template<class Custom>
    std::optional<CatalogComponent> componentById(const std::optional<QString> &id, const QList<Custom> &custom) const;
    QList<CatalogGear> gearIn(const QString &categoryKey) const;
    std::optional<CatalogGear> catalogGearFor(const QString &brand, const QString &model) const;

    std::optional<BowFinish> finishByName(const std::optional<QString> &brand, const std::optional<QString> &name) const;
    QList<BowFinish> finishesFor(const std::optional<QString> &brand, const std::optional<QString> &model) const;

    std::optional<bool> dialForSight(const QString &brand, const QString &model) const;
    QStringList targetAnimals() const;
    std::optional<QString> catalogImageFor(const std::optional<QString> &id) const;
    std::optional<QString> gearImageFor(const QString &brand, const QString &model) const;

    static QHash<QString, QString> parseBowTuning(const QJsonObject &object);
    static QList<DiscoveredEventSource> parseEventSources(const QJsonObject &object);

    void notifyChanged() const
    {
        if (onChange)
            onChange();
    }
};

template<class Custom>
std::optional<CatalogComponent> CatalogData::componentById(const std::optional<QString> &id,
                                                          const QList<Custom> &custom) const
{
    if (!id)
        return std::nullopt;
    if (!id->startsWith(QLatin1String("custom_"))) {
        for (const CatalogComponent &component : components) {
            if (component.id() == *id)
                return component;
        }
        return std::nullopt;
    }
    for (const Custom &own : custom) {
        const auto rowId = own.id;
        if constexpr (std::is_arithmetic_v<decltype(rowId)>) {
            if (QStringLiteral("custom_") + QString::number(rowId) != *id)
                continue;
        } else {
            if (!rowId || QStringLiteral("custom_") + QString::number(*rowId) != *id)
                continue;
        }
        CatalogComponent component;
        component.brand = own.brand;
        component.model = own.model;
        component.category = own.category;
        component.grains = own.grains;
        component.verified = true;
        return component;
    }
    return std::nullopt;
}

// A cache file that could not be read or written.
class CatalogIoError : public std::runtime_error
{
public:
    explicit CatalogIoError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
