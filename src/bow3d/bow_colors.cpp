/*
 * Settles the colour of every drawn part of a bow. A table built on first use maps lower-case
 * "make|model" keys to photo looks: each listed key starts with plain colours that depend on its
 * riser design, and a few are then replaced by their own values. bowColors looks the bow up there
 * and, part by part, takes the first colour it finds, from the archer's choices down to fixed
 * defaults.
 */
#include "bow3d/bow_colors.h"

#include "bow3d/riser/riser_design.h"
#include "theme/color_scheme.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr Argb plainRiser = 0xFF3A3D42;
constexpr Argb roundRiser = 0xFF26282B;
constexpr Argb plainLimb = 0xFF1E1F22;
constexpr Argb plainString = 0xFFE8E4DA;
constexpr Argb plainCam = 0xFFB8BCC2;

const QString lookKeys[] = {
#include "bow3d/look_keys.inc"
};

// Looks with their own values; every other key looks like a bow without a look.
QHash<QString, PhotoLook> buildLooks()
{
    QHash<QString, PhotoLook> looks;
    for (const QString &key : lookKeys) {
        // The key splits at its first bar into make and model, the same form photoLookFor puts
        // together.
        const qsizetype bar = key.indexOf(QLatin1Char('|'));
        const bool round = riserDesignFor(key.left(bar), key.mid(bar + 1)).round;
        looks.insert(key, PhotoLook{round ? roundRiser : plainRiser, plainLimb, plainString, plainCam,
                                    std::nullopt, std::nullopt});
    }
    // These assignments must follow the loop, since insert replaces an existing entry and would
    // put the plain colours back.
    looks[u"bear|alaskan pro"_s] = {0xFF7D756D, 0xFF7D756D, 0xFFD4C2A5, 0xFF2C2D2F, u"Stone"_s, u"same"_s};
    looks[u"bear|cruzer g4"_s] = {0xFF111111, 0xFFFFFFFF, 0xFF111111, 0xFF111111, u"Black"_s, u"Stone"_s};
    looks[u"bear|legend 30"_s] = {0xFF7A7969, 0xFF1F221D, 0xFFF1E5CB, 0xFF212529, u"Emerge 2.0"_s, u"black"_s};
    return looks;
}

const QHash<QString, PhotoLook> &looks()
{
    static const QHash<QString, PhotoLook> table = buildLooks();
    return table;
}

} // namespace

const QStringList &photoLookKeys()
{
    static const QStringList keys(std::begin(lookKeys), std::end(lookKeys));
    return keys;
}

std::optional<PhotoLook> photoLookFor(const std::optional<QString> &make, const std::optional<QString> &model)
{
    // A missing make or model counts as empty text, so a bow with neither looks up the key "|".
    const QString key = (make ? make->toLower() : QString()) + QLatin1Char('|') + (model ? model->toLower() : QString());
    const auto it = looks().constFind(key);
    if (it == looks().constEnd())
        return std::nullopt;
    return *it;
}

// Of the photo look only the cam and string colours are read here. The top and bottom servings
// fall back to the common serving colour before the default.
PartColors bowColors(const ColorScheme &scheme, const BowSpec &spec)
{
    const std::optional<PhotoLook> look = photoLookFor(spec.make, spec.model);
    PartColors c{};
    auto set = [&c](Part part, Argb value) { c[size_t(part)] = value; };
    // Only the first colour of a finish counts as the riser colour.
    if (spec.finish && !spec.finish->colors.isEmpty())
        set(Part::riser, spec.finish->colors.first());
    else
        set(Part::riser, spec.design().round ? roundRiser : plainRiser);
    set(Part::limb, spec.limbColor.value_or(plainLimb));
    set(Part::cam, look ? look->camArgb : plainCam);
    set(Part::accent, spec.accentColor());
    set(Part::string, !spec.stringColors.isEmpty() ? spec.stringColors.first() : look ? look->stringArgb : plainString);
    // Without a cable colour of its own, the cable takes the second string colour, or the only
    // one. The default remains only when the string has no chosen colours.
    Argb cable = 0xFFC9C4B8;
    if (spec.cableColor)
        cable = *spec.cableColor;
    else if (spec.stringColors.size() >= 2)
        cable = spec.stringColors.at(1);
    else if (spec.stringColors.size() == 1)
        cable = spec.stringColors.first();
    set(Part::cable, cable);
    set(Part::serving, spec.servingColor.value_or(plainLimb));
    set(Part::servingTop, spec.servingColorTop.value_or(spec.servingColor.value_or(plainLimb)));
    set(Part::servingBottom, spec.servingColorBottom.value_or(spec.servingColor.value_or(plainLimb)));
    set(Part::peep, scheme.secondary);
    set(Part::pin, scheme.primary);
    set(Part::dimension, scheme.tertiary);
    set(Part::accessory, 0xFF2B2D31);
    return c;
}
