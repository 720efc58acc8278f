/*
 * Finds numbered arrows that land away from their group. collect() flattens rounds into shots on
 * one common scale, each tagged with the group it is compared in. analyze() measures each shot
 * from its group's centre in units of that group's own spread, then averages per arrow across
 * groups. Because of that unit, tight and loose groups can be added together. The reports judge
 * themselves through suspect() and leanWords().
 */
#include "coaching/arrow_consistency.h"

#include "features/scoring/round_format.h"
#include "features/tools/groups/group_scale.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

// Smaller groups are left out altogether, whereas an arrow with too few judged shots still gets a
// report, but no suspicion and no words.
constexpr int minGroupShots = 5;
constexpr int minJudgedShots = 4;
constexpr double outlierRatio = 1.6;

// Running sums for one arrow over its groups. The ratio sums are divided by each group's radius
// before adding; sumDx and sumDy stay in face units.
struct Acc
{
    int count = 0;
    int outliers = 0;
    double sumRatio = 0;
    double sumRatioX = 0;
    double sumRatioY = 0;
    double sumDx = 0;
    double sumDy = 0;
};

QString roundKey(const ShootRound &round)
{
    return round.uuid ? *round.uuid : QStringLiteral("round-") + QString::number(round.id);
}

} // namespace

bool ArrowReport::suspect() const
{
    if (count < minJudgedShots)
        return false;
    // Either sign is enough. One outlier in three shots out of the group (0.333) stays under the
    // share, two in five (0.4) pass it.
    return double(outliers) / count >= 0.34 || meanRatio >= 1.3;
}

std::optional<QString> ArrowReport::leanWords() const
{
    if (count < minJudgedShots || lean < 0.6)
        return std::nullopt;
    QStringList words;
    // A direction is named when it is at least half as large as the other. Offsets of 2 right and
    // 0.8 up give only "right"; 2 right and 1.5 up give "high and right".
    if (std::abs(meanDy) >= 0.5 * std::abs(meanDx))
        words << (meanDy >= 0 ? QStringLiteral("high") : QStringLiteral("low"));
    if (std::abs(meanDx) >= 0.5 * std::abs(meanDy))
        words << (meanDx >= 0 ? QStringLiteral("right") : QStringLiteral("left"));
    if (words.isEmpty())
        return std::nullopt;
    return words.join(QStringLiteral(" and ")) + QStringLiteral(" of the rest of your group");
}

QList<ArrowReport> ConsistencyReport::suspects() const
{
    QList<ArrowReport> out;
    // Copying keeps the order of `reports`, so the result stays sorted.
    std::copy_if(reports.cbegin(), reports.cend(), std::back_inserter(out),
                 [](const ArrowReport &r) { return r.suspect(); });
    return out;
}

QList<NumberedShot> ArrowConsistency::collect(const QList<ShootRound> &rounds, const YardsFor &yardsFor,
                                              std::optional<qint64> profileId)
{
    QList<NumberedShot> shots;
    // Only sizes the list in advance; 3D hits without an arrow number are counted here though
    // skipped below.
    qsizetype plotted = 0;
    for (const ShootRound &round : rounds)
        for (const RoundArcher &archer : round.archers)
            if (!profileId || archer.profileId == profileId)
                plotted += round.isThreeD() ? qsizetype(archer.hits.size()) : qsizetype(archer.arrowsShot());
    shots.reserve(plotted);
    for (const ShootRound &round : rounds) {
        const QString key = roundKey(round);
        const bool threeD = round.isThreeD();
        const RoundFormat &format = RoundFormat::byId(round.format);
        const bool multi = !threeD && format.legs().size() >= 2;
        for (const RoundArcher &archer : round.archers) {
            if (profileId && archer.profileId != profileId)
                continue;
            if (threeD) {
                for (const auto &[target, hit] : archer.hits) {
                    const auto number = archer.arrowNos.find(target);
                    if (number == archer.arrowNos.end())
                        continue;
                    // Stands in when the round has no course, no lookup was given, or the lookup
                    // has no positive distance.
                    double yards = 20.0;
                    if (round.courseId && yardsFor) {
                        const std::optional<double> set = yardsFor(*round.courseId, target);
                        if (set && *set > 0)
                            yards = *set;
                    }
                    const QPointF p = toStandardFace(hit, yards, groups::vitalsRadiusIn);
                    shots.append({number->second, key, p.x(), p.y()});
                }
                continue;
            }
            for (const auto &[endIndex, arrows] : archer.ends) {
                const RoundLeg leg = format.legForEnd(endIndex);
                // Each distance of a round forms its own group, so shots at one are not measured
                // from the centre of another.
                const QString groupKey =
                    multi ? key + QStringLiteral("-leg") + QString::number(format.legIndexForEnd(endIndex)) : key;
                // The fallbacks also keep the division below from meeting a zero distance.
                const double r = leg.faceRadiusIn() > 0 ? leg.faceRadiusIn() : groups::standardRadiusIn;
                const double d = leg.distanceYd() > 0 ? leg.distanceYd() : groups::standardDistanceYd;
                // Scales by face radius over distance, so a face twice as large at twice the
                // distance gets the same factor and the offsets stay comparable.
                const double f = r / d * groups::standardScale;
                for (const auto &[arrowIndex, arrow] : arrows) {
                    Q_UNUSED(arrowIndex);
                    if (!arrow.arrowNo || !arrow.hit)
                        continue;
                    shots.append({*arrow.arrowNo, groupKey, arrow.hit->x() * f, arrow.hit->y() * f});
                }
            }
        }
    }
    return shots;
}

