/*
 * Checks catalog texts by list name and reads the picture map. checkCatalogList picks the entry
 * type for a name and runs the same readCatalogList that loading uses, so a text passes exactly
 * when its items can be read.
 */
#include "data/catalog/catalog_files.h"

#include "data/catalog/catalog_entries.h"

#include <QJsonObject>

// The entries are built and dropped; only the absence of an exception matters. Names are compared
// exactly, including case, and an unknown one throws. A new list needs its own branch here.
void checkCatalogList(const QString &listName, const QByteArray &text)
{
    const QString fileName = listName + QStringLiteral(".json");
    if (listName == QLatin1String("bows"))
        readCatalogList<CatalogBow>(text, fileName);
    else if (listName == QLatin1String("arrows"))
        readCatalogList<CatalogArrow>(text, fileName);
    else if (listName == QLatin1String("components"))
        readCatalogList<CatalogComponent>(text, fileName);
    else if (listName == QLatin1String("targets"))
        readCatalogList<CatalogTarget>(text, fileName);
    else if (listName == QLatin1String("range_targets"))
        readCatalogList<CatalogRangeTarget>(text, fileName);
    else if (listName == QLatin1String("sights"))
        readCatalogList<CatalogSight>(text, fileName);
    else if (listName == QLatin1String("finishes"))
        readCatalogList<BrandFinishes>(text, fileName);
    else if (listName == QLatin1String("gear"))
        readCatalogList<CatalogGear>(text, fileName);
    else
        throw CatalogFormatError(QStringLiteral("unknown catalog list ") + listName);
}

QHash<QString, QString> readCatalogImages(const QByteArray &text, const QString &fileName)
{
    const QJsonObject object = decodeCatalogObject(text, fileName);
    QHash<QString, QString> images;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A JSON null is not text either, so it throws here instead of being skipped, and no
        // partly filled map reaches the caller.
        if (!it.value().isString())
            throw CatalogFormatError(QStringLiteral("%1: picture of \"%2\" is not text").arg(fileName, it.key()));
        images.insert(it.key(), it.value().toString());
    }
    return images;
}
