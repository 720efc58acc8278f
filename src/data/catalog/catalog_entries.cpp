/*
 * Converts catalog entries between JSON objects and structs, and derives their identifiers and
 * display texts. Each fromJson reads its object through a CatalogJson wrapper, and the matching
 * toJson writes the same keys, so a key must be changed in both. Identifiers are computed from the
 * fields and not written out; the lookups and merges of the catalog compare them, so a change to
 * normalizedCatalogName or brandModelId changes which entries are found. Range targets have no
 * identifier here and are turned into ordinary targets first.
 */
#include "data/catalog/catalog_entries.h"

#include "data/catalog/catalog_json.h"

#include <QJsonArray>

#include <cmath>

namespace {

// The position of a name is the numeric value of its Tier, because both directions cast between
// index and enumerator. Reordering the names or the enumerators alone would swap tiers without any
// error.
const char *const tierNames[] = {"flagship", "enthusiast", "budget"};
// Bound to the values of FinishPattern in the same way. A new name also needs the loop limit in
// patternFromName raised, or it would be written but never recognised on reading.
const char *const patternNames[] = {"solid", "blotch", "cloud", "angular", "bark"};

// The comparison is exact, so "Budget" with a capital is not recognised. An unknown name gives
// flagship, the same value as a missing tier, and does not fail the file.
Tier tierFromName(const QString &name)
{
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(tierNames[i]))
            return static_cast<Tier>(i);
    }
    return Tier::flagship;
}

// An unknown pattern falls back to solid, so a list that uses a newer pattern name still loads.
FinishPattern patternFromName(const QString &name)
{
    for (int i = 0; i < 5; ++i) {
        if (name == QLatin1String(patternNames[i]))
            return static_cast<FinishPattern>(i);
    }
    return FinishPattern::solid;
}

// Brand lower-cased as it stands, "_", normalised model.
QString brandModelId(const QString &brand, const QString &model)
{
    // Only the model is normalised; spaces and signs in the brand stay. "North Bow" and "X-10 Pro"
    // give "north bow_x_10_pro".
    return brand.toLower() + QLatin1Char('_') + normalizedCatalogName(model);
}

// A weight or mass as shown: no decimals when whole, otherwise one.
QString grainsText(double grains)
{
    // 100 gives "100", 62.5 gives "62.5" and 12.34 gives "12.3".
    return grains == std::floor(grains) ? QString::number(grains, 'f', 0) : QString::number(grains, 'f', 1);
}

} // namespace

QString tierName(Tier tier)
{
    // The cast has no range check, so the value must be one of the enumerators that have a name in
    // the table.
    return QLatin1String(tierNames[static_cast<int>(tier)]);
}

QString finishPatternName(FinishPattern pattern)
{
    return QLatin1String(patternNames[static_cast<int>(pattern)]);
}

// Lower-cases the text and puts one underscore in place of each run of other characters, including
// a run at the start or end. "(RX-7) Ultra" becomes "_rx_7_ultra": the ")" and the space after the
// 7 form a single run. Empty text stays empty.
QString normalizedCatalogName(const QString &text)
{
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    bool inRun = false;
    for (const QChar c : lower) {
        // Only ASCII letters and digits are kept, so an accented letter counts as a separator like
        // any sign.
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (kept) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char('_');
            inRun = true;
        }
    }
    return out;
}

// ---- CatalogBow

QString CatalogBow::id() const
{
    // The year is part of the identifier because the same model name can recur in several model
    // years.
    return brand.toLower() + QLatin1Char('_') + QString::number(year) + QLatin1Char('_') + normalizedCatalogName(model);
}

QString CatalogBow::label() const
{
    // The two-text form of arg fills %1 and %2 in one pass, so a "%2" inside the brand is not
    // replaced by the model.
    return QStringLiteral("%1 %2 (%3)").arg(brand, model).arg(year);
}

