/*
 * Collects plotted arrow hits from rounds and photo groups into sessions, measures their grouping,
 * and words the findings and a sight correction. Hits are kept in two forms: native, as shot, and
 * standard, rescaled by distance and face size so that different faces can be compared.
 * gatherSessions returns sessions newest first, and windowOf relies on that order when it takes
 * the latest few. readingText then describes such a window, while sightMove turns one group's
 * centre into a pin movement.
 */
#include "features/tools/groups/group_analysis.h"

#include "features/scoring/scoring_system.h"
#include "features/tools/common/tool_formats.h"
#include "features/tools/groups/group_scale.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace groups {
namespace {

// Stands in wherever a 3D hit has no known distance. The texts below spell out "20 yd" themselves,
// so they have to change together with this value.
constexpr double threeDDistanceYd = 20.0;
constexpr double yardsPerMetre = 1.0 / 0.9144;

QString noDecimals(double value)
{
    return QString::number(value, 'f', 0);
}

// One leg of a multi-distance round while it is gathered.
struct LegGroup
{
    QList<QPointF> native;
    QList<QPointF> standard;
    int score = 0;
};

// Both point lists must be complete before this call, because the statistics are computed once
// from them and not updated afterwards.
GroupSession finished(GroupSession session)
{
    session.stats = GroupStats::of(session.standardPoints);
    session.nativeStats = GroupStats::of(session.nativePoints);
    return session;
}

// Appends at most one session for a single-distance or 3D round, and one per leg with plotted
// arrows for a multi-distance round. A round without plotted hits adds nothing.
void gatherRound(const ShootRound &round, const GatherInput &input, QList<GroupSession> &out)
{
    const bool threeD = round.isThreeD();
    const RoundFormat &builtIn = RoundFormat::byId(round.format);
    const bool multi = builtIn.multiDistance();

    QList<QPointF> native;
    QList<QPointF> standard;
    // Keyed by leg index, so the sessions come out in leg order. A leg gets an entry only when its
    // first plotted arrow is met.
    std::map<int, LegGroup> legs;
    std::optional<QString> score;
    int hitsCounted = 0;
    int hitsWithDistance = 0;

    for (const RoundArcher &archer : round.archers) {
        // Without a profile the hits of all archers in the round are pooled.
        if (input.profileId && archer.profileId != input.profileId)
            continue;
        for (const auto &[target, hit] : archer.hits) {
            native.append(hit);
            if (!threeD) {
                standard.append(ringToStandard(hit, builtIn));
                continue;
            }
            ++hitsCounted;
            // The assumed distance holds unless the course supplies a positive yardage for this
            // target. Only such hits raise hitsWithDistance, which later tells full, partial and
            // absent course distances apart.
            double distance = threeDDistanceYd;
            if (input.yardsFor) {
                const std::optional<double> yards = input.yardsFor(round.courseId, target);
                if (yards && *yards > 0) {
                    distance = *yards;
                    ++hitsWithDistance;
                }
            }
            standard.append(toStandardFace(hit, distance, vitalsRadiusIn));
        }
        for (const auto &[endIndex, arrows] : archer.ends) {
            for (const auto &[arrowIndex, arrow] : arrows) {
                Q_UNUSED(arrowIndex);
                // An arrow scored without a plotted position has nothing to measure, so it is
                // skipped here and also stays out of the leg's score.
                if (!arrow.hit)
                    continue;
                if (!multi) {
                    native.append(*arrow.hit);
                    standard.append(ringToStandard(*arrow.hit, builtIn));
                    continue;
                }
                LegGroup &leg = legs[builtIn.legIndexForEnd(endIndex)];
                // Distance and face size can differ between legs, so the scaling uses the format
                // as it stands at this end and not the round as a whole.
                const RoundFormat atEnd = builtIn.forEnd(endIndex);
                leg.native.append(*arrow.hit);
                leg.standard.append(toStandardFace(*arrow.hit, atEnd.distanceYd(), atEnd.faceRadiusIn()));
                leg.score += arrow.value;
            }
        }
        if (!native.isEmpty())
            score = QString::number(archer.total());
    }

    if (multi) {
        const QList<RoundLeg> legList = builtIn.legList();
        for (const auto &[k, leg] : legs) {
            GroupSession session;
            session.date = round.startedAt;
            // The last leg's label is the fallback for an index beyond the leg list.
            session.label = round.name + QStringLiteral(" · ") + legList.value(k, legList.last()).label();
            session.nativePoints = leg.native;
            session.standardPoints = leg.standard;
            session.format = builtIn.forEnd(builtIn.firstEndOfLeg(k));
            session.score = QString::number(leg.score);
            out.append(finished(std::move(session)));
        }
        return;
    }
    if (native.isEmpty())
        return;
    GroupSession session;
    session.date = round.startedAt;
    session.label = round.name;
    session.nativePoints = std::move(native);
    session.standardPoints = std::move(standard);
    // A session without a format is what marks it as 3D for trendNote, so the format must stay
    // unset here.
    if (!threeD)
        session.format = builtIn;
    session.score = score;
    if (threeD) {
        session.systemId = ScoringSystem::byId(round.scoringSystem).id();
        // With five hits of which three have a yardage, the result is "some". The test for no hits
        // comes first, since zero would otherwise equal zero and read as "all".
        if (hitsCounted == 0 || hitsWithDistance == 0)
            session.courseDistances = CourseDistances::none;
        else if (hitsWithDistance == hitsCounted)
            session.courseDistances = CourseDistances::all;
        else
            session.courseDistances = CourseDistances::some;
    }
    out.append(finished(std::move(session)));
}

void gatherPhotoGroup(const PhotoGroupSession &group, QList<GroupSession> &out)
{
    if (group.hits.isEmpty())
        return;
    const RoundFormat &format = RoundFormat::byId(group.formatId);
    // A format that is not shot in ends is treated as 3D.
    const bool threeD = !format.isEnds();
    GroupSession session;
    session.date = group.recordedAt;
    session.label = threeD ? QStringLiteral("3D target group") : format.name() + QStringLiteral(" group");
    // The assumed distance is used for scaling only. The session stores the original optional
    // value further down, so trendNote can tell an entered distance from an assumed one.
    const double distance = group.distanceYd.value_or(threeDDistanceYd);
    for (const PlottedHit &hit : group.hits) {
        session.nativePoints.append(hit.hit);
        session.standardPoints.append(threeD ? toStandardFace(hit.hit, distance, vitalsRadiusIn)
                                             : ringToStandard(hit.hit, format));
    }
    if (!threeD)
        session.format = format;
    session.photoId = group.id;
    if (threeD) {
        session.systemId = ScoringSystem::byId(u"asa").id();
        session.distanceYd = group.distanceYd;
    }
    out.append(finished(std::move(session)));
}

} // namespace

