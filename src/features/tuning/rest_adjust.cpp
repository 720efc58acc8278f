/*
 * Finds the click size of an arrow rest and turns a move in inches into dial clicks. forRest
 * searches the fixed table from all() by brand and model and returns a copy of the matching row;
 * clicks then divides the move by that row's step.
 */
#include "features/tuning/rest_adjust.h"

#include <cmath>

const QList<RestAdjust> &RestAdjust::all()
{
    // Built on the first call and shared afterwards. Keywords must be written in lower case, since
    // forRest lowers the model but compares the keywords as they stand.
    static const QList<RestAdjust> rows = {
        {QStringLiteral("QAD"),
         {QStringLiteral("mxt"), QStringLiteral("mx"), QStringLiteral("integrate"), QStringLiteral("ultrarest")},
         0.0015,
         QStringLiteral("Integrate MX/MXT: micro-adjust windage and elevation dials, ~0.0015 in per click; lock screws first.")},
        {QStringLiteral("Hamskea"),
         {QStringLiteral("epsilon"), QStringLiteral("trinity"), QStringLiteral("hybrid"), QStringLiteral("raptor")},
         0.002,
         QStringLiteral("Hamskea micro-tune: windage and elevation knobs with witness marks; loosen the lock, count clicks.")},
        {QStringLiteral("Ripcord"),
         {QStringLiteral("ace"), QStringLiteral("cage"), QStringLiteral("lok")},
         0.002,
         QStringLiteral("Ripcord Ace/Cage micro-adjust: windage and elevation clicks.")},
        {QStringLiteral("Vapor Trail"),
         {QStringLiteral("gen 7"), QStringLiteral("gen 8"), QStringLiteral("gen7"), QStringLiteral("gen8"), QStringLiteral("pro-v")},
         0.002,
         QStringLiteral("Vapor Trail Gen 7/8: micro-adjust windage and elevation with laser-etched scales.")},
        {QStringLiteral("AAE"),
         {QStringLiteral("pro drop"), QStringLiteral("prophecy"), QStringLiteral("hunter")},
         0.002,
         QStringLiteral("AAE micro-adjust windage/elevation on the Pro Drop and Prophecy.")},
        {QStringLiteral("Spot Hogg"),
         {QStringLiteral("edge"), QStringLiteral("ripper")},
         0.002,
         QStringLiteral("Spot Hogg Edge: micro windage and elevation.")},
        {QStringLiteral("Trophy Taker"),
         {QStringLiteral("smackdown")},
         0.002,
         QStringLiteral("Smackdown Pro: micro windage/elevation.")},
    };
    return rows;
}

std::optional<RestAdjust> RestAdjust::forRest(const QString &brand, const QString &model)
{
    if (brand.isEmpty())
        return std::nullopt;
    const QString lowerBrand = brand.toLower();
    const QString lowerModel = model.toLower();
    for (const RestAdjust &row : all()) {
        // The brand may hold more than the maker's name: "QAD Inc" still meets QAD. A row whose
        // keywords all miss does not end the search; the later rows are still tried.
        if (!lowerBrand.contains(row.maker.toLower()))
            continue;
        if (row.modelKeywords.isEmpty() || lowerModel.isEmpty())
            return row;
        for (const QString &keyword : row.modelKeywords)
            if (lowerModel.contains(keyword))
                return row;
    }
    return std::nullopt;
}

QString RestAdjust::clicks(double moveIn) const
{
    // Rounds to the nearest whole click: 0.032 in at 0.0015 in each is 21.33, so 21 clicks. The
    // step must not be zero, which is what a default-made RestAdjust holds.
    const long n = std::lround(moveIn / inchesPerClick);
    return QString::number(n) + QStringLiteral(" click") + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (")
           + QString::number(inchesPerClick, 'f', 4) + QStringLiteral(" in each)");
}
