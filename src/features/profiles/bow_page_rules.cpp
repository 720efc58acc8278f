/*
 * Works out the values and texts of the bow page from a bow row, its catalog entry and its
 * accessories. effectiveBow decides field by field between the archer's own value and the maker's;
 * bowPageSpec builds the drawn model from that result, while bowSpecRows takes only the speed from
 * it and labels the maker's sizes itself. accessoryOunces yields the optional weights that
 * rigWeightText adds up. The functions change none of their inputs, and the only state kept here
 * is the constant colour palette.
 */
#include "features/profiles/bow_page_rules.h"

#include "data/catalog/catalog_data.h"
#include "features/profiles/profile_rules.h"
#include "support/number_rules.h"

#include <QStringList>

namespace profiles {

// The bow's own value wins, then the catalog's, then a default where there is one. Empty text and
// numbers of 0 or less count as not set: an axleToAxleIn of 0 with a catalog ataIn of 33 gives 33,
// and without a catalog entry 31.
EffectiveBow effectiveBow(const BowProfile &bow, const std::optional<CatalogBow> &catalog)
{
    EffectiveBow out;
    out.make = !bow.make.isEmpty() ? std::optional<QString>(bow.make) : catalog ? std::optional<QString>(catalog->brand) : std::nullopt;
    out.model = !bow.model.isEmpty() ? std::optional<QString>(bow.model) : catalog ? std::optional<QString>(catalog->model) : std::nullopt;
    out.ataIn = bow.axleToAxleIn > 0 ? bow.axleToAxleIn : catalog && catalog->ataIn ? *catalog->ataIn : 31;
    out.braceIn = bow.braceHeightIn > 0 ? bow.braceHeightIn : catalog && catalog->braceIn ? *catalog->braceIn : 6.5;
    // Speed has no default, so it can stay empty where the two sizes above cannot.
    out.speedFps = bow.arrowSpeedFps > 0 ? std::optional<double>(bow.arrowSpeedFps) : catalog ? catalog->speedFps : std::nullopt;
    // The order is reversed here: the catalog's label comes first, even for a bow with its own
    // make and model.
    out.caption = catalog ? catalog->label() : bow.displayName();
    return out;
}

BowSpec bowPageSpec(const BowProfile &bow, const QList<GearItem> &bowGear)
{
    const CatalogData &catalogs = CatalogData::instance();
    const EffectiveBow effective = effectiveBow(bow, catalogs.catalogById(bow.catalogId));
    BowSpec spec;
    spec.stringColors = {bow.stringColors.begin(), bow.stringColors.end()};
    spec.servingColor = bow.servingColor;
    spec.cableColor = bow.cableColor;
    spec.limbColor = bow.limbColor;
    spec.servingColorTop = bow.servingColorTop;
    spec.servingColorBottom = bow.servingColorBottom;
    spec.accessories = AccessorySpec::fromGearList(bowGear);
    spec.ataIn = effective.ataIn;
    spec.braceIn = effective.braceIn;
    spec.speedFps = effective.speedFps;
    // The sight measurements are passed on as stored, 0 included, since no catalog value stands
    // behind them.
    spec.sightRadiusIn = bow.sightRadiusIn;
    spec.peepHeightIn = bow.peepHeightIn;
    spec.make = effective.make;
    spec.model = effective.model;
    // Finishes are looked up under the effective make, so a bow that takes its make from the
    // catalog entry still finds them.
    spec.finish = catalogs.finishByName(effective.make, bow.finish);
    spec.limbFinish = catalogs.finishByName(effective.make, bow.limbFinish);
    return spec;
}

QString inches(double value)
{
    return fmt(value, 2) + QStringLiteral(" in");
}

// Rows keep a fixed order. Year, bow weight, price and cost are left out when unknown, whereas the
// other rows are added in any case, with an empty value or a fallback text.
std::vector<std::pair<QString, QString>> bowSpecRows(const BowProfile &bow, const std::optional<CatalogBow> &catalog)
{
    std::vector<std::pair<QString, QString>> rows;
    const auto add = [&rows](const char *label, const QString &value) { rows.emplace_back(QString::fromUtf8(label), value); };
    QStringList makeModel;
    if (!bow.make.isEmpty())
        makeModel << bow.make;
    if (!bow.model.isEmpty())
        makeModel << bow.model;
    // Only the bow's own texts are used here, not the catalog's; joining a list avoids a stray
    // space when one is missing.
    add("Make / model", makeModel.join(QLatin1Char(' ')));
    if (catalog) {
        add("Model year", QString::number(catalog->year));
        if (catalog->massWeightOz)
            add("Bow weight", fmt(*catalog->massWeightOz, 1) + QStringLiteral(" oz"));
        if (catalog->msrpUsd)
            add("Maker's price", QStringLiteral("$") + fmt(*catalog->msrpUsd, 0));
    }
    if (bow.costUsd > 0)
        add("Your cost", QStringLiteral("$") + fmt(bow.costUsd, 0)
                             + (bow.retailer.isEmpty() ? QString() : QStringLiteral(" · ") + bow.retailer));
    // The member pointer chooses which catalog size backs up the own one. An own value of 0 with a
    // catalog value of 33.25 gives "33.25 in (maker's)", so the reader can tell it was not
    // measured on this bow.
    const auto measured = [&catalog](double own, std::optional<double> CatalogBow::*maker) {
        if (own > 0)
            return inches(own);
        if (catalog && (*catalog).*maker)
            return inches(*((*catalog).*maker)) + QStringLiteral(" (maker's)");
        return QStringLiteral("— not set");
    };
    add("Axle to axle", measured(bow.axleToAxleIn, &CatalogBow::ataIn));
    add("Brace height", measured(bow.braceHeightIn, &CatalogBow::braceIn));
    // Going through effectiveBow keeps this row equal to the speed given to the model; the text
    // does not say which source it came from.
    const std::optional<double> speed = effectiveBow(bow, catalog).speedFps;
    add("Rated / measured speed", speed ? fmt(*speed, 0) + QStringLiteral(" fps") : QString());
    add("Draw weight", bow.drawWeightLbs > 0 ? fmt(bow.drawWeightLbs, 0) + QStringLiteral(" lb") : QString());
    add("Draw length", bow.drawLengthIn > 0 ? inches(bow.drawLengthIn) : QString());
    add("Sight radius", bow.sightRadiusIn > 0 ? inches(bow.sightRadiusIn) : QString());
    add("Peep height", bow.peepHeightIn > 0 ? inches(bow.peepHeightIn) : QString());
    // Tested for presence rather than for being above 0, unlike the measurements before it.
    add("Click value", bow.clickValueIn ? fmt(*bow.clickValueIn, 4) + QStringLiteral(" in/click") : QStringLiteral("1/64 in assumed"));
    return rows;
}

// A weight of 0 means unknown, not weightless. Returning nothing instead of 0 lets rigWeightText
// count the accessory as missing.
std::optional<double> accessoryOunces(double ownOz, std::optional<double> catalogGrams)
{
    if (ownOz > 0)
        return ownOz;
    if (catalogGrams && *catalogGrams / gramsPerOunce > 0)
        return *catalogGrams / gramsPerOunce;
    return std::nullopt;
}

// With a 64 oz bow and accessories of 4.5, unknown and 6, known is 10.5 and total 74.5; the
// lower-bound line then says that 1 of 3 accessories has no weight on file.
std::optional<RigWeightText> rigWeightText(std::optional<double> massOz, const std::vector<std::optional<double>> &accessoryOz)
{
    const int count = int(accessoryOz.size());
    if (!massOz && count == 0)
        return std::nullopt;
    double known = 0;
    int unknown = 0;
    for (const std::optional<double> &weight : accessoryOz) {
        if (weight)
            known += *weight;
        else
            ++unknown;
    }
    // A missing bow weight adds 0, so the total may cover accessories alone; the breakdown says
    // so. If nothing at all is known the total is 0 and the title gives no figure.
    const double total = massOz.value_or(0) + known;
    RigWeightText out;
    out.title = total > 0 ? QStringLiteral("~") + fmt(total, 1) + QStringLiteral(" oz estimated rig weight")
                          : QStringLiteral("Rig weight not available yet");
    QStringList parts;
    parts << (massOz ? fmt(*massOz, 1) + QStringLiteral(" oz bow (maker's published mass weight)")
                     : QStringLiteral("bow's own weight isn't in the catalog yet"));
    if (known > 0)
        parts << fmt(known, 1) + QStringLiteral(" oz accessories");
    out.breakdown = parts.join(QStringLiteral(" + "));
    // The noun follows the number of accessories and the verb the number without a weight, hence
    // "1 of 3 accessories has".
    if (unknown > 0)
        out.lowerBound = QStringLiteral("%1 of %2 accessor%3 %4 no weight on file, so this total is a lower bound.")
                             .arg(unknown)
                             .arg(count)
                             .arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                             .arg(unknown == 1 ? QStringLiteral("has") : QStringLiteral("have"));
    return out;
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// With full alpha the values exceed a signed 32-bit integer, hence qint64.
const std::vector<std::pair<QString, qint64>> &stringColorPalette()
{
    static const std::vector<std::pair<QString, qint64>> palette = {
        {QStringLiteral("Natural"), 0xFFE8E4DA},    {QStringLiteral("Black"), 0xFF1B1B1D},
        {QStringLiteral("White"), 0xFFF4F4F2},      {QStringLiteral("Silver"), 0xFFB8BCC2},
        {QStringLiteral("Red"), 0xFFC8262B},        {QStringLiteral("Orange"), 0xFFF07A1A},
        {QStringLiteral("Yellow"), 0xFFF2C21B},     {QStringLiteral("Flo green"), 0xFF7BD227},
        {QStringLiteral("Green"), 0xFF2F7A3E},      {QStringLiteral("Teal"), 0xFF1F9A8C},
        {QStringLiteral("Blue"), 0xFF2856C2},       {QStringLiteral("Royal blue"), 0xFF1A3D9E},
        {QStringLiteral("Purple"), 0xFF6F3AA6},     {QStringLiteral("Pink"), 0xFFE64C9A},
        {QStringLiteral("Tan"), 0xFFB99A6A},        {QStringLiteral("Brown"), 0xFF5A3E2B},
        {QStringLiteral("Gray"), 0xFF6B6F74},       {QStringLiteral("Camo green"), 0xFF4B5A3A}};
    return palette;
}

// The result is packed, so positions can shift: clearing slot 0 of {A, B} gives {B}, and setting
// slot 1 of an empty list gives one entry at index 0. Entries after the second are dropped.
QList<qint64> withStringColor(const QList<qint64> &colors, int slot, std::optional<qint64> color)
{
    QList<qint64> out;
    for (int i = 0; i < 2; ++i) {
        if (i == slot) {
            if (color)
                out << *color;
        } else if (colors.size() > i) {
            out << colors[i];
        }
    }
    return out;
}

} // namespace profiles