QPointF ringToStandard(QPointF position, const RoundFormat &format)
{
    return toStandardFace(position, format.distanceYd(), format.faceRadiusIn());
}

QList<GroupSession> gatherSessions(const GatherInput &input)
{
    QList<GroupSession> gathered;
    // Only an estimate, since a multi-distance round can add several sessions and an empty one
    // none.
    gathered.reserve(input.rounds.size() + input.photoGroups.size());
    for (const ShootRound &round : input.rounds) {
        if (input.thisRoundOnly && round.id != input.roundId)
            continue;
        gatherRound(round, input, gathered);
    }
    // Photo groups join only when a profile is selected and the view is not limited to a single
    // round.
    if (!input.thisRoundOnly && input.profileId) {
        for (const PhotoGroupSession &group : input.photoGroups)
            gatherPhotoGroup(group, gathered);
    }
    // Newest first, equal dates in gathering order; the sessions are large, so their
    // order is found first and each is moved once.
    std::vector<qsizetype> order(size_t(gathered.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&all = std::as_const(gathered)](qsizetype a, qsizetype b) { return all[a].date > all[b].date; });
    QList<GroupSession> sessions;
    sessions.reserve(gathered.size());
    // The order holds each index once, so no session is read after it has been moved away.
    for (const qsizetype i : order)
        sessions.append(std::move(gathered[i]));
    return sessions;
}