CatalogBow CatalogBow::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    CatalogBow bow;
    bow.brand = j.requiredString(QStringLiteral("brand"));
    bow.year = j.requiredInteger(QStringLiteral("year"));
    bow.model = j.requiredString(QStringLiteral("model"));
    // The measurements stay unset when the file has none, which keeps unknown apart from a
    // measured zero.
    bow.ataIn = j.optionalNumber(QStringLiteral("ataIn"));
    bow.braceIn = j.optionalNumber(QStringLiteral("braceIn"));
    bow.speedFps = j.optionalNumber(QStringLiteral("speedFps"));
    bow.massWeightOz = j.optionalNumber(QStringLiteral("massWeightOz"));
    bow.centerShotIn = j.optionalNumber(QStringLiteral("centerShotIn"));
    bow.target = j.flag(QStringLiteral("target"));
    bow.tier = tierFromName(j.string(QStringLiteral("tier"), QStringLiteral("flagship")));
    bow.verified = j.flag(QStringLiteral("verified"));
    bow.note = j.optionalString(QStringLiteral("note"));
    bow.msrpUsd = j.optionalNumber(QStringLiteral("msrpUsd"));
    bow.url = j.optionalString(QStringLiteral("url"));
    return bow;
}

QJsonObject CatalogBow::toJson() const
{
    // Every key is listed even when its value is unset; orNull supplies what is written for an
    // empty optional.
    return {
        {QStringLiteral("brand"), brand},
        {QStringLiteral("year"), year},
        {QStringLiteral("model"), model},
        {QStringLiteral("ataIn"), CatalogJson::orNull(ataIn)},
        {QStringLiteral("braceIn"), CatalogJson::orNull(braceIn)},
        {QStringLiteral("speedFps"), CatalogJson::orNull(speedFps)},
        {QStringLiteral("massWeightOz"), CatalogJson::orNull(massWeightOz)},
        {QStringLiteral("centerShotIn"), CatalogJson::orNull(centerShotIn)},
        {QStringLiteral("target"), target},
        {QStringLiteral("tier"), tierName(tier)},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("note"), CatalogJson::orNull(note)},
        {QStringLiteral("msrpUsd"), CatalogJson::orNull(msrpUsd)},
        {QStringLiteral("url"), CatalogJson::orNull(url)},
    };
}

// ---- CatalogArrow

QString CatalogArrow::id() const
{
    // Category and address play no part, so two rows with the same brand and model count as the
    // same arrow, which mergeArrows relies on when it drops duplicates.
    return brandModelId(brand, model);
}

QList<int> CatalogArrow::spines() const
{
    QList<int> out;
    for (const auto &entry : gpiBySpine)
        out.append(entry.first);
    return out;
}

CatalogArrow CatalogArrow::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    CatalogArrow arrow;
    arrow.brand = j.requiredString(QStringLiteral("brand"));
    arrow.model = j.requiredString(QStringLiteral("model"));
    arrow.category = j.string(QStringLiteral("category"), QStringLiteral("hunting"));
    arrow.diameterIn = j.requiredNumber(QStringLiteral("diameterIn"));
    const QJsonObject spines = j.requiredObject(QStringLiteral("gpiBySpine"));
    // JSON keys are text, so each spine is parsed back into a number: {"340": 9.5} gives
    // gpiBySpine[340] = 9.5. An empty object is accepted by this loop and gives an arrow without
    // spines.
    for (auto it = spines.constBegin(); it != spines.constEnd(); ++it) {
        bool ok = false;
        const int spine = it.key().toInt(&ok);
        // One bad key or weight rejects the whole arrow, since skipping it would quietly leave a
        // spine out of the list.
        if (!ok)
            throw CatalogFormatError(QStringLiteral("spine \"%1\" is not a number").arg(it.key()));
        // A weight given as text, such as "9.5" in quotes, is refused and not converted.
        if (!it.value().isDouble())
            throw CatalogFormatError(QStringLiteral("grains per inch of spine %1 must be a number").arg(it.key()));
        // Keys that parse to the same number, such as "340" and "0340", share one entry, and the
        // one read last stays.
        arrow.gpiBySpine[spine] = it.value().toDouble();
    }
    arrow.verified = j.flag(QStringLiteral("verified"));
    arrow.msrpUsd = j.optionalNumber(QStringLiteral("msrpUsd"));
    arrow.url = j.optionalString(QStringLiteral("url"));
    return arrow;
}

