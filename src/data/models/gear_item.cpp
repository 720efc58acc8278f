/*
 * Carries gear items between their database row and the GearItem value. fromRow and toRow mirror
 * each other, so a column added to one belongs in the other too.
 */
#include "data/models/gear_item.h"

#include "data/models/model_support.h"

GearItem GearItem::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    GearItem g;
    g.id = r.integer(QStringLiteral("id"));
    g.archerId = r.integer(QStringLiteral("archer_id"));
    g.bowId = r.optInteger(QStringLiteral("bow_id"));
    g.category = r.text(QStringLiteral("category"));
    g.brand = r.text(QStringLiteral("brand"));
    g.model = r.text(QStringLiteral("model"));
    g.notes = r.text(QStringLiteral("notes"));
    g.weightOz = r.optReal(QStringLiteral("weight_oz")).value_or(0);
    readPurchaseColumns(g, r);
    g.icon = r.optText(QStringLiteral("icon"));
    readSyncColumns(g, r);
    return g;
}

// An updatedAt that is already set is written back as it is; the clock counts only when there is
// none. Code that changes an item must renew or clear updatedAt to get a new stamp.
SqlRow GearItem::toRow(const Clock &clock) const
{
    SqlRow row{
        {QStringLiteral("archer_id"), archerId},
        {QStringLiteral("bow_id"), sqlValue(bowId)},
        {QStringLiteral("category"), category},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("weight_oz"), weightOz},
        {QStringLiteral("icon"), sqlValue(icon)},
    };
    writePurchaseColumns(*this, row);
    writeSyncColumns(*this, row, clock);
    return row;
}

QString GearItem::label() const
{
    return joinNonEmpty(brand, model);
}

// The match is exact, case included, so a renamed category stops counting here.
bool GearItem::isStabilizer(const QString &category)
{
    return category == QLatin1String("Front stabilizer") || category == QLatin1String("Rear stabilizer / side bar");
}
