/*
 * Turns rows of the bow table into BowProfile values and back, and makes edited copies. Colours
 * are stored in three forms: the string colours as comma-separated numbers in one text, the
 * serving colour as a single number in text, and the rest as integer columns. The helpers at the
 * top handle the text forms, and fromRow and toRow must agree on which column uses which. copyWith
 * changes no stored row; its result has to go through toRow to be saved.
 */
#include "data/models/bow_profile.h"

#include "data/models/model_support.h"

namespace {

// Empty pieces are skipped and spaces around a number are trimmed, so "255, 128," gives 255 and
// 128. An empty text gives an empty list.
QList<qint64> readColorList(const RowReader &r, const QString &column)
{
    QList<qint64> colors;
    const QStringList pieces = r.textOr(column).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        bool ok = false;
        const qint64 color = piece.trimmed().toLongLong(&ok);
        // One bad piece, as in "255,red", fails the whole read instead of dropping a colour. A
        // piece of spaces alone fails too, since it is trimmed only after the empty pieces were
        // skipped.
        if (!ok)
            throw RowReadError(QStringLiteral("column %1: not a list of colours").arg(column).toStdString());
        colors.append(color);
    }
    return colors;
}

// More lenient than readColorList: text that is empty or not a whole number means no colour and
// does not throw. toRow relies on this when it writes QString() for an absent serving colour.
std::optional<qint64> readColorText(const RowReader &r, const QString &column)
{
    bool ok = false;
    const qint64 color = r.textOr(column).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(color) : std::nullopt;
}

// Writes plain decimal numbers that readColorList can parse again; an empty list gives an empty
// text.
QString colorListText(const QList<qint64> &colors)
{
    QStringList pieces;
    for (qint64 color : colors)
        pieces << QString::number(color);
    return pieces.join(QLatin1Char(','));
}



} // namespace

BowProfile BowProfile::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    BowProfile b;
    b.id = r.integer(QStringLiteral("id"));
    b.name = r.text(QStringLiteral("name"));
    b.make = r.text(QStringLiteral("make"));
    b.model = r.text(QStringLiteral("model"));
    b.drawWeightLbs = r.real(QStringLiteral("draw_weight_lbs"));
    b.drawLengthIn = r.real(QStringLiteral("draw_length_in"));
    b.sightRadiusIn = r.real(QStringLiteral("sight_radius_in"));
    b.peepHeightIn = r.real(QStringLiteral("peep_height_in"));
    b.arrowSpeedFps = r.real(QStringLiteral("arrow_speed_fps"));
    b.clickValueIn = r.optReal(QStringLiteral("click_value_in"));
    // A missing axle-to-axle length or brace height becomes 0, and toRow writes that 0 back. After
    // a load, "not stored" and "stored as 0" can no longer be told apart for these two.
    b.axleToAxleIn = r.optReal(QStringLiteral("axle_to_axle_in")).value_or(0);
    b.braceHeightIn = r.optReal(QStringLiteral("brace_height_in")).value_or(0);
    b.catalogId = r.optText(QStringLiteral("catalog_id"));
    b.finish = r.optText(QStringLiteral("finish"));
    b.limbFinish = r.optText(QStringLiteral("limb_finish"));
    b.stringColors = readColorList(r, QStringLiteral("string_colors"));
    b.servingColor = readColorText(r, QStringLiteral("serving_color"));
    b.cableColor = r.optInteger(QStringLiteral("cable_color"));
    b.limbColor = r.optInteger(QStringLiteral("limb_color"));
    b.servingColorTop = r.optInteger(QStringLiteral("serving_color_top"));
    b.servingColorBottom = r.optInteger(QStringLiteral("serving_color_bottom"));
    b.photo = r.optText(QStringLiteral("photo"));
    b.archerId = r.optInteger(QStringLiteral("archer_id"));
    readPurchaseColumns(b, r);
    readSyncColumns(b, r);
    return b;
}

// Leaves out id as well as archer_id, so the caller must know which record an update is for.
// serving_color is written as text, unlike the other single colours, to suit readColorText.
SqlRow BowProfile::toRow(const Clock &clock) const
{
    SqlRow row{
        {QStringLiteral("name"), name},
        {QStringLiteral("make"), make},
        {QStringLiteral("model"), model},
        {QStringLiteral("finish"), sqlValue(finish)},
        {QStringLiteral("limb_finish"), sqlValue(limbFinish)},
        {QStringLiteral("string_colors"), colorListText(stringColors)},
        {QStringLiteral("serving_color"), servingColor ? QString::number(*servingColor) : QString()},
        {QStringLiteral("cable_color"), sqlValue(cableColor)},
        {QStringLiteral("limb_color"), sqlValue(limbColor)},
        {QStringLiteral("serving_color_top"), sqlValue(servingColorTop)},
        {QStringLiteral("serving_color_bottom"), sqlValue(servingColorBottom)},
        {QStringLiteral("draw_weight_lbs"), drawWeightLbs},
        {QStringLiteral("draw_length_in"), drawLengthIn},
        {QStringLiteral("sight_radius_in"), sightRadiusIn},
        {QStringLiteral("peep_height_in"), peepHeightIn},
        {QStringLiteral("arrow_speed_fps"), arrowSpeedFps},
        {QStringLiteral("click_value_in"), sqlValue(clickValueIn)},
        {QStringLiteral("axle_to_axle_in"), axleToAxleIn},
        {QStringLiteral("brace_height_in"), braceHeightIn},
        {QStringLiteral("catalog_id"), sqlValue(catalogId)},
        {QStringLiteral("photo"), sqlValue(photo)},
    };
    writePurchaseColumns(*this, row);
    writeSyncColumns(*this, row, clock);
    return row;
}

// Name, make, model, draw weight, click value, limb colour and catalogue id have no member in
// BowProfileChanges, so the copy takes them over unchanged, as it does uuid and the purchase data.
BowProfile BowProfile::copyWith(const BowProfileChanges &c, const Clock &clock) const
{
    BowProfile copy = *this;
    // These seven fields can be emptied as well as replaced, so each passes its clear flag along
    // with the value. The fields below have no such flag.
    pick(copy.finish, c.finish, c.clearFinish);
    pick(copy.limbFinish, c.limbFinish, c.clearLimbFinish);
    pick(copy.servingColor, c.servingColor, c.clearServing);
    pick(copy.cableColor, c.cableColor, c.clearCable);
    pick(copy.servingColorTop, c.servingColorTop, c.clearServingTop);
    pick(copy.servingColorBottom, c.servingColorBottom, c.clearServingBottom);
    pick(copy.photo, c.photo, c.clearPhoto);
    pick(copy.id, c.id);
    pick(copy.drawLengthIn, c.drawLengthIn);
    pick(copy.sightRadiusIn, c.sightRadiusIn);
    pick(copy.peepHeightIn, c.peepHeightIn);
    pick(copy.arrowSpeedFps, c.arrowSpeedFps);
    pick(copy.axleToAxleIn, c.axleToAxleIn);
    pick(copy.braceHeightIn, c.braceHeightIn);
    pick(copy.stringColors, c.stringColors);
    // Any copy counts as edited now, even with no changes given, and a bow marked deleted comes
    // back as live.
    copy.updatedAt = clock.now();
    copy.deletedAt.reset();
    return copy;
}

QString BowProfile::displayName() const
{
    // The separator is added only when there is a make or model, so a bow without either shows its
    // bare name.
    const QString maker = joinNonEmpty(make, model);
    return maker.isEmpty() ? name : name + QStringLiteral(" · ") + maker;
}
