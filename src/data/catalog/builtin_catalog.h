#pragma once

#include "data/catalog/catalog_entries.h"

#include <QHash>
#include <QList>
#include <QString>

// The catalogs compiled into the program (Qt resources under ":/catalog"), read with
// the same readers as the published files. Relative picture addresses in them are
// resolved against the catalog location.
class BuiltinCatalog
{
public:
    static QList<CatalogBow> bows();
    static QList<CatalogArrow> baseArrows();
    static QList<CatalogArrow> verifiedArrows();
    static QList<CatalogComponent> mainComponents();
    static QList<CatalogComponent> supplementComponents();
    static QList<CatalogTarget> targets();
    static QList<CatalogRangeTarget> rangeTargets();
    static QList<CatalogSight> sights();
    static QList<BrandFinishes> finishes();
    static QList<BowFinish> genericFinishes(); // constant; never replaced by a refresh
    static QList<CatalogGear> gear();
    static QHash<QString, QString> images();

    // The arrow list: base rows upgraded by verified rows of the same address, verified
    // rows of new identifiers appended, sorted by lower-cased "brand|model".
    static QList<CatalogArrow> mergeArrows(const QList<CatalogArrow> &base, const QList<CatalogArrow> &verified);
    // The main list followed by the supplement rows whose brand|model|grains key is new.
    static QList<CatalogComponent> mergeComponents(const QList<CatalogComponent> &main,
                                                   const QList<CatalogComponent> &supplement);

    static QList<CatalogArrow> builtinArrowCatalog() { return mergeArrows(baseArrows(), verifiedArrows()); }
    static QList<CatalogComponent> allBuiltinComponents()
    {
        return mergeComponents(mainComponents(), supplementComponents());
    }

    // "images/x.jpg" -> "<catalog location>/images/x.jpg"; absolute addresses stay.
    static QString resolvePicture(const QString &address);
};