QJsonObject CatalogArrow::toJson() const
{
    QJsonObject spines;
    // Spines become text again because a JSON object takes only string keys; fromJson reverses
    // this.
    for (const auto &[spine, gpi] : gpiBySpine)
        spines.insert(QString::number(spine), gpi);
    return {
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("category"), category},
        {QStringLiteral("diameterIn"), diameterIn},
        {QStringLiteral("gpiBySpine"), spines},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("msrpUsd"), CatalogJson::orNull(msrpUsd)},
        {QStringLiteral("url"), CatalogJson::orNull(url)},
    };
}

// ---- CatalogComponent

QString CatalogComponent::id() const
{
    // An identifier set by other code takes precedence over the derived one. fromJson does not set
    // it and toJson does not write it, so it is lost when a component is stored as JSON and read
    // back.
    if (explicitId)
        return *explicitId;
    // Halves round up: 62.5 gives 63 and 62.4 gives 62. Category "point", brand "North Bow", model
    // "X-10" and 62.5 grains give "point_north bow_x_10_63". The merge key in BuiltinCatalog uses
    // the unrounded weight instead.
    const auto wholeGrains = static_cast<qint64>(std::floor(grains + 0.5));
    return category + QLatin1Char('_') + brandModelId(brand, model) + QLatin1Char('_') + QString::number(wholeGrains);
}

QString CatalogComponent::label() const
{
    // With 100 grains and fits "5 mm" the result reads "North Bow X-10 · 100 gr (5 mm)"; without
    // fits the bracket is left out.
    QString text = brand + QLatin1Char(' ') + model + QStringLiteral(" · ") + grainsText(grains) + QStringLiteral(" gr");
    if (fits)
        text += QStringLiteral(" (") + *fits + QLatin1Char(')');
    return text;
}

CatalogComponent CatalogComponent::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    CatalogComponent component;
    component.brand = j.requiredString(QStringLiteral("brand"));
    component.model = j.requiredString(QStringLiteral("model"));
    // Required, unlike the category of an arrow, because the identifier begins with it and has no
    // sensible default.
    component.category = j.requiredString(QStringLiteral("category"));
    component.grains = j.requiredNumber(QStringLiteral("grains"));
    component.fits = j.optionalString(QStringLiteral("fits"));
    component.url = j.string(QStringLiteral("url"));
    component.verified = j.flag(QStringLiteral("verified"));
    return component;
}

QJsonObject CatalogComponent::toJson() const
{
    return {
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("category"), category},
        {QStringLiteral("grains"), grains},
        {QStringLiteral("fits"), CatalogJson::orNull(fits)},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("url"), url},
    };
}

// ---- CatalogTarget

QString CatalogTarget::id() const
{
    // The animal and the size class are not included, so targets that differ only in those share
    // an identifier.
    return brandModelId(brand, model);
}

CatalogTarget CatalogTarget::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    CatalogTarget target;
    target.brand = j.requiredString(QStringLiteral("brand"));
    target.model = j.requiredString(QStringLiteral("model"));
    target.animal = j.requiredString(QStringLiteral("animal"));
    // The size class stays optional so that an unstated one is not confused with empty text.
    target.sizeClass = j.optionalString(QStringLiteral("sizeClass"));
    target.lengthIn = j.optionalNumber(QStringLiteral("lengthIn"));
    target.heightIn = j.optionalNumber(QStringLiteral("heightIn"));
    target.asaRings = j.flag(QStringLiteral("asaRings"));
    target.iboRings = j.flag(QStringLiteral("iboRings"));
    target.replaceableCore = j.flag(QStringLiteral("replaceableCore"));
    target.verified = j.flag(QStringLiteral("verified"));
    target.url = j.string(QStringLiteral("url"));
    return target;
}

