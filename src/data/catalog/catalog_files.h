#pragma once

#include "data/catalog/catalog_json.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

// Reads whole catalog files: one JSON array of items per list, read item by item with
// the entry type's reader. The built-in files, the downloaded files and their cached
// copies all go through these.
template<class Entry>
QList<Entry> readCatalogList(const QByteArray &text, const QString &fileName)
{
    QList<Entry> entries;
    const QJsonArray items = decodeCatalogArray(text, fileName);
    entries.reserve(items.size());
    for (const QJsonValue &item : items) {
        try {
            entries.append(Entry::fromJson(catalogItemObject(item, fileName)));
        } catch (const CatalogFormatError &e) {
            throw CatalogFormatError(fileName + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    return entries;
}

// Checks that the text of the list file `listName` (one of CatalogData::listNames)
// reads into entries; throws CatalogFormatError otherwise.
void checkCatalogList(const QString &listName, const QByteArray &text);

// The picture map of "images.json": every key and value must be text.
QHash<QString, QString> readCatalogImages(const QByteArray &text, const QString &fileName);
