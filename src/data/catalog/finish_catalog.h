#pragma once

#include "data/catalog/catalog_entries.h"

#include <QList>
#include <QString>

#include <optional>

// Finish lookups over a brand finish list (the catalog's `finishes`) and the constant
// generic list and model table. Brand and model text is lower-cased; names compare exactly.
class FinishCatalog
{
public:
    static const QList<BowFinish> &genericFinishes();

    // The finishes of the first brand key contained in the brand, else the generic list.
    static QList<BowFinish> baseList(const QList<BrandFinishes> &brands, const std::optional<QString> &brand);
    static std::optional<BowFinish> finishByName(const QList<BrandFinishes> &brands,
                                                 const std::optional<QString> &brand,
                                                 const std::optional<QString> &name);
    static QList<BowFinish> finishesFor(const QList<BrandFinishes> &brands, const std::optional<QString> &brand,
                                        const std::optional<QString> &model);
};