QString GroupSession::trendNote() const
{
    const QString size = percentText(stats.rmsRadius) + QLatin1Char('%');
    if (format) {
        QString note = QStringLiteral("Shown on the face it was shot at. In your totals and trends this counts as a ")
                       + size + QStringLiteral(" group on the standard face, allowing for the size of this face");
        const QString distance = format->distanceLabel();
        if (!distance.isEmpty())
            note += QStringLiteral(", ") + distance + QStringLiteral(" away");
        return note + QLatin1Char('.');
    }
    const QString assumed = QStringLiteral("20 yd");
    QString how;
    // A distance entered for the group takes precedence over the course yardages, and the 20 yd
    // assumption is the last resort.
    if (distanceYd)
        how = QStringLiteral("using the ") + QString::number(roundAway(*distanceYd)) + QStringLiteral(" yd you entered");
    else if (courseDistances == CourseDistances::all)
        how = QStringLiteral("using the yardage set for each target on your course");
    else if (courseDistances == CourseDistances::some)
        how = QStringLiteral("using your course yardages where it has them, and ") + assumed
              + QStringLiteral(" where it does not");
    else
        how = QStringLiteral("assuming ") + assumed
              + QStringLiteral(", because no distance was given. Add the distance when you mark a group to make this exact");
    return QStringLiteral("Shown on the 3D target it was shot at. It counts in your trends as a ") + size
           + QStringLiteral(" group on the standard face, ") + how + QLatin1Char('.');
}

// Walks the window backwards, because groups are stored newest first and the points are returned
// oldest first. Groups of fewer than four arrows are left out as too small to give a size.
QList<GroupPoint> GroupWindow::trendPoints() const
{
    QList<GroupPoint> points;
    for (auto it = groups.crbegin(); it != groups.crend(); ++it) {
        if (it->stats.count >= 4)
            points.append({it->date, it->stats});
    }
    return points;
}

GroupWindow windowOf(const QList<GroupSession> &sessions, Window window)
{
    GroupWindow result;
    const qsizetype size = window == Window::last5 ? 5 : window == Window::last10 ? 10 : sessions.size();
    // Takes from the front, which is the newest end only if the sessions are sorted as
    // gatherSessions leaves them. The minimum covers a list shorter than the window.
    result.groups = sessions.mid(0, std::min(size, sessions.size()));

    QList<QPointF> all;
    QList<GroupPoint> points;
    double qualifyingSum = 0.0;
    for (const GroupSession &group : std::as_const(result.groups)) {
        all.append(group.standardPoints);
        points.append({group.date, group.stats});
        // Groups of fewer than four arrows still feed the pooled statistics but not the typical
        // size. Sizes of 0.2 and 0.3 from full groups and 0.9 from a three-arrow group give a
        // typical size of 0.25.
        if (group.stats.count >= 4) {
            ++result.qualifying;
            qualifyingSum += group.stats.rmsRadius;
        }
    }
    // Pooling the points, rather than averaging group sizes, also captures how far the groups lie
    // from one another.
    result.pooled = GroupStats::of(all);
    // With no group large enough, the pooled size stands in and a division by zero is avoided.
    result.typical = result.qualifying > 0 ? qualifyingSum / result.qualifying : result.pooled.rmsRadius;
    // Unlike trendPoints, this list is newest first and still includes the small groups.
    result.trend = GroupTrend::of(std::move(points));
    return result;
}

