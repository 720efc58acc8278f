#pragma once

#include "data/models/photo_group_session.h" // PlottedHit: one arrow of a plotted group

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// What the tap plot and group photo screens hand back to their openers.
struct PhotoGroupResult
{
    QString formatId;
    std::optional<double> distanceYd;
    QList<PlottedHit> hits;
};

// The marks of a tap plot: a tap near a mark removes it, else it adds one up to the limit.
namespace TapPlotRules {

inline constexpr double removeRadius = 0.05;

// Index of the earliest mark strictly closer than 0.05 units, or nothing.
std::optional<int> nearestMark(const QList<PlottedHit> &hits, QPointF at);

enum class TapOutcome { removed, added, full };
// Applies a tap to `hits`; `arrowCount` limits additions, never removals.
TapOutcome applyTap(QList<PlottedHit> &hits, const PlottedHit &tap, std::optional<int> arrowCount);

QString instruction(int marks, std::optional<int> arrowCount);
QString fullMessage(int arrowCount);

} // namespace TapPlotRules
