/*
 * Answers where a scorecard opens, how far a round has got and what its messages say, by counting
 * the arrows and scores stored with each archer. The round's format id picks the way of counting:
 * ring rounds count arrows by end, the others scores by target index. The checks on one end or
 * target feed the search for the starting place, and the counts feed the texts. Nothing is stored
 * here and no round is changed, so each answer reflects the round as passed in.
 */
#include "features/scoring/rounds/round_rules.h"

#include "features/scoring/scoring_system.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace RoundRules {

bool isEndsRound(const ShootRound &round)
{
    return formatOf(round).isEnds();
}

const RoundFormat &formatOf(const ShootRound &round)
{
    return RoundFormat::byId(round.format);
}

int clampIndex(int index, int count)
{
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

double progress(int index, int count)
{
    // Counts the shown item as reached: index 0 of 12 gives 1/12 and index 11 gives a full bar.
    return count <= 0 ? 0.0 : std::clamp(double(index + 1) / count, 0.0, 1.0);
}

int arrowsInEnd(const RoundArcher &archer, int endIndex)
{
    const auto it = archer.ends.find(endIndex);
    return it == archer.ends.end() ? 0 : int(it->second.size());
}

bool endComplete(const RoundArcher &archer, int endIndex, const RoundFormat &format)
{
    // Compares the number of arrows, not their places; firstEmptyArrow() is the one that looks at
    // places.
    return arrowsInEnd(archer, endIndex) >= format.arrowsPerEnd();
}

std::optional<int> firstEmptyArrow(const RoundArcher &archer, int endIndex, const RoundFormat &format)
{
    const auto it = archer.ends.find(endIndex);
    // An end with no entry yet gives place 0. With places 0 and 2 filled, the answer is 1.
    for (int index = 0; index < format.arrowsPerEnd(); ++index)
        if (it == archer.ends.end() || !it->second.count(index))
            return index;
    return std::nullopt;
}

bool everyEndComplete(const ShootRound &round, int endIndex, const RoundFormat &format)
{
    // True for a round without archers, as std::all_of is on an empty range; startEnd() then goes
    // on to the last end.
    return std::all_of(round.archers.begin(), round.archers.end(),
                       [&](const RoundArcher &a) { return endComplete(a, endIndex, format); });
}

bool everyTargetScored(const ShootRound &round, int targetIndex)
{
    return std::all_of(round.archers.begin(), round.archers.end(),
                       [&](const RoundArcher &a) { return a.scores.count(targetIndex) > 0; });
}

int startEnd(const ShootRound &round, const RoundFormat &format)
{
    for (int end = 0; end < format.ends(); ++end)
        if (!everyEndComplete(round, end, format))
            return end;
    // For a format without ends this clamps -1 with a count of 0, which gives 0.
    return clampIndex(format.ends() - 1, format.ends());
}

int startTarget(const ShootRound &round)
{
    for (int target = 0; target < round.targetCount; ++target)
        if (!everyTargetScored(round, target))
            return target;
    return clampIndex(round.targetCount - 1, round.targetCount);
}

std::optional<int> nextOpenTarget(const ShootRound &round, int targetIndex)
{
    // Does not wrap round: targets skipped before the current one are not offered.
    for (int target = targetIndex + 1; target < round.targetCount; ++target)
        if (!everyTargetScored(round, target))
            return target;
    return std::nullopt;
}

int scoredAt(const ShootRound &round, int index)
{
    const bool ends = isEndsRound(round);
    int count = 0;
    // The count runs over all archers, so two archers with three arrows each in an end give 6.
    for (const RoundArcher &a : round.archers)
        count += ends ? arrowsInEnd(a, index) : int(a.scores.count(index));
    return count;
}

int doneCount(const ShootRound &round)
{
    if (round.archers.isEmpty())
        return 0;
    const bool ends = isEndsRound(round);
    // Keeps the division below defined even for a format with 0 arrows per end.
    const int perEnd = std::max(1, formatOf(round).arrowsPerEnd());
    // Starts at the largest int so that the first archer's count replaces it; the early return for
    // no archers keeps this value from getting out.
    int done = std::numeric_limits<int>::max();
    // Whole division drops a partly shot end: 17 arrows at 3 per end are 5 ends done.
    for (const RoundArcher &archer : round.archers)
        done = std::min(done, ends ? archer.arrowsShot() / perEnd : int(archer.scores.size()));
    return done;
}

bool everyArrowShot(const ShootRound &round, const RoundFormat &format)
{
    // This product is 0 for "3d", which has no ends, so the check holds at once there.
    const int all = format.ends() * format.arrowsPerEnd();
    return std::all_of(round.archers.begin(), round.archers.end(),
                       [all](const RoundArcher &a) { return a.arrowsShot() >= all; });
}

int arrowsStillToShoot(const ShootRound &round, const RoundFormat &format)
{
    int left = 0;
    // Held at 0 for each archer, so surplus arrows of one cannot hide those another still has to
    // shoot. With 60 to shoot, archers at 60 and 52 leave 8.
    for (const RoundArcher &archer : round.archers)
        left += std::max(0, format.ends() * format.arrowsPerEnd() - archer.arrowsShot());
    return left;
}

bool fullyScored(const ShootRound &round)
{
    return std::all_of(round.archers.begin(), round.archers.end(),
                       [&](const RoundArcher &a) { return int(a.scores.size()) >= round.targetCount; });
}

int unscoredTargets(const ShootRound &round)
{
    int left = 0;
    for (const RoundArcher &archer : round.archers)
        left += std::max(0, round.targetCount - int(archer.scores.size()));
    return left;
}

int scoresLost(const ShootRound &round, int count)
{
    int lost = 0;
    // Indices start at 0, so cutting a round to 20 targets loses the scores at index 20 and up.
    for (const RoundArcher &archer : round.archers)
        for (const auto &[index, points] : archer.scores)
            lost += index >= count ? 1 : 0;
    return lost;
}

bool bonusOn(const ShootRound &round)
{
    // A missing key gives an undefined value, which is not a bool and so leaves the bonus on.
    const QJsonValue bonus = round.options.value(QStringLiteral("bonus"));
    return !(bonus.isBool() && !bonus.toBool());
}

QString counted(int count, const QString &word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString kindName(const ShootRound &round)
{
    return isEndsRound(round) ? formatOf(round).name() : ScoringSystem::byId(round.scoringSystem).name();
}

QString lengthShot(const ShootRound &round, const RoundArcher *archer)
{
    if (round.isThreeD())
        return QString::number(round.targetCount) + QStringLiteral(" targets");
    return QString::number(archer ? archer->ends.size() : 0) + QStringLiteral(" ends");
}

QString doneLine(const ShootRound &round)
{
    return QStringLiteral("%1 of %2 %3 scored")
        .arg(doneCount(round))
        .arg(round.targetCount)
        .arg(isEndsRound(round) ? QStringLiteral("ends") : QStringLiteral("targets"));
}

QString historyLine(const ShootRound &round)
{
    const bool ends = isEndsRound(round);
    QStringList archers;
    for (const RoundArcher &archer : round.archers) {
        QString entry = archer.name + QLatin1Char(' ') + QString::number(archer.total());
        // The X count is shown for ring rounds alone, and left out when it is 0.
        if (ends && archer.xCount() > 0)
            entry += QStringLiteral(" (%1X)").arg(archer.xCount());
        archers << entry;
    }
    return QLocale().toString(round.startedAt.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" · ") +
           kindName(round) + QStringLiteral(" · ") + archers.join(QStringLiteral(", "));
}

QString clearEndMessage(int arrows)
{
    return QStringLiteral("The ") + counted(arrows, QStringLiteral("arrow")) +
           QStringLiteral(" scored in this end, for every archer, will be removed so you can score it again.");
}

QString endRoundMessage(int arrowsLeft)
{
    if (arrowsLeft <= 0)
        return QStringLiteral("Every arrow is scored; the round will be marked finished.");
    return counted(arrowsLeft, QStringLiteral("arrow")) +
           QStringLiteral(" have not been shot yet and will be left out of the scores. The round will be marked "
                          "finished; you can reopen it later.");
}

QString endThreeDMessage(int unscored)
{
    if (unscored <= 0)
        return QStringLiteral("Every target is scored; the round will be marked finished.");
    return counted(unscored, QStringLiteral("unscored target")) +
           QStringLiteral(" will count as 0 and the round will be marked finished. You can reopen it later.");
}

QString targetCountWarning(int newCount, int lost)
{
    // The first target lost is newCount + 1 as people count: with 20 targets kept and 3 scores
    // lost, the text starts "Targets 21 onward already have 3 recorded scores".
    return QStringLiteral("Targets %1 onward already have %2. Saving this deletes %3.")
        .arg(newCount + 1)
        .arg(counted(lost, QStringLiteral("recorded score")), lost == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

QString formatDistanceLabel(const RoundFormat &format, DistanceUnit unit)
{
    const QString label = format.distanceLabel();
    if (label.isEmpty())
        return {};
    // Matches one number with its unit. A label such as "90/70/50/30 m" fails the match and is
    // returned unchanged.
    static const QRegularExpression one(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*(yd|m)$"));
    const QRegularExpressionMatch match = one.match(label);
    if (!match.hasMatch())
        return label;
    const double number = match.captured(1).toDouble();
    // Goes through metres whatever the unit of the label, so "20 yd" becomes 18.288 and is shown
    // as "18.3 m".
    const double metres = match.captured(2) == QLatin1String("yd") ? number * 0.9144 : number;
    const double shown = unit == DistanceUnit::yards ? metres / 0.9144 : metres;
    // Rounding to tenths first decides whether a decimal is needed, so a tiny conversion error
    // still shows "25 yd" and not "25.0 yd".
    const double tenths = std::round(shown * 10.0) / 10.0;
    const QString text = std::fmod(tenths, 1.0) != 0.0 ? QString::number(shown, 'f', 1) : QString::number(shown, 'f', 0);
    return text + (unit == DistanceUnit::yards ? QStringLiteral(" yd") : QStringLiteral(" m"));
}

QString legLine(const RoundFormat &format, int endIndex)
{
    if (!format.multiDistance())
        return {};
    const RoundLeg leg = format.legForEnd(endIndex);
    QString line = leg.label() + QStringLiteral(" · ") + leg.faceLabel();
    // The move note appears at the first end of a later leg, such as York's end index 12; end 0 is
    // left out because nobody has to move yet.
    if (endIndex > 0 && format.firstEndOfLeg(format.legIndexForEnd(endIndex)) == endIndex)
        line += QStringLiteral(" · new distance: move to the ") + leg.label() + QStringLiteral(" line");
    return line;
}

} // namespace RoundRules
