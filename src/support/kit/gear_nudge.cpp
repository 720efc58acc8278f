/*
 * Chooses the title and body shown when a needed bow or arrow is not active, or nothing when no
 * needed item is missing. It first settles which items are missing and whether they must be added
 * or only chosen, then builds shared sentence parts, and last picks a wording by experience level.
 */
#include "support/kit/gear_nudge.h"

std::optional<GearNudgeText> gearNudge(const GearNudgeInput &in)
{
    // An item counts as missing only when the tool needs it, so a tool that needs just arrows
    // ignores an absent bow.
    const bool missingBow = in.needsBow && !in.activeBowFound;
    const bool missingArrow = in.needsArrow && !in.activeArrowFound;
    if (!missingBow && !missingArrow)
        return std::nullopt;
    // One missing item with a count of zero is enough for the "add" wording, which then covers
    // both. With 2 bows but none active and 0 arrows, the text says to add "bow and arrow".
    const bool add = (missingBow && in.bowCount == 0) || (missingArrow && in.arrowCount == 0);
    const bool both = missingBow && missingArrow;
    const QString what = both ? QStringLiteral("bow and arrow") : missingBow ? QStringLiteral("bow") : QStringLiteral("arrow");
    const QString them = both ? QStringLiteral("them") : QStringLiteral("it");
    const QString hint = in.canTypeNumbers ? QStringLiteral(" You can also type the numbers in by hand below.") : QString();
    const QString experience = in.experience.value_or(QString());

    // The empty body asks for the compact form, so the hint about typing numbers is left out here.
    // GearNudgeText takes the body first and the title second.
    if (experience == QLatin1String("advanced"))
        return GearNudgeText{QString(), add ? QStringLiteral("No ") + what + QStringLiteral(" set up")
                                            : QStringLiteral("No active ") + what};
    if (experience == QLatin1String("intermediate")) {
        if (add)
            return GearNudgeText{QStringLiteral("Add ") + them + QStringLiteral(" under Profile > Gear and this will use ")
                                     + them + QStringLiteral(".") + hint,
                                 QStringLiteral("Add your ") + what};
        return GearNudgeText{QStringLiteral("Set ") + them + QStringLiteral(" under Profile > Gear and this will use ") + them
                                 + QStringLiteral(".") + hint,
                             QStringLiteral("Choose your active ") + what};
    }
    if (experience == QLatin1String("youth")) {
        if (add)
            return GearNudgeText{QStringLiteral("Go to Profile > Gear and add ") + them + QStringLiteral(". This will use ")
                                     + them + QStringLiteral(" after that.") + hint,
                                 QStringLiteral("Add your ") + what + QStringLiteral(" first")};
        return GearNudgeText{QStringLiteral("Pick the ") + what + QStringLiteral(" you shoot in Profile > Gear.") + hint,
                             QStringLiteral("Choose your ") + what};
    }
    // No experience, or a value not matched above, ends here with the fullest wording.
    if (add)
        return GearNudgeText{QStringLiteral("This works from your own ") + what + QStringLiteral(". Add ") + them
                                 + QStringLiteral(" under Profile > Gear (the catalog fills the numbers in for you) and it "
                                                  "will pick ")
                                 + them + QStringLiteral(" up from then on.") + hint,
                             QStringLiteral("Add your ") + what + QStringLiteral(" to get the most from this")};
    return GearNudgeText{QStringLiteral("Pick which ") + what
                             + QStringLiteral(" you are shooting under Profile > Gear and this will use ") + them
                             + QStringLiteral(".") + hint,
                         QStringLiteral("Choose your active ") + what};
}
