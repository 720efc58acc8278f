/*
 * Turns one scored round into plain text, its paragraphs separated by blank lines.
 * ShootRecap::write picks the path: 3D rounds are ranked by total and worded by the helpers in the
 * unnamed namespace, other rounds go to writeEnds, which ranks and words them itself. Both paths
 * must rank before wording the result, since the first two entries are taken as winner and
 * runner-up. A helper with nothing worth saying returns an empty string or no value, and the
 * caller then leaves that paragraph out. Nothing is kept between calls; the other rounds passed in
 * serve the personal comparisons.
 */
#include "features/scoring/results/shoot_recap.h"

#include "features/scoring/results/round_shape.h"
#include "features/scoring/scoring_system.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kEnDash = QStringLiteral("\u2013");

QString plural(int n, const QString &one, const QString &many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

double mean(const QList<int> &values)
{
    if (values.isEmpty())
        return 0;
    double sum = 0;
    for (int v : values)
        sum += v;
    return sum / values.size();
}

// Divides by the number of entries, not by one less: 10, 8, 10, 8 have mean 9 and give 1.0. An
// empty list gives 0, which a test for a small spread would pass.
double populationSd(const QList<int> &values)
{
    if (values.isEmpty())
        return 0;
    const double m = mean(values);
    double squares = 0;
    for (int v : values)
        squares += (v - m) * (v - m);
    return std::sqrt(squares / values.size());
}

// A list cut in two halves, the second one longer by one when the count is odd.
// They compare by their average entry, the second half's written at the first
// half's length, so that halves of even length compare by their sums.
struct Halves
{
    int first = 0;     // the sum of the first half
    double second = 0; // the second half's average entry times the first half's length

    static Halves of(const QList<int> &values)
    {
        Halves halves;
        // An odd entry falls in the second half: 10, 8, 5, 10, 10, 8, 8 has half = 3, first = 23
        // and rest = 36, so second becomes 36 * 3 / 4 = 27 and change() gives 4.
        const qsizetype half = values.size() / 2;
        int rest = 0;
        for (qsizetype i = 0; i < values.size(); ++i)
            (i < half ? halves.first : rest) += values[i];
        // The size test keeps an empty list from dividing by zero. A single entry passes it with
        // half = 0, so both sides are 0 and no change shows.
        halves.second = values.size() > half ? double(rest) * half / (values.size() - half) : 0.0;
        return halves;
    }

    double change() const { return second - first; }
};

// Gives exactly one entry per target, so a position in the list is the target index and two
// archers' lists can be compared side by side. A target without a score becomes 0 and is then
// treated like a scored 0.
QList<int> pointsList(const RoundArcher &archer, int targets)
{
    QList<int> points;
    for (int i = 0; i < targets; ++i) {
        const auto it = archer.scores.find(i);
        points.append(it == archer.scores.end() ? 0 : it->second);
    }
    return points;
}

// Unlike pointsList this leaves out ends without an entry, so the list can be shorter than the
// round. It follows the iteration order of archer.ends, on which Halves::of depends to tell early
// ends from late ones.
QList<int> endTotals(const RoundArcher &archer, int ends)
{
    QList<int> totals;
    for (const auto &[index, end] : archer.ends) {
        if (index >= 0 && index < ends)
            totals.append(archer.endScore(index));
    }
    return totals;
}

QString average3d(const RoundArcher &archer, int targets)
{
    return oneDecimal(targets > 0 ? double(archer.total()) / targets : 0.0);
}

// The archer profile's earlier totals in finished rounds matching `sameKind`: the
// first archer of the profile in each other round. None with fewer than two.
struct Earlier
{
    int best = 0;
    double average = 0;
    int count = 0;
};

// Needs an archer with a profile: two empty profile ids would compare equal and mix different
// people, which compareWithEarlier rules out before the call. The round itself is left out by its
// id, so a total is not measured against itself.
std::optional<Earlier> earlierScores(const ShootRound &round, const RoundArcher &archer,
                                     const QList<ShootRound> &allRounds,
                                     const std::function<bool(const ShootRound &)> &sameKind)
{
    QList<int> totals;
    for (const ShootRound &other : allRounds) {
        if (other.id == round.id || !other.finishedAt || !sameKind(other))
            continue;
        for (const RoundArcher &a : other.archers) {
            if (a.profileId == archer.profileId) {
                totals.append(a.total());
                break;
            }
        }
    }
    if (totals.size() < 2)
        return std::nullopt;
    Earlier earlier;
    for (int t : totals)
        earlier.best = std::max(earlier.best, t);
    earlier.average = mean(totals);
    earlier.count = int(totals.size());
    return earlier;
}

// How a profile archer's total stands against their earlier rounds of the same
// kind: a personal best, or at least `band` points off their average. None for a
// shooter without a profile, with too few earlier rounds, or close to the average.
struct Comparison
{
    bool personalBest = false;
    int total = 0;
    Earlier earlier;

    QString aboveOrBelow() const
    {
        return total > earlier.average ? QStringLiteral("above") : QStringLiteral("below");
    }
};

std::optional<Comparison> compareWithEarlier(const ShootRound &round, const RoundArcher &archer,
                                             const QList<ShootRound> &allRounds,
                                             const std::function<bool(const ShootRound &)> &sameKind, double band)
{
    if (!archer.profileId)
        return std::nullopt;
    const auto earlier = earlierScores(round, archer, allRounds, sameKind);
    if (!earlier)
        return std::nullopt;
    // The best must be beaten, not matched. With earlier totals 180 and 200 (average 190) and a
    // band of 3, 201 is a personal best, 200 is merely above average, 186 is below it and 192
    // gives no comparison.
    const Comparison comparison{archer.total() > earlier->best, archer.total(), *earlier};
    if (!comparison.personalBest && std::abs(comparison.total - earlier->average) < band)
        return std::nullopt;
    return comparison;
}

// "Ann", "Ann and Bo", "Ann, Bo and Cy".
QString namesList(const QStringList &names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// Expects a non-empty list sorted by falling total, as the lead is the difference of the first
// two. A shared top total names everyone who has it. All texts go into one arg() call, so a "%1"
// inside a name is not taken for a placeholder.
QString resultParagraph3d(const QList<RoundArcher> &ranked, int targets)
{
    const RoundArcher &first = ranked[0];
    if (ranked.size() == 1)
        return QStringLiteral("%1 shot %2 over %3 targets, averaging %4 a target.")
            .arg(first.name, QString::number(first.total()), QString::number(targets), average3d(first, targets));
    const RoundArcher &second = ranked[1];
    if (first.total() == second.total()) {
        QStringList tied;
        for (const RoundArcher &archer : ranked)
            if (archer.total() == first.total())
                tied.append(archer.name);
        return QStringLiteral("%1 tied at %2 over %3 targets.")
            .arg(namesList(tied), QString::number(first.total()), QString::number(targets));
    }
    QString others;
    if (ranked.size() == 3)
        others = QStringLiteral(" and 1 other");
    else if (ranked.size() > 3)
        others = QStringLiteral(" and %1 others").arg(ranked.size() - 2);
    return QStringLiteral("%1 took it with %2, %3 ahead of %4%5 over %6 targets.")
        .arg(first.name, QString::number(first.total()), QString::number(first.total() - second.total()),
             second.name, others, QString::number(targets));
}

// The archers who share the highest count of scores equal to `value`, in ranking order.
struct ZoneLead
{
    QStringList names;
    int count = 0;

    // The count, followed by " each" when several share it.
    QString countText() const
    {
        return QString::number(count) + (names.size() > 1 ? QStringLiteral(" each") : QString());
    }
};

// The first archer is taken whatever their hits, so a count of 0 means that nobody scored the
// value. Hits of 2, 4 and 4 replace the first name with the second and add the third, giving two
// names and count 4.
ZoneLead zoneLead(const QList<RoundArcher> &ranked, int value)
{
    ZoneLead lead;
    for (const RoundArcher &archer : ranked) {
        int hits = 0;
        for (const auto &[target, points] : archer.scores)
            hits += points == value ? 1 : 0;
        if (lead.names.isEmpty() || hits > lead.count) {
            lead.names = {archer.name};
            lead.count = hits;
        } else if (hits == lead.count) {
            lead.names.append(archer.name);
        }
    }
    return lead;
}

// Falls back from the top value to the second one, and to an empty string when neither was hit. If
// write passes the same number for both, `second != top` keeps the tail from repeating the lead.
QString topZoneParagraph(const QList<RoundArcher> &ranked, int top, int second)
{
    const ZoneLead topLead = zoneLead(ranked, top);
    const ZoneLead secondLead = zoneLead(ranked, second);
    if (topLead.count > 0) {
        QString tail;
        if (secondLead.count > 0 && second != top)
            tail = QStringLiteral("; %1 had the most %2s at %3")
                       .arg(namesList(secondLead.names), QString::number(second), secondLead.countText());
        return QStringLiteral("%1 hit the most %2s with %3%4.")
            .arg(namesList(topLead.names), QString::number(top), topLead.countText(), tail);
    }
    if (secondLead.count > 0)
        return QStringLiteral("Nobody found a %1. %2 led the %3s with %4.")
            .arg(QString::number(top), namesList(secondLead.names), QString::number(second), secondLead.countText());
    return {};
}

// `run` is (length, start) with a 0-based start, while targets are numbered from 1: (3, 4) reads
// "targets 5–7", from 4 + 1 to 4 + 3.
QString runRange(std::pair<int, int> run)
{
    return QStringLiteral("(targets %1%2%3)").arg(run.second + 1).arg(kEnDash).arg(run.second + run.first);
}

QString formParagraph3d(const RoundArcher &archer, const QList<int> &points, int second)
{
    QStringList notes;
    const auto hot = ShootRecap::longestRun(points, [second](int p) { return p >= second; });
    if (hot.first >= 3)
        notes.append(QStringLiteral("scored %1 or more on %2 targets in a row ").arg(second).arg(hot.first)
                     + runRange(hot));
    // A 0 counts here as well as among the misses below, so three misses in a row bring both
    // remarks.
    const auto cold = ShootRecap::longestRun(points, [](int p) { return p <= 5; });
    if (cold.first >= 3)
        notes.append(QStringLiteral("cooled off with %1 in a row scoring 5 or less ").arg(cold.first) + runRange(cold));
    const int misses = int(std::count(points.begin(), points.end(), 0));
    if (misses > 0)
        notes.append(plural(misses, QStringLiteral("miss"), QStringLiteral("misses")));
    const int targets = int(points.size());
    if (targets >= 10) {
        const Halves halves = Halves::of(points);
        const QString figures = QStringLiteral("(%1 \u2192 %2)").arg(halves.first).arg(roundedHalfAway(halves.second));
        // The bar is half a point per target of the round, cut to whole points. On 20 targets it
        // is 10: halves of 80 and 92 differ by 12 and read "finished stronger than they started
        // (80 → 92)", while 80 and 88 bring no remark.
        if (std::abs(halves.change()) >= targets / 2)
            notes.append((halves.change() > 0 ? QStringLiteral("finished stronger than they started ")
                                              : QStringLiteral("faded on the back half "))
                         + figures);
    }
    if (notes.isEmpty())
        return {};
    return archer.name + QLatin1Char(' ') + notes.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// Compares the first two of the ranking. pointsList makes both lists `targets` long, so a[i] and
// b[i] belong to the same target; wins and losses are seen from the side of ranked[0].
QString headToHead(const QList<RoundArcher> &ranked, int targets)
{
    const QList<int> a = pointsList(ranked[0], targets);
    const QList<int> b = pointsList(ranked[1], targets);
    int wins = 0;
    int losses = 0;
    int ties = 0;
    int biggest = 0;
    int at = -1;
    for (int i = 0; i < targets; ++i) {
        if (a[i] > b[i])
            ++wins;
        else if (a[i] < b[i])
            ++losses;
        else
            ++ties;
        // The strict test keeps the first of several equal swings. If no target differs, `at`
        // stays -1 and no swing is written.
        if (std::abs(a[i] - b[i]) > biggest) {
            biggest = std::abs(a[i] - b[i]);
            at = i;
        }
    }
    QString swing;
    if (at >= 0 && biggest >= 8)
        swing = QStringLiteral("; the biggest swing was target %1 (%2%3%4)").arg(at + 1).arg(a[at]).arg(kEnDash).arg(b[at]);
    // Joining the names with + keeps the chained arg() calls from replacing a placeholder that
    // stands inside a name.
    return ranked[0].name + QStringLiteral(" won %1 target%2, ").arg(wins).arg(wins == 1 ? QString() : QStringLiteral("s"))
           + ranked[1].name + QStringLiteral(" %1, %2 tied").arg(losses).arg(ties) + swing + QLatin1Char('.');
}

// Needs at least one target, because the share of tens is divided by their number; write calls it
// from 6 targets up. That share is always written, so the line has at least one remark.
QString steadiness(const RoundArcher &archer, const QList<int> &points)
{
    const int targets = int(points.size());
    QStringList notes;
    const int tens = int(std::count_if(points.begin(), points.end(), [](int p) { return p >= 10; }));
    notes.append(QStringLiteral("%1% of targets scored 10 or more").arg(roundedHalfAway(100.0 * tens / targets)));
    const int fives = int(std::count(points.begin(), points.end(), 5));
    if (fives >= 3)
        notes.append(QStringLiteral("%1 fives cost %2 points against tens").arg(fives).arg(5 * fives));
    const double sd = populationSd(points);
    // The two limits leave a gap: a spread between 1.6 and 3.5 is neither steady nor swingy and
    // gets no remark.
    if (sd <= 1.6)
        notes.append(QStringLiteral("very steady (\u00b1%1 a target)").arg(oneDecimal(sd)));
    if (sd >= 3.5)
        notes.append(QStringLiteral("swingy (\u00b1%1 a target)").arg(oneDecimal(sd)));
    int dropped = 0;
    // The clamp keeps a score above 10 from making up for a lower one: 12, 8 and 0 drop 0 + 2 + 10
    // = 12 points, not 10.
    for (int p : points)
        dropped += std::clamp(10 - p, 0, 10);
    if (dropped >= 20)
        notes.append(QStringLiteral("%1 points dropped below a 10 across the round").arg(dropped));
    return archer.name + QStringLiteral(": ") + notes.join(QStringLiteral("; ")) + QLatin1Char('.');
}

// The limits are tested on the unrounded readings, so 11.6 mph adds no wind item. Gusts appear
// only along with wind that qualifies: at 12 mph a gust of 19 is left out and one of 20 is
// written.
QString conditions(const WeatherSnapshot &weather)
{
    QStringList items;
    if (weather.windMph >= 12) {
        QString gust;
        if (weather.gustMph >= weather.windMph + 8)
            gust = QStringLiteral(" gusting to %1").arg(roundedHalfAway(weather.gustMph));
        items.append(QStringLiteral("%1 mph %2 wind%3").arg(roundedHalfAway(weather.windMph)).arg(weather.windCompass(), gust));
    }
    if (weather.tempF <= 40)
        items.append(QStringLiteral("%1\u00b0F cold").arg(roundedHalfAway(weather.tempF)));
    if (weather.tempF >= 88)
        items.append(QStringLiteral("%1\u00b0F heat").arg(roundedHalfAway(weather.tempF)));
    if (weather.precipIn > 0)
        items.append(QStringLiteral("rain"));
    if (items.isEmpty())
        return {};
    return QStringLiteral("Conditions were a factor: ") + items.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace

// The best run is updated while a run is still growing, so one that reaches the end of the list
// needs no closing step. Only a longer run replaces it: 10, 10, 5, 10, 10 tested for 10 gives (2,
// 0), not (2, 3).
std::pair<int, int> ShootRecap::longestRun(const QList<int> &values, const std::function<bool(int)> &test)
{
    int bestLength = 0;
    int bestStart = 0;
    int length = 0;
    int start = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (test(values[i])) {
            if (length == 0)
                start = i;
            ++length;
            if (length > bestLength) {
                bestLength = length;
                bestStart = start;
            }
        } else {
            length = 0;
        }
    }
    return {bestLength, bestStart};
}

QString ShootRecap::dateLine(const ShootRound &round)
{
    return roundDateLine(round);
}

QString ShootRecap::write(const ShootRound &round, const QList<ShootRound> &allRounds)
{
    if (!RoundShape::of(round).threeD)
        return writeEnds(round, allRounds);
    if (round.archers.isEmpty())
        return QStringLiteral("Nobody scored this round.");
    const int targets = round.targetCount;
    const ScoringSystem &system = ScoringSystem::byId(round.scoringSystem);
    const QList<int> &values = system.values();
    // value(0) gives 0 on an empty list, where an index would be out of range. With fewer than
    // three values `second` equals `top`, so the hot run then counts top scores and the zone
    // paragraph has no tail.
    const int top = values.value(0);
    const int second = values.size() >= 3 ? values[1] : top;
    const QList<RoundArcher> ranked = rankedByTotal(round.archers);

    QStringList paragraphs;
    paragraphs.append(resultParagraph3d(ranked, targets));
    if (const QString zone = topZoneParagraph(ranked, top, second); !zone.isEmpty())
        paragraphs.append(zone);
    for (const RoundArcher &archer : ranked) {
        if (const QString form = formParagraph3d(archer, pointsList(archer, targets), second); !form.isEmpty())
            paragraphs.append(form);
    }
    if (ranked.size() == 2)
        paragraphs.append(headToHead(ranked, targets));
    // The limit also keeps steadiness from dividing by zero targets.
    if (targets >= 6) {
        for (const RoundArcher &archer : ranked)
            paragraphs.append(steadiness(archer, pointsList(archer, targets)));
    }
    // Totals from another scoring system or another number of targets would distort the average
    // and the best, so both must match.
    const auto sameSystemAndLength = [&](const ShootRound &other) {
        return other.scoringSystem == round.scoringSystem && other.targetCount == targets;
    };
    for (const RoundArcher &archer : ranked) {
        const auto c = compareWithEarlier(round, archer, allRounds, sameSystemAndLength, 3);
        if (!c)
            continue;
        if (c->personalBest)
            paragraphs.append(QStringLiteral("%1's %2 is a personal best for a %3-target %4 round (previous best %5).")
                                  .arg(archer.name, QString::number(c->total), QString::number(targets), system.name(),
                                       QString::number(c->earlier.best)));
        else
            paragraphs.append(QStringLiteral("%1 shot %2 their usual: %3 against an average of %4 over %5 rounds.")
                                  .arg(archer.name, c->aboveOrBelow(), QString::number(c->total),
                                       QString::number(roundedHalfAway(c->earlier.average)),
                                       QString::number(c->earlier.count)));
    }
    if (round.weather) {
        if (const QString c = conditions(*round.weather); !c.isEmpty())
            paragraphs.append(c);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// The limits for spread, halves and personal comparison are multiples of the arrows per end, so
// they scale with the points an end can bring. It checks for a round without archers itself,
// because write hands over before reaching its own check.
QString ShootRecap::writeEnds(const ShootRound &round, const QList<ShootRound> &allRounds)
{
    if (round.archers.isEmpty())
        return QStringLiteral("Nobody shot this round.");
    const RoundShape shape = RoundShape::of(round);
    const int arrows = shape.arrowsPerEnd;
    const int maxValue = shape.maxValue;

    QList<RoundArcher> ranked = round.archers;
    // Xs break equal totals, so on a tie the first archer has at least as many as the second and
    // "takes it on Xs" holds. Archers equal in both keep their order from round.archers.
    std::stable_sort(ranked.begin(), ranked.end(), [](const RoundArcher &a, const RoundArcher &b) {
        if (a.total() != b.total())
            return a.total() > b.total();
        return a.xCount() > b.xCount();
    });

    QStringList paragraphs;
    const RoundArcher &first = ranked[0];
    if (ranked.size() == 1) {
        const int x = first.xCount();
        const QString of = shape.possible ? QStringLiteral(" of %1").arg(*shape.possible) : QString();
        // std::max puts 1 in place of 0 arrows, so the average per arrow does not divide by zero.
        paragraphs.append(QStringLiteral("%1 shot %2%3 with %4 X%5 -- %6 per arrow.")
                              .arg(first.name, QString::number(first.total()), of, QString::number(x),
                                   x == 1 ? QString() : QStringLiteral("s"),
                                   twoDecimals(double(first.total()) / std::max(first.arrowsShot(), 1))));
    } else {
        const RoundArcher &second = ranked[1];
        // A full tie must be tested before equal totals alone, or it would be worded as decided on
        // Xs.
        if (first.total() == second.total() && first.xCount() == second.xCount())
            paragraphs.append(QStringLiteral("%1 and %2 tied at %3 with %4 X each.")
                                  .arg(first.name, second.name, QString::number(first.total()),
                                       QString::number(first.xCount())));
        else if (first.total() == second.total())
            paragraphs.append(QStringLiteral("%1 and %2 tied at %3; %1 takes it on Xs (%4 to %5).")
                                  .arg(first.name, second.name, QString::number(first.total()),
                                       QString::number(first.xCount()), QString::number(second.xCount())));
        else
            paragraphs.append(QStringLiteral("%1 won with %2 (%3X), %4 ahead of %5.")
                                  .arg(first.name, QString::number(first.total()), QString::number(first.xCount()),
                                       QString::number(first.total() - second.total()), second.name));
    }

    for (const RoundArcher &archer : ranked) {
        const QList<int> totals = endTotals(archer, shape.ends);
        // Fewer than 3 recorded ends skip the archer's whole part, the comparison with earlier
        // rounds included. The check also guarantees an element for max_element and min_element to
        // point at.
        if (totals.size() < 3)
            continue;
        QStringList notes;
        notes.append(QStringLiteral("best end %1, low end %2")
                         .arg(*std::max_element(totals.begin(), totals.end()))
                         .arg(*std::min_element(totals.begin(), totals.end())));
        const double sd = populationSd(totals);
        // With 3 arrows per end the limits are 1.5 and 3.6 points, with 6 they are 3 and 7.2. A
        // spread between them gets no remark.
        if (sd <= 0.5 * arrows)
            notes.append(QStringLiteral("very even ends (\u00b1%1)").arg(oneDecimal(sd)));
        if (sd >= 1.2 * arrows)
            notes.append(QStringLiteral("ends swung a lot (\u00b1%1)").arg(oneDecimal(sd)));
        if (shape.format) {
            int dropped = 0;
            for (const auto &[index, end] : archer.ends) {
                // With a highest value of 10, a 9 is not counted and an 8 is, and the text reads
                // "8 or less".
                for (const auto &[arrow, shot] : end)
                    dropped += shot.value < maxValue - 1 ? 1 : 0;
            }
            if (dropped > 0)
                notes.append(QStringLiteral("%1 arrow%2 dropped %3 or less")
                                 .arg(dropped)
                                 .arg(dropped == 1 ? QString() : QStringLiteral("s"))
                                 .arg(maxValue - 2));
        }
        const Halves halves = Halves::of(totals);
        // With 3 arrows the bar is 6: ends of 27, 29, 21, 24, 24 give 56 against 69 * 2 / 3 = 46,
        // a change of -10, so the archer "faded in the second half".
        if (std::abs(halves.change()) >= 2 * arrows)
            notes.append(halves.change() > 0 ? QStringLiteral("stronger second half")
                                             : QStringLiteral("faded in the second half"));
        paragraphs.append(archer.name + QStringLiteral(": ") + notes.join(QStringLiteral("; ")) + QLatin1Char('.'));

        // Only rounds of the same format are compared, and the band is 2 points per arrow of an
        // end, thus 6 for ends of 3.
        const auto c = compareWithEarlier(round, archer, allRounds,
                                          [&](const ShootRound &other) { return other.format == round.format; },
                                          2 * arrows);
        if (!c)
            continue;
        if (c->personalBest)
            paragraphs.append(QStringLiteral("%1's %2 is a personal best for %3 (previous %4).")
                                  .arg(archer.name, QString::number(c->total), shape.formatName,
                                       QString::number(c->earlier.best)));
        else
            paragraphs.append(QStringLiteral("%1 shot %2 their %3 average of %4.")
                                  .arg(archer.name, c->aboveOrBelow(), shape.formatName,
                                       QString::number(roundedHalfAway(c->earlier.average))));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}
