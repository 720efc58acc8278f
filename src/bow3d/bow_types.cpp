/*
 * Turns bow and gear rows into a BowSpec, and gives it the identity and derived measurements a
 * mesh build needs. Gear text becomes accessory specs, which fromProfile joins with the row's
 * colours, lengths and catalog finishes. Equality and hashing both rest on accKey and finish
 * names, so they must change together. Cam radius and axle position are worked out on demand, from
 * traced measurements when present, otherwise from speed and brace height.
 */
#include "bow3d/bow_types.h"

#include "bow3d/riser/riser_design.h"
#include "bow3d/riser/traced_riser.h"
#include "data/catalog/catalog_data.h"
#include "data/models/bow_profile.h"
#include "data/models/gear_item.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <charconv>

namespace {

// Indexed by the enum's integer value, so names must stay in the order of Part.
const char *const partNames[] = {"riser", "limb", "cam", "accent", "string", "cable", "serving",
                                 "servingTop", "servingBottom", "peep", "pin", "dimension", "accessory"};
const char *const kindNames[] = {"sight", "scope", "rest", "frontStabilizer", "rearStabilizer", "quiver"};

// The shortest decimal text that reads back as the same number, with at least one decimal.
QString shortestDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // 10 prints as "10" and becomes "10.0"; exponents, "nan" and "inf" (both caught by the n) stay
    // as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QLatin1String(".0");
    return text;
}

// -0.0 and 0.0 compare equal, so they must hash alike.
size_t hashDouble(double value)
{
    return qHash(value == 0 ? 0.0 : value);
}

size_t hashOptional(const std::optional<double> &value)
{
    return value ? hashDouble(*value) : 0x9e3779b9u;
}

// Finishes are compared and hashed by name alone, so equal names count as equal finishes.
std::optional<QString> finishName(const std::optional<BowFinish> &finish)
{
    return finish ? std::optional<QString>(finish->name) : std::nullopt;
}

} // namespace

QString partName(Part part)
{
    return QStringLiteral("Part.") + QLatin1String(partNames[int(part)]);
}

QString accessoryKindName(AccessoryKind kind)
{
    return QStringLiteral("AccessoryKind.") + QLatin1String(kindNames[int(kind)]);
}

QString AccessorySpec::key() const
{
    QString text = QLatin1String(kindNames[int(kind)]) + QLatin1Char(':');
    if (sizeIn)
        text += shortestDecimal(*sizeIn);
    return text;
}