QJsonObject CatalogTarget::toJson() const
{
    return {
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("animal"), animal},
        {QStringLiteral("sizeClass"), CatalogJson::orNull(sizeClass)},
        {QStringLiteral("lengthIn"), CatalogJson::orNull(lengthIn)},
        {QStringLiteral("heightIn"), CatalogJson::orNull(heightIn)},
        {QStringLiteral("asaRings"), asaRings},
        {QStringLiteral("iboRings"), iboRings},
        {QStringLiteral("replaceableCore"), replaceableCore},
        {QStringLiteral("url"), url},
        {QStringLiteral("verified"), verified},
    };
}

// ---- CatalogRangeTarget

CatalogTarget CatalogRangeTarget::asCatalogTarget() const
{
    // Ring and core flags are not set here and keep the defaults of CatalogTarget; the notes have
    // no counterpart there and are dropped.
    CatalogTarget target;
    target.brand = brand;
    target.model = model;
    target.url = url;
    target.verified = verified;
    // This fixed text fills the animal field and therefore also appears among the names that
    // CatalogData::targetAnimals returns.
    target.animal = QStringLiteral("range target");
    // Any kind without a branch of its own, including the default "range", ends up as "Range
    // target", so an unfamiliar kind is still shown.
    if (kind == QLatin1String("throwing"))
        target.sizeClass = QStringLiteral("Throwing target");
    else if (kind == QLatin1String("accessory"))
        target.sizeClass = QStringLiteral("Accessory");
    else if (kind == QLatin1String("other"))
        target.sizeClass = QStringLiteral("Other");
    else
        target.sizeClass = QStringLiteral("Range target");
    // CatalogTarget has no width, so the width takes the place of the length: 24 wide and 30 high
    // become lengthIn 24 and heightIn 30.
    target.lengthIn = widthIn;
    target.heightIn = heightIn;
    return target;
}

CatalogRangeTarget CatalogRangeTarget::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    CatalogRangeTarget target;
    target.brand = j.requiredString(QStringLiteral("brand"));
    target.model = j.requiredString(QStringLiteral("model"));
    // The kind is kept as read and not checked against the known ones, so an unfamiliar value
    // survives being written out again.
    target.kind = j.string(QStringLiteral("kind"), QStringLiteral("range"));
    target.widthIn = j.optionalNumber(QStringLiteral("widthIn"));
    target.heightIn = j.optionalNumber(QStringLiteral("heightIn"));
    target.url = j.string(QStringLiteral("url"));
    target.notes = j.string(QStringLiteral("notes"));
    target.verified = j.flag(QStringLiteral("verified"));
    return target;
}

QJsonObject CatalogRangeTarget::toJson() const
{
    QJsonObject json{
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("widthIn"), CatalogJson::orNull(widthIn)},
        {QStringLiteral("heightIn"), CatalogJson::orNull(heightIn)},
        {QStringLiteral("url"), url},
        {QStringLiteral("verified"), verified},
    };
    // Unlike the other keys, the notes are left out when empty; reading asks for them with a call
    // that does not require the key.
    if (!notes.isEmpty())
        json.insert(QStringLiteral("notes"), notes);
    return json;
}

// ---- CatalogSight

QString CatalogSight::summary() const
{
    // The type comes first and the other parts follow only when they are known, for example
    // "movable · 1 pin · dovetail · 8.0 oz".
    QStringList parts{type};
    // The test is whether a count is set, not whether it is above zero: 0 gives "0 pins", 1 gives
    // "1 pin" and 5 gives "5 pins".
    if (pins)
        parts << QStringLiteral("%1 pin%2").arg(*pins).arg(*pins == 1 ? QString() : QStringLiteral("s"));
    if (pinSizes)
        parts << *pinSizes;
    if (dovetail)
        parts << QStringLiteral("dovetail");
    // One decimal is kept even for whole weights, unlike grainsText, so 8 reads "8.0 oz".
    if (weightOz)
        parts << QString::number(*weightOz, 'f', 1) + QStringLiteral(" oz");
    return parts.join(QStringLiteral(" · "));
}

