/*
 * Supplies a fixed list of shooting faults, each with an explanation and the key of a glossary
 * term, built on the first call and shared by reference afterwards.
 */
#include "features/coaching/common_faults.h"

const QList<CommonFault> &commonFaults()
{
    // Each entry is filled in the order title, text, termKey. All three are strings, so swapping
    // two would still compile. The key is written out rather than derived from the title:
    // "Peeking" points to "follow-through" and "Collapsing at full draw" to "collapsing".
    // Rewording a title therefore leaves its link alone, while a key has to keep matching its
    // term.
    static const QList<CommonFault> faults = {
        {QStringLiteral("Target panic"),
         QStringLiteral("Inability to hold the pin on target and release calmly -- often shows up as snap-shooting or "
                        "freezing. Blank-bale work (shooting with eyes closed or at a bare bale, no target to fixate "
                        "on) is the standard fix."),
         QStringLiteral("target panic")},
        {QStringLiteral("Punching the release"),
         QStringLiteral("This is anticipating the shot and slapping the trigger instead of using back tension. It shows "
                        "up as a low-left group for right-handed shooters (opposite for left)."),
         QStringLiteral("punching the release")},
        {QStringLiteral("Collapsing at full draw"),
         QStringLiteral("Losing back tension and letting your bow arm or draw elbow creep forward before release -- an "
                        "inconsistent anchor and a weak shot."),
         QStringLiteral("collapsing")},
        {QStringLiteral("Peeking"),
         QStringLiteral("Dropping the bow arm or head to watch the shot before the arrow arrives -- pulls the shot off "
                        "line in whatever direction the head moves."),
         QStringLiteral("follow-through")},
        {QStringLiteral("Bow torque"),
         QStringLiteral("Squeezing or twisting the bow hand through the shot -- left-right group spread that will not "
                        "tune away because it is not the bow."),
         QStringLiteral("bow torque")},
    };
    return faults;
}
