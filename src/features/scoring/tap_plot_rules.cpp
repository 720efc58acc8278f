/*
 * Turns taps into edits of a list of plotted hits and words the matching prompts. applyTap() first
 * asks nearestMark() for a mark under the tap, and only a tap that finds none can add one.
 */
#include "features/scoring/tap_plot_rules.h"

namespace TapPlotRules {

std::optional<int> nearestMark(const QList<PlottedHit> &hits, QPointF at)
{
    // Starting at the squared limit, 0.0025, lets one comparison serve as both range check and
    // minimum search; at equal distances the earlier mark stays.
    double best = removeRadius * removeRadius;
    std::optional<int> found;
    for (int i = 0; i < hits.size(); ++i) {
        const QPointF d = hits[i].hit - at;
        const double squared = d.x() * d.x() + d.y() * d.y();
        if (squared < best) {
            best = squared;
            found = i;
        }
    }
    return found;
}

TapOutcome applyTap(QList<PlottedHit> &hits, const PlottedHit &tap, std::optional<int> arrowCount)
{
    if (const std::optional<int> mark = nearestMark(hits, tap.hit)) {
        hits.removeAt(*mark);
        return TapOutcome::removed;
    }
    // Checked after the removal, so a full plot can still be corrected. Without an arrowCount
    // there is no limit.
    if (arrowCount && hits.size() >= *arrowCount)
        return TapOutcome::full;
    hits << tap;
    return TapOutcome::added;
}

QString instruction(int marks, std::optional<int> arrowCount)
{
    if (!arrowCount)
        return QStringLiteral("Tap where each arrow landed -- %1 marked so far. Tap an existing mark to remove it.")
            .arg(marks);
    return QStringLiteral("%1 of %2 arrows marked. Tap an existing mark to remove it.").arg(marks).arg(*arrowCount);
}

QString fullMessage(int arrowCount)
{
    return QStringLiteral("Already marked all %1 arrows -- remove one first if this needs fixing.").arg(arrowCount);
}

} // namespace TapPlotRules
