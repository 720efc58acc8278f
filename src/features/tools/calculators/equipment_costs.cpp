/*
 * Turns bows and gear into one flat list of costed purchases and reduces it to the totals, choices
 * and category sums of a cost screen. The collected list goes to summarize, which sorts its own
 * copy and walks it once, asking the filter about each purchase. Choices are gathered before the
 * filter is applied, so picking one category or year does not make the others vanish.
 */
#include "features/tools/calculators/equipment_costs.h"

#include "features/tools/calculators/calc_text.h"

#include <algorithm>
#include <cmath>

bool PurchaseFilter::passes(const Purchase &purchase) const
{
    if (!categories.isEmpty() && !categories.contains(purchase.category))
        return false;
    // With a year set, an undated purchase fails. The year is read in local time, so 02:00 UTC on
    // 1 January belongs to the previous year at UTC-5.
    if (year && (!purchase.date || purchase.date->toLocalTime().date().year() != *year))
        return false;
    return true;
}

namespace equipment_costs {

QList<Purchase> collect(const QList<BowProfile> &bows, const QList<GearItem> &gear, std::optional<qint64> archerId)
{
    QList<Purchase> list;
    for (const BowProfile &bow : bows)
        if (bow.costUsd > 0)
            list.append({QStringLiteral("Bow"), bow.costUsd, bow.purchasedAt, bow.displayName(), bow.retailer});
    if (!archerId)
        return list;
    for (const GearItem &item : gear) {
        // The negated comparison also drops a cost that is not a number.
        if (item.archerId != *archerId || !(item.costUsd > 0))
            continue;
        // Trimming removes the space left in front of the model when the brand is empty.
        const QString name = item.model.isEmpty() ? item.category
                                                  : (item.brand + QLatin1Char(' ') + item.model).trimmed();
        list.append({item.category, item.costUsd, item.purchasedAt, name, item.retailer});
    }
    return list;
}

void sortNewestFirst(QList<Purchase> &purchases)
{
    const QDateTime undated(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    // Stability keeps purchases of equal date, and undated ones among themselves, in the order
    // they were collected.
    std::stable_sort(purchases.begin(), purchases.end(), [&undated](const Purchase &a, const Purchase &b) {
        return a.date.value_or(undated) > b.date.value_or(undated);
    });
}

CostSummary summarize(QList<Purchase> purchases, const PurchaseFilter &filter, int currentYear)
{
    sortNewestFirst(purchases);
    CostSummary s;
    // Set before filtering, so a list emptied by the filter can be told from having no purchases.
    s.anyPurchase = !purchases.isEmpty();
    for (const Purchase &p : purchases) {
        if (!s.categoryChoices.contains(p.category))
            s.categoryChoices.append(p.category);
        if (p.date) {
            const int year = p.date->toLocalTime().date().year();
            if (!s.yearChoices.contains(year))
                s.yearChoices.append(year);
        }
        if (!filter.passes(p))
            continue;
        s.shown.append(p);
        s.total += p.cost;
        if (p.date && p.date->toLocalTime().date().year() == currentYear)
            s.yearTotal += p.cost;
        if (!p.date)
            s.anyUndatedShown = true;
        // The linear search keeps categories in order of first appearance, which the stable sort
        // below preserves for equal sums.
        auto it = std::find_if(s.byCategory.begin(), s.byCategory.end(),
                               [&p](const auto &entry) { return entry.first == p.category; });
        if (it == s.byCategory.end())
            s.byCategory.append({p.category, p.cost});
        else
            it->second += p.cost;
    }
    std::sort(s.categoryChoices.begin(), s.categoryChoices.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    std::sort(s.yearChoices.begin(), s.yearChoices.end(), std::greater<int>());
    std::stable_sort(s.byCategory.begin(), s.byCategory.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return s;
}

QString money(double amount)
{
    // Infinity equals its own rounding, hence the finite check. An amount of 1234.999 is not whole
    // and prints with two decimals as $1,235.00.
    const bool isWhole = std::isfinite(amount) && amount == std::round(amount);
    return QStringLiteral("$") + calc::usEnglish().toString(amount, 'f', isWhole ? 0 : 2);
}

} // namespace equipment_costs