QString readingText(const GroupWindow &window)
{
    QStringList sentences;
    const GroupStats &pooled = window.pooled;
    if (pooled.count < 6) {
        sentences << QStringLiteral("Only ") + QString::number(pooled.count) + QStringLiteral(" arrow")
                         + (pooled.count == 1 ? QString() : QStringLiteral("s"))
                         + QStringLiteral(" marked so far. Mark a few full groups before reading much into the pattern.");
    }
    // The qualifying count guarantees that the search below finds a group, so tightest is not null
    // when it is read.
    if (window.groups.size() >= 2 && window.qualifying > 0) {
        const GroupSession *tightest = nullptr;
        for (const GroupSession &group : window.groups) {
            if (group.stats.count < 4)
                continue;
            // A strict comparison keeps the first of equally tight groups, the more recent one in
            // this order.
            if (!tightest || group.stats.rmsRadius < tightest->stats.rmsRadius)
                tightest = &group;
        }
        sentences << QStringLiteral("Your tightest group was ") + percentText(tightest->stats.rmsRadius)
                         + QStringLiteral("% on ") + toolfmt::monthDay(tightest->date) + QLatin1Char('.');
    }
    const GroupTrend &trend = window.trend;
    switch (trend.direction) {
    case TrendDirection::tighter:
        sentences << QStringLiteral("Your groups are getting tighter: ") + percentText(trend.earlyMean)
                         + QStringLiteral("% earlier, ") + percentText(trend.lateMean) + QStringLiteral("% lately.");
        break;
    case TrendDirection::looser:
        sentences << QStringLiteral("Your groups have opened up: ") + percentText(trend.earlyMean)
                         + QStringLiteral("% earlier, ") + percentText(trend.lateMean)
                         + QStringLiteral("% lately. Fatigue, a form change or equipment are the usual causes.");
        break;
    case TrendDirection::steady:
        sentences << QStringLiteral("Your group size is holding steady at about ") + percentText(window.typical)
                         + QStringLiteral("%.");
        break;
    case TrendDirection::notEnough:
        sentences << QStringLiteral(
            "Mark at least four groups of four or more arrows to see whether your grouping is getting tighter.");
        break;
    }
    // Complements the warning for fewer than six arrows at the top: a reading contains either that
    // warning or a statement about the centre, not both.
    if (pooled.count >= 6) {
        // The offset is a fraction of the standard face radius. A centre at 0.05 and -0.12 gives
        // 0.13, which passes the 0.12 limit, and the larger vertical part makes it "low". Equal
        // parts are reported as left or right.
        const double e = std::hypot(pooled.centreX, pooled.centreY);
        if (e >= 0.12) {
            QString direction;
            if (std::abs(pooled.centreY) > std::abs(pooled.centreX))
                direction = pooled.centreY > 0 ? QStringLiteral("high") : QStringLiteral("low");
            else
                direction = pooled.centreX > 0 ? QStringLiteral("right") : QStringLiteral("left");
            sentences << QStringLiteral("Your groups centre ") + direction + QStringLiteral(" of the middle by about ")
                             + percentText(e)
                             + QStringLiteral("% of the standard face radius. If your groups are tight, that is a sight "
                                              "adjustment; if they are wide, work on consistency first.");
        } else {
            sentences << QStringLiteral("Your groups centre on the face: sight and form agree.");
        }
    }
    return sentences.join(QStringLiteral("\n\n"));
}

std::optional<SightMarkEntry> nearestMark(const QList<SightMarkEntry> &marks, double distanceYd)
{
    const SightMarkEntry *best = nullptr;
    double bestGap = 0.0;
    for (const SightMarkEntry &mark : marks) {
        // Marks are compared in yards whatever their unit: 18 m becomes about 19.7 yd.
        const double yards = mark.unit == DistanceUnit::meters ? mark.distance * yardsPerMetre : mark.distance;
        const double gap = std::abs(yards - distanceYd);
        // On a tie the earlier mark in the list wins.
        if (!best || gap < bestGap) {
            best = &mark;
            bestGap = gap;
        }
    }
    // A mark exactly 5 yd away is still accepted. An empty list leaves best null and also ends
    // here.
    if (!best || bestGap > 5.0)
        return std::nullopt;
    return *best;
}

