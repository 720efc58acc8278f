/*
 * Turns rows of the arrow table into ArrowProfile values and back, and tells a weighed finished
 * weight from a calculated one. fromRow and toRow mirror each other, except that toRow leaves out
 * id and archer_id. The weight methods build on one another: estimateWeight does the sum,
 * workedOutWeight feeds it the stored parts and rounds, weightIsWorkedOut compares the result with
 * the stored total, and parts uses that answer. No field records where a total came from, so it is
 * inferred from the numbers at each call.
 */
#include "data/models/arrow_profile.h"

#include "data/models/model_support.h"

#include <QJsonObject>

#include <cmath>

namespace {

// Rejects the row at the first value that is not a JSON string: {"helicalDegrees": "2"} reads,
// while {"helicalDegrees": 2} throws RowReadError.
QMap<QString, QString> readComponents(const RowReader &r)
{
    const QString column = QStringLiteral("components_json");
    const QJsonObject object = r.jsonObject(column);
    QMap<QString, QString> components;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Checked before the conversion, because toString() turns a number or null into an empty
        // string and the bad value would pass unnoticed.
        if (!it.value().isString())
            throw RowReadError(QStringLiteral("column %1: a value is not text").arg(column).toStdString());
        components.insert(it.key(), it.value().toString());
    }
    return components;
}

// Each value goes out as a JSON string, the one type readComponents accepts.
QVariant componentsJson(const QMap<QString, QString> &components)
{
    QJsonObject object;
    for (auto it = components.begin(); it != components.end(); ++it)
        object.insert(it.key(), it.value());
    return sqlJson(object);
}



} // namespace

ArrowProfile ArrowProfile::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    ArrowProfile a;
    a.id = r.integer(QStringLiteral("id"));
    a.name = r.text(QStringLiteral("name"));
    a.totalWeightGrains = r.real(QStringLiteral("total_weight_grains"));
    a.diameterIn = r.real(QStringLiteral("diameter_in"));
    a.lengthIn = r.real(QStringLiteral("length_in"));
    a.brand = r.textOr(QStringLiteral("brand"));
    a.model = r.textOr(QStringLiteral("model"));
    if (const auto spine = r.optInteger(QStringLiteral("spine")))
        a.spine = int(*spine);
    a.gpi = r.optReal(QStringLiteral("gpi"));
    a.pointGrains = r.optReal(QStringLiteral("point_grains"));
    a.catalogId = r.optText(QStringLiteral("catalog_id"));
    a.insertGrains = r.optReal(QStringLiteral("insert_grains"));
    a.collarGrains = r.optReal(QStringLiteral("collar_grains"));
    a.nockGrains = r.optReal(QStringLiteral("nock_grains"));
    a.vaneGrains = r.optReal(QStringLiteral("vane_grains"));
    if (const auto count = r.optInteger(QStringLiteral("vane_count")))
        a.vaneCount = int(*count);
    a.wrapGrains = r.optReal(QStringLiteral("wrap_grains"));
    a.components = readComponents(r);
    a.archerId = r.optInteger(QStringLiteral("archer_id"));
    readPurchaseColumns(a, r);
    readSyncColumns(a, r);
    return a;
}

// The row carries no id, so a caller that updates a record has to address it separately. A column
// added here needs its counterpart in fromRow, or the value is lost on the next load.
SqlRow ArrowProfile::toRow(const Clock &clock) const
{
    SqlRow row{
        {QStringLiteral("name"), name},
        {QStringLiteral("total_weight_grains"), totalWeightGrains},
        {QStringLiteral("diameter_in"), diameterIn},
        {QStringLiteral("length_in"), lengthIn},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("spine"), sqlValue(spine)},
        {QStringLiteral("gpi"), sqlValue(gpi)},
        {QStringLiteral("point_grains"), sqlValue(pointGrains)},
        {QStringLiteral("catalog_id"), sqlValue(catalogId)},
        {QStringLiteral("insert_grains"), sqlValue(insertGrains)},
        {QStringLiteral("collar_grains"), sqlValue(collarGrains)},
        {QStringLiteral("nock_grains"), sqlValue(nockGrains)},
        {QStringLiteral("vane_grains"), sqlValue(vaneGrains)},
        {QStringLiteral("vane_count"), sqlValue(vaneCount)},
        {QStringLiteral("wrap_grains"), sqlValue(wrapGrains)},
        {QStringLiteral("components_json"), componentsJson(components)},
    };
    writePurchaseColumns(*this, row);
    writeSyncColumns(*this, row, clock);
    return row;
}