CatalogSight CatalogSight::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    CatalogSight sight;
    sight.brand = j.requiredString(QStringLiteral("brand"));
    sight.model = j.requiredString(QStringLiteral("model"));
    sight.type = j.string(QStringLiteral("type"));
    sight.pins = j.optionalInteger(QStringLiteral("pins"));
    sight.pinSizes = j.optionalString(QStringLiteral("pinSizes"));
    sight.dovetail = j.flag(QStringLiteral("dovetail"));
    sight.axisAdjust = j.flag(QStringLiteral("axisAdjust"));
    sight.verified = j.flag(QStringLiteral("verified"));
    sight.weightOz = j.optionalNumber(QStringLiteral("weightOz"));
    sight.url = j.string(QStringLiteral("url"));
    // The scale and wheel measurements are each optional on their own; nothing here checks that a
    // sight has a complete set, so code using them must test every value it needs.
    sight.tapeWidthIn = j.optionalNumber(QStringLiteral("tapeWidthIn"));
    sight.tapeLengthIn = j.optionalNumber(QStringLiteral("tapeLengthIn"));
    sight.wheelDiameterIn = j.optionalNumber(QStringLiteral("wheelDiameterIn"));
    sight.wheelTurnsPerInch = j.optionalNumber(QStringLiteral("wheelTurnsPerInch"));
    sight.zeroMark = j.optionalNumber(QStringLiteral("zeroMark"));
    sight.markPitch = j.optionalNumber(QStringLiteral("markPitch"));
    sight.dialRatio = j.optionalNumber(QStringLiteral("dialRatio"));
    sight.inverseSlope = j.optionalNumber(QStringLiteral("inverseSlope"));
    sight.markDivisions = j.optionalInteger(QStringLiteral("markDivisions"));
    // This flag has three states, unlike dovetail above. When it is unset,
    // CatalogData::dialForSight passes over the row and may answer from its built-in rule.
    sight.dial = j.optionalFlag(QStringLiteral("dial"));
    sight.clickNotation = j.optionalFlag(QStringLiteral("clickNotation"));
    return sight;
}

QJsonObject CatalogSight::toJson() const
{
    // An unset dial must not be written as false, or dialForSight would later answer false where
    // the catalog says nothing; hence orNull for the optional flags and the plain value for the
    // others.
    return {
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("type"), type},
        {QStringLiteral("pins"), CatalogJson::orNull(pins)},
        {QStringLiteral("pinSizes"), CatalogJson::orNull(pinSizes)},
        {QStringLiteral("dovetail"), dovetail},
        {QStringLiteral("weightOz"), CatalogJson::orNull(weightOz)},
        {QStringLiteral("axisAdjust"), axisAdjust},
        {QStringLiteral("url"), url},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("tapeWidthIn"), CatalogJson::orNull(tapeWidthIn)},
        {QStringLiteral("tapeLengthIn"), CatalogJson::orNull(tapeLengthIn)},
        {QStringLiteral("dial"), CatalogJson::orNull(dial)},
        {QStringLiteral("wheelDiameterIn"), CatalogJson::orNull(wheelDiameterIn)},
        {QStringLiteral("wheelTurnsPerInch"), CatalogJson::orNull(wheelTurnsPerInch)},
        {QStringLiteral("zeroMark"), CatalogJson::orNull(zeroMark)},
        {QStringLiteral("markPitch"), CatalogJson::orNull(markPitch)},
        {QStringLiteral("markDivisions"), CatalogJson::orNull(markDivisions)},
        {QStringLiteral("clickNotation"), CatalogJson::orNull(clickNotation)},
        {QStringLiteral("dialRatio"), CatalogJson::orNull(dialRatio)},
        {QStringLiteral("inverseSlope"), CatalogJson::orNull(inverseSlope)},
    };
}

// ---- CatalogGear