// Works out the pin movement that brings a group's centre to the middle. The centre must be given
// as a fraction of the face radius, because it is multiplied by that radius to get inches. Bow and
// distance are stored in the result before the early return, so they are present even when the
// advice is to leave the sight alone.
SightSuggestion sightMove(const GroupStats &stats, const std::optional<RoundFormat> &format, int count,
                          const std::optional<BowProfile> &bow, const QList<SightMarkEntry> &marks)
{
    SightSuggestion result;
    result.bow = bow;
    const double r = format ? format->faceRadiusIn() : vitalsRadiusIn;
    // The assumed 20 yd also covers a format whose distance is not positive, which keeps d above
    // zero for the divisions below.
    const double d = format && format->distanceYd() > 0 ? format->distanceYd() : threeDDistanceYd;
    result.distanceYd = d;

    const double dx = stats.centreX * r;
    const double dy = stats.centreY * r;
    const double off = std::hypot(dx, dy);
    // Within 8 % of the face radius the offset is not worth a correction: on a face of 8 in radius
    // that is 0.64 in.
    if (off < 0.08 * r) {
        result.advice = QStringLiteral("Your latest group centres within ") + QString::number(0.08 * r, 'f', 1)
                        + QStringLiteral(" in of the middle over ") + QString::number(count)
                        + QStringLiteral(" arrows. Leave the sight alone.");
        return result;
    }

    const bool hasRadius = bow && bow->sightRadiusIn > 0;
    const double s = hasRadius ? bow->sightRadiusIn : 7.0;
    const bool hasClick = bow && bow->clickValueIn && *bow->clickValueIn > 0;
    // The fallback of 1/64 in and the check for a positive click value keep c above zero, so the
    // click counts can divide by it.
    const double c = hasClick ? *bow->clickValueIn : 1.0 / 64.0;
    // Similar triangles: the pin's offset relates to the sight radius as the group's offset does
    // to the distance, with 36 turning yards into inches. A group 2 in high at 20 yd with a 30 in
    // sight radius needs 2 * 30 / 720 = 0.083 in, about 5 clicks of 1/64 in.
    const double v = dy * s / (36.0 * d);
    const double h = dx * s / (36.0 * d);

    // The pin follows the group: raising it for a high group makes the archer hold the bow lower,
    // which brings the arrows down. The sign of the offset gives the words, so the numbers are
    // printed as absolute values.
    const auto verticalLine = [&] {
        return (dy > 0 ? QStringLiteral("high") : QStringLiteral("low")) + QLatin1Char(' ')
               + QString::number(std::abs(dy), 'f', 1) + QStringLiteral(" in → move the pin ")
               + (dy > 0 ? QStringLiteral("UP") : QStringLiteral("DOWN")) + QLatin1Char(' ')
               + QString::number(std::abs(v), 'f', 3) + QStringLiteral(" in (~")
               + QString::number(roundAway(std::abs(v) / c)) + QStringLiteral(" clicks)");
    };
    const auto horizontalLine = [&] {
        return (dx > 0 ? QStringLiteral("right") : QStringLiteral("left")) + QLatin1Char(' ')
               + QString::number(std::abs(dx), 'f', 1) + QStringLiteral(" in → move the pin ")
               + (dx > 0 ? QStringLiteral("RIGHT") : QStringLiteral("LEFT")) + QLatin1Char(' ')
               + QString::number(std::abs(h), 'f', 3) + QStringLiteral(" in (~")
               + QString::number(roundAway(std::abs(h) / c)) + QStringLiteral(" clicks)");
    };
    QStringList lines;
    // Each axis is tested at 6 %, against 8 % for the whole offset. Offsets of 0.058 on both axes
    // combine to about 0.082, which passes the first check while neither axis passes its own.
    if (std::abs(dy) >= 0.06 * r)
        lines << verticalLine();
    if (std::abs(dx) >= 0.06 * r)
        lines << horizontalLine();
    // Off the middle as a whole while neither axis alone is: name the larger one.
    if (lines.isEmpty())
        lines << (std::abs(dy) >= std::abs(dx) ? verticalLine() : horizontalLine());

    QString advice = QStringLiteral("Sight suggestion from your latest group (")
                     + (format ? format->name() : QStringLiteral("3D, assuming 20 yd")) + QStringLiteral(", ")
                     + noDecimals(d) + QStringLiteral(" yd, sight radius ") + QString::number(s, 'f', 1)
                     + QStringLiteral(" in") + (hasRadius ? QString() : QStringLiteral(" assumed")) + QStringLiteral(", ")
                     + (hasClick ? QString::number(c, 'f', 3) + QStringLiteral(" in clicks")
                                 : QStringLiteral(" assumed 1/64 in clicks -- set this sight's real click value under "
                                                  "Profile > Gear for exact counts"))
                     + QStringLiteral("): it averages ") + lines.join(QStringLiteral("; ")) + QLatin1Char('.');

    // Without a bow the logged marks are not consulted.
    const std::optional<SightMarkEntry> mark = bow ? nearestMark(marks, d) : std::nullopt;
    if (mark) {
        // The mark is quoted in the unit it was logged in, although it was matched in yards.
        advice += QStringLiteral(" Your logged ") + noDecimals(mark->distance) + QLatin1Char(' ')
                  + (mark->unit == DistanceUnit::meters ? QStringLiteral("m") : QStringLiteral("yd"))
                  + QStringLiteral(" mark is ") + QString::number(mark->markValue, 'f', 2)
                  + QStringLiteral(" -- follow the arrows from there and log whatever it reads once it groups where "
                                   "you want.");
    } else {
        advice += QStringLiteral(" Follow the arrows -- move the pin toward the group.");
    }
    // A group of 15 or more arrows is taken as firm enough for one confirming end, and a smaller
    // one asks for more shooting.
    advice += QStringLiteral(" Shoot ") + (count > 14 ? QStringLiteral("one confirming end") : QStringLiteral("a couple more ends"))
              + QStringLiteral(" after the move.");
    result.advice = advice;
    return result;
}

} // namespace groups