std::optional<double> AccessorySpec::sizeFromText(const QString &text)
{
    // A size never starts inside a number and keeps all its decimals.
    static const QRegularExpression pattern(
        QStringLiteral("(?<![0-9.])([0-9]{1,2}(?:\\.[0-9]+)?)\\s*(?:\"|\u201D|in\\b|inch|-inch)"),
        QRegularExpression::CaseInsensitiveOption);
    // The leftmost match wins: "8.5 in" gives 8.5. "110 in" gives none, as three digits do not fit
    // and the lookbehind bars a start at the second.
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// The category must equal a table entry exactly, case included. A size in the model is found
// before one in the notes.
std::optional<AccessorySpec> AccessorySpec::fromGear(const GearItem &item)
{
    static const QList<std::pair<QString, AccessoryKind>> kinds = {
        {QStringLiteral("Sight"), AccessoryKind::sight},
        {QStringLiteral("Scope / lens"), AccessoryKind::scope},
        {QStringLiteral("Rest"), AccessoryKind::rest},
        {QStringLiteral("Front stabilizer"), AccessoryKind::frontStabilizer},
        {QStringLiteral("Stabilizer"), AccessoryKind::frontStabilizer},
        {QStringLiteral("Rear stabilizer / side bar"), AccessoryKind::rearStabilizer},
        {QStringLiteral("Quiver"), AccessoryKind::quiver},
    };
    for (const auto &[category, kind] : kinds) {
        if (item.category == category)
            return AccessorySpec{kind, sizeFromText(item.model + QLatin1Char(' ') + item.notes)};
    }
    return std::nullopt;
}

QList<AccessorySpec> AccessorySpec::fromGearList(const QList<GearItem> &items)
{
    QList<AccessorySpec> result;
    for (const GearItem &item : items) {
        const std::optional<AccessorySpec> spec = fromGear(item);
        if (!spec)
            continue;
        // "Front stabilizer" and "Stabilizer" share a kind, so the earlier row stays even if only
        // the later one names a size.
        const bool seen = std::any_of(result.begin(), result.end(),
                                      [&](const AccessorySpec &a) { return a.kind == spec->kind; });
        if (!seen)
            result.append(*spec);
    }
    return result;
}

BowSpec BowSpec::fromProfile(const BowProfile &bow, const QList<AccessorySpec> &accessories)
{
    auto colour = [](const std::optional<qint64> &value) {
        return value ? std::optional<Argb>(Argb(*value)) : std::nullopt;
    };
    auto text = [](const QString &value) {
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    BowSpec spec;
    for (qint64 c : bow.stringColors)
        spec.stringColors.append(Argb(c));
    spec.servingColor = colour(bow.servingColor);
    spec.cableColor = colour(bow.cableColor);
    spec.limbColor = colour(bow.limbColor);
    spec.servingColorTop = colour(bow.servingColorTop);
    spec.servingColorBottom = colour(bow.servingColorBottom);
    spec.accessories = accessories;
    // A length not above zero counts as missing. The same test leaves speedFps unset, and
    // camRadius then assumes its own default.
    spec.ataIn = bow.axleToAxleIn > 0 ? bow.axleToAxleIn : 33;
    spec.braceIn = bow.braceHeightIn > 0 ? bow.braceHeightIn : 6.5;
    if (bow.arrowSpeedFps > 0)
        spec.speedFps = bow.arrowSpeedFps;
    spec.sightRadiusIn = bow.sightRadiusIn;
    spec.peepHeightIn = bow.peepHeightIn;
    spec.make = text(bow.make);
    spec.model = text(bow.model);
    const CatalogData &catalog = CatalogData::instance();
    // Both finish lookups take spec.make, so it has to be filled in first.
    spec.finish = catalog.finishByName(spec.make, bow.finish);
    spec.limbFinish = catalog.finishByName(spec.make, bow.limbFinish);
    return spec;
}

// Order counts: the same accessories listed differently give another key. One unsized sight
// without any colours gives "sight:||null".
QString BowSpec::accKey() const
{
    QStringList keys;
    for (const AccessorySpec &a : accessories)
        keys << a.key();
    QStringList colours;
    for (Argb c : stringColors)
        colours << QString::number(c);
    return keys.join(QLatin1Char(',')) + QLatin1Char('|') + colours.join(QLatin1Char(',')) + QLatin1Char('|')
        + (servingColor ? QString::number(*servingColor) : QStringLiteral("null"));
}

// A new field that changes the geometry must be compared here, or two different bows would share
// one cached mesh.
bool BowSpec::operator==(const BowSpec &o) const
{
    return ataIn == o.ataIn && braceIn == o.braceIn && speedFps == o.speedFps && sightRadiusIn == o.sightRadiusIn
        && peepHeightIn == o.peepHeightIn && showMeasurements == o.showMeasurements && make == o.make
        && model == o.model && finishName(finish) == finishName(o.finish)
        && finishName(limbFinish) == finishName(o.limbFinish) && limbColor == o.limbColor && accKey() == o.accKey();
}

// Mixes in only what operator== compares, in the same form, so equal specs hash alike. Adding the
// cable colour would break that.
size_t BowSpec::hash() const
{
    size_t seed = 0;
    auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    auto mixText = [&](const std::optional<QString> &text) { mix(text ? qHash(*text) + 1 : 0); };
    mix(hashDouble(ataIn));
    mix(hashDouble(braceIn));
    mix(hashOptional(speedFps));
    mix(hashOptional(sightRadiusIn));
    mix(hashOptional(peepHeightIn));
    mix(showMeasurements ? 1 : 2);
    mixText(make);
    mixText(model);
    mixText(finishName(finish));
    mixText(finishName(limbFinish));
    mix(limbColor ? size_t(*limbColor) + 1 : 0);
    mix(qHash(accKey()));
    return seed;
}

QString BowSpec::brandKey() const
{
    return make ? make->toLower() : QString();
}

RiserDesign BowSpec::design() const
{
    return riserDesignFor(make, model);
}

const TracedRiser *BowSpec::traced() const
{
    return tracedRiserFor(make, model);
}

// A traced radius grows or shrinks with this bow's axle-to-axle length relative to the traced one.
double BowSpec::camRadius() const
{
    const TracedRiser *tr = traced();
    if (tr && tr->tracedCamRadius)
        return std::clamp(*tr->tracedCamRadius * ataIn / tr->tracedAta, 1.3, 3.2);
    // The default 335 gives 0.35 * 0.6 + 1.45 = 1.66; the limits are reached at 275 and 425.
    const double v = speedFps.value_or(335);
    return std::clamp((v - 300) / 100 * 0.6 + 1.45, 1.3, 2.2);
}

// A traced riser may lack an axle position, hence the separate check. Untraced, the default spec
// gives 6.5 - 1.66 = 4.84.
double BowSpec::axleZ() const
{
    const TracedRiser *tr = traced();
    if (tr && tr->tracedAxleZ)
        return *tr->tracedAxleZ * ataIn / tr->tracedAta;
    return braceIn - camRadius();
}

// The make only has to contain a table word, and the first match in table order wins. Without a
// make the key is empty, matches nothing and gives the grey.
Argb BowSpec::accentColor() const
{
    static const std::pair<const char *, Argb> accents[] = {
        {"hoyt", 0xFFB3261E},   {"mathews", 0xFF3E7D4A}, {"pse", 0xFF1F4E9C},       {"bowtech", 0xFFE8621A},
        {"elite", 0xFF7A7F87},  {"prime", 0xFF2AA5A0},   {"bear", 0xFFC1272D},      {"darton", 0xFFD9B024},
        {"xpedition", 0xFF2F6FB5}, {"diamond", 0xFF6C7A89}, {"mission", 0xFF5C6B5C},
    };
    const QString key = brandKey();
    for (const auto &[word, argb] : accents) {
        if (key.contains(QLatin1String(word)))
            return argb;
    }
    return 0xFF6B6F74;
}
