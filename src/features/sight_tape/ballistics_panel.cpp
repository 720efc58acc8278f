/*
 * Turns a trajectory engine and the user's typed inputs into finished text for a panel, without
 * keeping state between calls. build() first brings the inputs into range, then fills one section
 * after another from the same distance, angle, wind and row list. Engine errors are caught close
 * to the call that raised them, so one unreachable distance does not empty the other sections.
 * Distances follow the chosen unit, while drift, drop and gaps stay in inches and wind in mph.
 */
#include "features/sight_tape/ballistics_panel.h"

#include "ballistics/ballistics_error.h"
#include "features/sight_tape/tape_input.h"
#include "support/number_rules.h"

#include <algorithm>
#include <cmath>

namespace {

QString f(double v, int dp)
{
    return fmt(v, dp);
}

} // namespace

QString BallisticsPanel::clockText(int clock)
{
    switch (clock) {
    case 3: return QStringLiteral("3 o'clock (from your right)");
    case 6: return QStringLiteral("6 o'clock (from behind you)");
    case 9: return QStringLiteral("9 o'clock (from your left)");
    case 12: return QStringLiteral("12 o'clock (from the target)");
    default: return QString::number(clock) + QStringLiteral(" o'clock");
    }
}

std::vector<double> BallisticsPanel::rowDistances(double maxDistance)
{
    std::vector<double> rows;
    // A limit of 65 gives 10 to 60, and a limit below 10 gives no rows. The small tolerance keeps
    // the last row when the limit falls a rounding error short of a multiple of 10.
    for (double d = 10; d <= maxDistance + 1e-9; d += 10)
        rows.push_back(d);
    return rows;
}

std::vector<double> BallisticsPanel::holdDistances(const std::vector<double> &pins, double maxDistance)
{
    if (pins.empty())
        return {};
    const double lo = *std::min_element(pins.begin(), pins.end());
    const double hi = *std::max_element(pins.begin(), pins.end());
    // The range runs from the 5-step at or below the nearest pin to one step past the farthest,
    // within the limit. Pins at 23 and 47 with a limit of 80 give 20, 25 and so on to 55. A single
    // pin at 60 with a limit of 50 starts beyond its end and gives an empty list.
    const double start = std::max(5.0, 5 * std::floor(lo / 5));
    const double end = std::min(maxDistance, 5 * std::ceil(hi / 5) + 5);
    std::vector<double> out;
    for (double d = start; d <= end + 1e-9; d += 5)
        out.push_back(d);
    return out;
}