CatalogGear CatalogGear::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    CatalogGear gear;
    // CatalogData::gearIn compares this text exactly, so a category that differs in case forms a
    // group of its own.
    gear.category = j.requiredString(QStringLiteral("category"));
    gear.brand = j.requiredString(QStringLiteral("brand"));
    gear.model = j.requiredString(QStringLiteral("model"));
    gear.url = j.string(QStringLiteral("url"));
    gear.priceUsd = j.optionalNumber(QStringLiteral("priceUsd"));
    gear.tapeWidthIn = j.optionalNumber(QStringLiteral("tapeWidthIn"));
    gear.weightG = j.optionalNumber(QStringLiteral("weightG"));
    gear.verified = j.flag(QStringLiteral("verified"));
    // Taken as it stands, possibly a relative address; for the built-in list, BuiltinCatalog::gear
    // completes it after reading.
    gear.image = j.string(QStringLiteral("image"));
    return gear;
}

QJsonObject CatalogGear::toJson() const
{
    QJsonObject json{
        {QStringLiteral("category"), category},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("url"), url},
        {QStringLiteral("priceUsd"), CatalogJson::orNull(priceUsd)},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("tapeWidthIn"), CatalogJson::orNull(tapeWidthIn)},
        {QStringLiteral("weightG"), CatalogJson::orNull(weightG)},
    };
    // An item without a picture has no image key at all, in contrast to the url, which is written
    // even when empty.
    if (!image.isEmpty())
        json.insert(QStringLiteral("image"), image);
    return json;
}

// ---- BowFinish, BrandFinishes

BowFinish BowFinish::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    BowFinish finish;
    finish.name = j.requiredString(QStringLiteral("name"));
    // The order of the colours is kept. One element that is not a number rejects the finish, and
    // the name is read first so that the message can tell which finish it was.
    for (const QJsonValue &colour : j.requiredArray(QStringLiteral("colors"))) {
        if (!colour.isDouble())
            throw CatalogFormatError(QStringLiteral("\"colors\" of \"%1\" must hold numbers").arg(finish.name));
        // JSON numbers arrive as doubles. Going through qint64 first keeps negative input defined,
        // as a direct cast of a negative double to an unsigned type is not: -1 becomes 4294967295.
        // Fractions are cut off.
        finish.colors.append(static_cast<quint32>(static_cast<qint64>(colour.toDouble())));
    }
    // An unset scale becomes 0.0 here and is written back as a number, so the difference between
    // missing and zero is not kept.
    finish.scale = j.optionalNumber(QStringLiteral("scale")).value_or(0.0);
    finish.pattern = patternFromName(j.string(QStringLiteral("pattern"), QStringLiteral("solid")));
    return finish;
}

QJsonObject BowFinish::toJson() const
{
    QJsonArray colours;
    // The values are widened because QJsonValue has no constructor for quint32 and an int could
    // not hold those above 2147483647.
    for (const quint32 colour : colors)
        colours.append(static_cast<qint64>(colour));
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("colors"), colours},
        {QStringLiteral("scale"), scale},
        {QStringLiteral("pattern"), finishPatternName(pattern)},
    };
}

BrandFinishes BrandFinishes::fromJson(const QJsonObject &json)
{
    const CatalogJson j(json);
    BrandFinishes brandFinishes;
    brandFinishes.brand = j.requiredString(QStringLiteral("brand"));
    // A fault in one finish throws out of this loop, so the brand is read completely or not at
    // all. The order of the finishes in the file is preserved.
    for (const QJsonValue &finish : j.requiredArray(QStringLiteral("finishes")))
        brandFinishes.finishes.append(BowFinish::fromJson(catalogItemObject(finish, QStringLiteral("finishes"))));
    return brandFinishes;
}

QJsonObject BrandFinishes::toJson() const
{
    // Finishes are nested as objects in list order, the form that fromJson reads back.
    QJsonArray list;
    for (const BowFinish &finish : finishes)
        list.append(finish.toJson());
    return {{QStringLiteral("brand"), brand}, {QStringLiteral("finishes"), list}};
}
