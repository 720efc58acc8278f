#pragma once

#include "data/models/bow_profile.h"
#include "data/models/gear_item.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// One costed bow or gear item.
struct Purchase
{
    QString category;
    double cost = 0;
    std::optional<QDateTime> date;
    QString name;
    QString retailer;
};

// The filters of the cost screen: none selected lets everything through.
struct PurchaseFilter
{
    QSet<QString> categories;
    std::optional<int> year;

    bool active() const { return !categories.isEmpty() || year.has_value(); }
    bool passes(const Purchase &purchase) const;
};

// What the cost screen shows, worked out afresh from the bows and gear.
struct CostSummary
{
    QList<Purchase> shown;                       // newest first
    QStringList categoryChoices;                 // of all purchases, by character code
    QList<int> yearChoices;                      // newest first
    double total = 0;
    double yearTotal = 0;                        // shown purchases of `currentYear`
    QList<std::pair<QString, double>> byCategory; // largest first
    bool anyPurchase = false;
    bool anyUndatedShown = false;
};

namespace equipment_costs {

// Costed bows in list order, then the costed gear of `archerId` (none without one).
QList<Purchase> collect(const QList<BowProfile> &bows, const QList<GearItem> &gear, std::optional<qint64> archerId);
// Newest first; an undated purchase sorts as made at midnight on 1 January 2000, local time.
void sortNewestFirst(QList<Purchase> &purchases);
CostSummary summarize(QList<Purchase> purchases, const PurchaseFilter &filter, int currentYear);
// "$1,234" for a whole amount, "$1,234.50" otherwise.
QString money(double amount);

} // namespace equipment_costs