ConsistencyReport ArrowConsistency::analyze(const QList<NumberedShot> &shots)
{
    ConsistencyReport result;
    result.shotsCollected = int(shots.size());

    // Groups in order of first appearance, each a list of shot indices.
    std::unordered_map<QString, qsizetype> groupIndex;
    std::vector<std::vector<qsizetype>> groups;
    qsizetype current = -1;
    for (qsizetype i = 0; i < shots.size(); ++i) {
        // A group's shots mostly come one after another: the lookup is for the rest.
        if (current < 0 || shots[i].groupKey != shots[i - 1].groupKey) {
            // The size passed in is the new group's index and is used only if the key is new. Keys
            // A, A, B, A give the groups {0, 1, 3} and {2}, with no lookup for the second shot.
            const auto [it, added] = groupIndex.try_emplace(shots[i].groupKey, qsizetype(groups.size()));
            if (added)
                groups.emplace_back();
            current = it->second;
        }
        groups[std::size_t(current)].push_back(i);
    }

    std::vector<int> arrowOrder;
    std::map<int, Acc> accs;
    std::vector<double> dists;
    for (const std::vector<qsizetype> &group : groups) {
        if (group.size() < std::size_t(minGroupShots))
            continue;
        // Counted before the spread is checked, so a group whose shots all share one point adds to
        // `groups` but not to `shotsUsed`.
        ++result.groups;
        double cx = 0;
        double cy = 0;
        for (qsizetype i : group) {
            cx += shots[i].x;
            cy += shots[i].y;
        }
        const double n = double(group.size());
        cx /= n;
        cy /= n;
        dists.clear();
        double sumSquares = 0;
        for (qsizetype i : group) {
            const double dist = std::hypot(shots[i].x - cx, shots[i].y - cy);
            dists.push_back(dist);
            sumSquares += dist * dist;
        }
        // The group radius is the root mean square distance. Four shots at (0, 0) and one at (5,
        // 0) have their centre at (1, 0), distances 1, 1, 1, 1, 4 and a radius of sqrt(20 / 5) =
        // 2. The last shot has ratio 2 and, since 4 > 1.6 * 2, is an outlier.
        const double rms = std::sqrt(sumSquares / n);
        // Without spread there is no unit to divide by, and no arrow stands out.
        if (rms <= 1e-9)
            continue;
        for (std::size_t k = 0; k < group.size(); ++k) {
            const NumberedShot &shot = shots[group[k]];
            // The map sorts by arrow number, so the order of first appearance is noted separately;
            // it settles ties in the stable sort at the end.
            const auto [it, added] = accs.try_emplace(shot.arrowNo);
            if (added)
                arrowOrder.push_back(shot.arrowNo);
            Acc &acc = it->second;
            const double dist = dists[k];
            ++acc.count;
            acc.sumRatio += dist / rms;
            acc.sumRatioX += (shot.x - cx) / rms;
            acc.sumRatioY += (shot.y - cy) / rms;
            acc.sumDx += shot.x - cx;
            acc.sumDy += shot.y - cy;
            if (dist > outlierRatio * rms)
                ++acc.outliers;
            ++result.shotsUsed;
        }
    }

    for (int arrowNo : arrowOrder) {
        const Acc &acc = accs.at(arrowNo);
        ArrowReport report;
        report.arrowNo = arrowNo;
        report.count = acc.count;
        report.outliers = acc.outliers;
        // The count is at least 1, as an entry is created only together with a shot.
        report.meanRatio = acc.sumRatio / acc.count;
        report.meanDx = acc.sumDx / acc.count;
        report.meanDy = acc.sumDy / acc.count;
        // Offsets in opposite directions cancel: ratios of +1 and -1 along x give a lean of 0 but
        // a mean ratio of 1. A high lean therefore means a steady direction, not mere scatter.
        report.lean = std::hypot(acc.sumRatioX / acc.count, acc.sumRatioY / acc.count);
        result.reports.append(report);
    }
    std::stable_sort(result.reports.begin(), result.reports.end(), [](const ArrowReport &a, const ArrowReport &b) {
        // Suspicion outranks the ratio: an arrow with three shots and a mean ratio of 2 comes
        // after a suspect at 1.3.
        if (a.suspect() != b.suspect())
            return a.suspect();
        return a.meanRatio > b.meanRatio;
    });
    return result;
}