BallisticsPanel BallisticsPanel::build(const TrajectoryEngine &engine, bool metric, double maxDistanceIn,
                                       const BallisticsInputs &in)
{
    BallisticsPanel p;
    const QString u = metric ? QStringLiteral("m") : QStringLiteral("yd");
    p.unit = u;
    // A non-finite limit becomes 80 before the clamp, because clamping NaN gives NaN back and
    // rowDistances() would then return no rows.
    const double maxDistance = std::clamp(std::isfinite(maxDistanceIn) ? maxDistanceIn : 80, 1.0, 300.0);
    const double a = std::clamp(parseNum(in.cutDistance, 40), 1.0, 300.0);
    const double theta = std::clamp(parseNum(in.cutAngle, 0), -85.0, 85.0);
    const double windText = parseNum(in.windSpeed, 0);
    // The wind speed is not clamped; a non-finite one counts as calm. A non-finite clock falls
    // back to 3, which clockText() names as wind from the right.
    const double w = std::isfinite(windText) ? windText : 0;
    const double clock = std::isfinite(in.clock) ? in.clock : 3;
    const std::vector<double> rows = rowDistances(maxDistance);

    // Angle cut.
    try {
        const double c = engine.shootForDistance(metric, theta, a);
        // The cosine figure is there for comparison only. At 40 and 30 degrees it reads 34.6; if
        // the engine answers 34.9, that is the mark to shoot for and the last number shows 5.1.
        p.cutTitle = QStringLiteral("Shoot for %1 %2").arg(f(c, 1), u);
        p.cutSubtitle = QStringLiteral("The simple cosine rule would say %1 %2. Your rangefinder said %3 %2, so the real "
                                       "answer is %4 %2 less.")
                            .arg(f(std::cos(theta * M_PI / 180) * a, 1), u, f(a, 1), f(a - c, 1));
    } catch (const BallisticsError &) {
        p.cutTitle = QStringLiteral("Out of reach");
    }

    // Wind hold.
    const double x = TrajectoryEngine::crosswindComponent(w, clock);
    // The sign of x carries the side, positive from the right, so the speed is printed without it.
    // At exactly 0 no side is named.
    p.crosswindLine = QStringLiteral("Crosswind %1 mph ").arg(f(std::abs(x), 1));
    if (x > 0)
        p.crosswindLine += QStringLiteral("from the right \u2192 hold right");
    else if (x < 0)
        p.crosswindLine += QStringLiteral("from the left \u2192 hold left");
    // Yards per metre, needed because a minute of angle spans 1.047 inches at 100 yards. A drift
    // of 5 inches at 50 yd gives 5 / 1.047 / 50 * 100, or 9.6 MOA; at 50 m the distance counts as
    // 54.68 yd and the hold is 8.7 MOA.
    const double m = metric ? 1.0936 : 1;
    for (double d : rows) {
        double drift = 0;
        try {
            drift = std::abs(engine.windDriftIn(metric, x, d));
        } catch (const BallisticsError &) {
        }
        PanelRow r{f(d, 0) + QLatin1Char(' ') + u, f(drift, 1) + QStringLiteral(" in"), {}, {}};
        // The choice below knows only right and left, so a row without drift must skip it or it
        // would name a side.
        if (drift != 0)
            r.trailing = QStringLiteral("hold %1 %2 MOA").arg(x > 0 ? QStringLiteral("right") : QStringLiteral("left"),
                                                             f(drift / 1.047 / (d * m) * 100, 1));
        p.windRows.push_back(r);
    }

    // Downrange.
    p.downrangeHead = {u, QStringLiteral("fps"), QStringLiteral("drop in"), QStringLiteral("time s"),
                       QStringLiteral("energy ft\u00B7lb"), QStringLiteral("momentum")};
    for (double d : rows) {
        try {
            const DownrangePoint pt = engine.downrange(metric, d);
            p.downrangeRows.push_back({f(d, 0), f(pt.speedFps, 0), f(pt.dropIn, 1), f(pt.timeS, 2),
                                       f(pt.energyFtLb, 1), f(pt.momentum, 3)});
        } catch (const BallisticsError &) {
            // A distance the engine fails on keeps its row, with a dash and blank cells, so the
            // row still has the six cells that downrangeHead names.
            p.downrangeRows.push_back({f(d, 0), QStringLiteral("\u2013"), {}, {}, {}, {}});
        }
    }
    p.launchNote = QStringLiteral("Launch: %1 ft\u00B7lb of energy, momentum %2 slug\u00B7ft/s. Energy is the arrow's "
                                  "hitting power; momentum (weight \u00D7 speed) is what carries it through the target. "
                                  "Drop is below the arrow's line of departure.")
                       .arg(f(TrajectoryEngine::kineticEnergyFtLb(engine.arrowGrains(), engine.launchSpeedFps()), 1),
                            f(TrajectoryEngine::momentum(engine.arrowGrains(), engine.launchSpeedFps()), 3));

    // Cut chart.
    p.cutHead = {u};
    // These angles are not passed to cutChart(), so the list must match the columns it returns, in
    // number and order.
    for (int angle : {10, 20, 30, 40, 50})
        p.cutHead << QString::number(angle) + QStringLiteral("\u00B0");
    try {
        // The chart comes from a single call, so an error here leaves cutRows empty instead of
        // partly filled. A single value that is not finite only turns its own cell into a dash.
        const auto chart = engine.cutChart(rows, metric);
        for (std::size_t i = 0; i < rows.size() && i < chart.size(); ++i) {
            QStringList row{f(rows[i], 0)};
            for (double v : chart[i])
                row << (std::isfinite(v) ? f(v, 1) : QStringLiteral("\u2013"));
            p.cutRows.push_back(row);
        }
    } catch (const BallisticsError &) {
    }

    // Full shot.
    p.todayCaption = QStringLiteral("Leave blank when the tape was made for today's air (%1 ft).")
                         .arg(f(engine.densityAltitudeFt(), 0));
    const bool todayGiven = !in.todayDa.trimmed().isEmpty();
    // Today's density altitude falls back to the engine's own when the field is blank or its
    // number is not finite, so the engine copy below always gets a finite altitude if the engine's
    // own is finite.
    const double todayDa =
        todayGiven && std::isfinite(parseNum(in.todayDa, engine.densityAltitudeFt()))
            ? parseNum(in.todayDa, engine.densityAltitudeFt())
            : engine.densityAltitudeFt();
    try {
        const TrajectoryEngine today = todayGiven ? engine.copyWith({.densityAltitudeFt = todayDa}) : engine;
        // The two engines have different parts: today's air flies the arrow, while the engine
        // passed in stands for the air the tape was made in. Swapping them would give the mark for
        // the opposite case. With a blank field both are the same.
        const std::optional<ShotSolution> s = today.solveShot(metric, engine, theta, a, clock, w);
        // An empty solution and a BallisticsError mean the same to the user, so the catch below
        // sets the same flag and title.
        if (!s) {
            p.fullShotOutOfReach = true;
            p.fullShotTitle = QStringLiteral("This arrow cannot get to a target %1 %2 away at %3\u00B0.")
                                  .arg(f(a, 0), u, f(theta, 0));
        } else {
            p.fullShotTitle = QStringLiteral("Hold the %1 %2 mark").arg(f(s->shootFor, 1), u);
            const QString sub = todayGiven ? QStringLiteral("on a tape made at %1 ft, shooting at %2 ft")
                                                 .arg(f(engine.densityAltitudeFt(), 0), f(todayDa, 0))
                                           : QStringLiteral("for a target %1 %2 along the line of sight").arg(f(a, 0), u);
            p.fullShotRows.push_back({{}, p.fullShotTitle, sub, {}});
            p.fullShotRows.push_back({{}, QStringLiteral("Aim  %1\u00B0 above horizontal").arg(f(s->aimAngleRad * 180 / M_PI, 2)), {}, {}});
            QString drift = QStringLiteral("none");
            // The test is on the wind speed, not on the drift. Wind straight along the shot
            // therefore still prints an amount, and a drift of exactly 0 prints it without a side.
            if (w != 0) {
                drift = f(std::abs(s->driftIn), 1) + QStringLiteral(" in ");
                if (s->driftIn > 0)
                    drift += QStringLiteral("to the left");
                else if (s->driftIn < 0)
                    drift += QStringLiteral("to the right");
            }
            p.fullShotRows.push_back({{}, QStringLiteral("Wind drift  ") + drift, {}, {}});
            p.fullShotRows.push_back({{}, QStringLiteral("Flight time  %1 s").arg(f(s->timeS, 3)), {}, {}});
            p.fullShotRows.push_back({{}, QStringLiteral("Speed on arrival  %1 fps (left the bow at %2)")
                                              .arg(f(s->arrivalFps, 0), f(s->launchFps, 0)), {}, {}});
            p.fullShotRows.push_back({{}, QStringLiteral("Energy  %1 ft\u00B7lb on arrival, %2 at launch")
                                              .arg(f(s->arrivalEnergyFtLb, 1), f(s->launchEnergyFtLb, 1)), {}, {}});
            p.fullShotRows.push_back({{}, QStringLiteral("Peak height  %1 in above the line of sight, %2 %3 along it")
                                              .arg(f(s->peakIn, 1), f(s->peakAlong, 0), u),
                                      QStringLiteral("Check it clears branches on the way."), {}});
        }
    } catch (const BallisticsError &) {
        p.fullShotOutOfReach = true;
        p.fullShotTitle = QStringLiteral("This arrow cannot get to a target %1 %2 away at %3\u00B0.")
                              .arg(f(a, 0), u, f(theta, 0));
    }

    // Range forgiveness.
    const double zoneText = parseNum(in.zoneSize, metric ? 40 : 16);
    const double zone = std::isfinite(zoneText) ? zoneText : (metric ? 40 : 16);
    try {
        // The engine takes the zone size in metres, while the user types centimetres or inches.
        // The defaults come out nearly equal: 40 cm is 0.4 m and 16 in is 0.4064 m.
        const std::optional<RangeForgiveness> r =
            engine.rangeForgiveness(metric, theta, a, zone * (metric ? 0.01 : 0.0254));
        if (!r) {
            p.forgivenessOutOfReach = true;
            p.forgivenessTitle = QStringLiteral("Nothing to work out for a target %1 %2 away at %3\u00B0.")
                                     .arg(f(a, 0), u, f(theta, 0));
        } else {
            p.forgivenessTitle = QStringLiteral("Up to %1 %2").arg(f(r->forgiveness(), 1), u);
            // Both margins are measured from the mark to shoot for, not from the target distance.
            // With a mark of 38 and limits of 36.5 and 39.2, the text reads 1.5 too short or 1.2
            // too long.
            p.forgivenessSubtitle = QStringLiteral("%1 %2 too short or %3 %2 too long keeps the arrow in the zone; the "
                                                   "safe error either way is %4 %2.")
                                        .arg(f(r->shootFor - r->shortLimit, 1), u, f(r->longLimit - r->shootFor, 1),
                                             f(r->safeEitherWay(), 1));
        }
    } catch (const BallisticsError &) {
        p.forgivenessOutOfReach = true;
        p.forgivenessTitle =
            QStringLiteral("Nothing to work out for a target %1 %2 away at %3\u00B0.").arg(f(a, 0), u, f(theta, 0));
    }

    // Fixed pins.
    std::vector<double> pins;
    for (double d : TapeInput::distances(in.pins)) {
        // Distances out of range are dropped, not clamped, so 20, 0 and 350 leave only the 20 pin.
        // Clamping would invent a pin the user does not have.
        if (d > 0 && d <= 300)
            pins.push_back(d);
    }
    // This return ends build(), so a section added after the pins would be skipped whenever none
    // are entered. It also keeps an empty list from the pin calculations.
    if (pins.empty()) {
        p.noPins = QStringLiteral("Enter the distances your pins are set for.");
        return p;
    }
    try {
        // Gap rows already added stay in the panel if the hold calculation after them throws.
        for (const PinGap &g : engine.fixedPinGaps(metric, pins))
            p.pinRows.push_back({f(g.distance, 0) + QLatin1Char(' ') + u,
                                 g.gapIn == 0 ? QStringLiteral("top pin")
                                              : f(g.gapIn, 3) + QStringLiteral(" in below the top pin"),
                                 {}, {}});
        for (const FixedPinHold &h : engine.fixedPinHolds(holdDistances(pins, maxDistance), metric, pins)) {
            // A hold under 0.05 inches would print as 0.0, so it reads "on" instead. A hold of
            // 0.06 reads "0.1 in high" and one of -0.06 reads "0.1 in low".
            const QString trailing = std::abs(h.holdIn) >= 0.05
                                         ? f(std::abs(h.holdIn), 1) + QStringLiteral(" in ")
                                               + (h.holdIn > 0 ? QStringLiteral("high") : QStringLiteral("low"))
                                         : QStringLiteral("on");
            p.holdRows.push_back({f(h.distance, 0) + QLatin1Char(' ') + u,
                                  f(h.pinDistance, 0) + QLatin1Char(' ') + u + QStringLiteral(" pin"), {}, trailing});
        }
    } catch (const BallisticsError &) {
    }
    return p;
}