// Fields without a member in ArrowProfileChanges, such as name, spine and components, are carried
// over as they are. So is uuid, and id too unless the changes name one.
ArrowProfile ArrowProfile::copyWith(const ArrowProfileChanges &c, const Clock &clock) const
{
    ArrowProfile copy = *this;
    pick(copy.id, c.id);
    pick(copy.totalWeightGrains, c.totalWeightGrains);
    pick(copy.lengthIn, c.lengthIn);
    pick(copy.gpi, c.gpi);
    pick(copy.pointGrains, c.pointGrains);
    pick(copy.insertGrains, c.insertGrains);
    pick(copy.collarGrains, c.collarGrains);
    pick(copy.nockGrains, c.nockGrains);
    pick(copy.vaneGrains, c.vaneGrains);
    pick(copy.vaneCount, c.vaneCount);
    pick(copy.wrapGrains, c.wrapGrains);
    // The copy counts as edited now and as live, even when this profile was marked deleted.
    copy.updatedAt = clock.now();
    copy.deletedAt.reset();
    return copy;
}

// The spine is shown only after a brand or model: an arrow with spine 340 and neither of them
// shows just its name.
QString ArrowProfile::displayName() const
{
    const QString maker = joinNonEmpty(brand, model);
    if (maker.isEmpty())
        return name;
    QString text = name + QStringLiteral(" · ") + maker;
    if (spine)
        text += QLatin1Char(' ') + QString::number(*spine);
    return text;
}

// A missing key gives an empty string, which matches none of the three and ends as nothing. The
// comparison is case-sensitive, so "Helical" gives nothing too.
std::optional<QString> ArrowProfile::vaneStyle() const
{
    const QString style = components.value(QStringLiteral("vaneStyle"));
    if (style == QLatin1String("straight") || style == QLatin1String("offset") || style == QLatin1String("helical"))
        return style;
    return std::nullopt;
}

std::optional<int> ArrowProfile::helicalDegrees() const
{
    // An absent style also compares unequal here, so degrees left over from another fletching are
    // ignored.
    if (vaneStyle() != QStringLiteral("helical"))
        return std::nullopt;
    bool ok = false;
    const int degrees = components.value(QStringLiteral("helicalDegrees")).toInt(&ok);
    // "2" gives 2; "4" is out of range, and "2.5" or a missing entry fails the conversion, so
    // these give nothing.
    if (ok && degrees >= 1 && degrees <= 3)
        return degrees;
    return std::nullopt;
}

ArrowWeightParts ArrowProfile::weightParts() const
{
    return {insertGrains, collarGrains, nockGrains, vaneGrains, vaneCount, wrapGrains};
}

ArrowParts ArrowProfile::parts() const
{
    ArrowParts parts{lengthIn, gpi, pointGrains, weightParts(), std::nullopt};
    // A calculated total would only repeat what the parts say, so weighedGrains is set just for a
    // positive total that differs from the calculation. A total of 0 counts as not given.
    if (totalWeightGrains > 0 && !weightIsWorkedOut())
        parts.weighedGrains = totalWeightGrains;
    return parts;
}

// A missing point counts as typicalPointGrains. For example, 8.5 grains per inch over 28 in with a
// 100 grain point and 30.4 grains of components gives 238 + 100 + 30.4 = 368.4, rounded to 368.
std::optional<double> ArrowProfile::workedOutWeight() const
{
    if (gpi.value_or(0) <= 0 || lengthIn <= 0)
        return std::nullopt;
    return std::round(estimateWeight(*gpi, lengthIn, pointGrains.value_or(ArrowParts::typicalPointGrains),
                                     weightParts()));
}

// Exact comparison works because the calculated side is a whole number: a stored 368 can match,
// 368.4 cannot. A typed weight that happens to equal the calculation counts as calculated. If the
// parts change and the total does not, an old calculated total starts to count as weighed, so
// update both together.
bool ArrowProfile::weightIsWorkedOut() const
{
    return totalWeightGrains > 0 && workedOutWeight() == totalWeightGrains;
}

// Neither rounds nor checks its input; workedOutWeight screens out a missing or non-positive shaft
// weight and length before calling.
double ArrowProfile::estimateWeight(double gpi, double lengthIn, double pointGrains, const ArrowWeightParts &parts)
{
    return gpi * lengthIn + pointGrains + parts.grains();
}
