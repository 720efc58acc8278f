/*
 * Composes the texts that describe a round: header, weather lines, per-archer statistics, grid
 * cells, the share message and file names. Most are short parts joined by a middle dot, with
 * optional parts left out so that no stray separator appears. RoundShape supplies the format facts
 * and ShootRecap the date line and recap. The functions keep no state between calls apart from one
 * compiled pattern.
 */
#include "features/scoring/results/round_summary.h"

#include "features/scoring/results/round_shape.h"
#include "features/scoring/results/shoot_recap.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace RoundSummary {

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");

// Shared by the header line and the share text. A 3D round shows its target count; a ring round
// shows its possible score, or only the format name when that is unknown.
QString formatPart(const ShootRound &round)
{
    const RoundShape shape = RoundShape::of(round);
    if (shape.threeD)
        return ScoringSystem::byId(round.scoringSystem).name() + kDot + QString::number(round.targetCount)
               + QStringLiteral(" targets");
    if (shape.possible)
        return shape.formatName + kDot + QString::number(*shape.possible) + QStringLiteral(" possible");
    return shape.formatName;
}

} // namespace

QString headerLine(const ShootRound &round, const std::optional<Course> &course)
{
    QStringList parts{ShootRecap::dateLine(round), formatPart(round)};
    if (course)
        parts.append(course->name);
    if (!round.location.isEmpty())
        parts.append(round.location);
    return parts.join(kDot);
}

// Groups weather codes by icon. A code not listed, 3 for instance, falls to the plain cloud.
WeatherIcon weatherIcon(int code)
{
    switch (code) {
    case 0:
    case 1:
        return WeatherIcon::sun;
    case 2:
        return WeatherIcon::partlyCloudy;
    case 45:
    case 48:
        return WeatherIcon::fog;
    case 51: case 53: case 55: case 61: case 63: case 65: case 80: case 81: case 82:
        return WeatherIcon::umbrella;
    case 71: case 73: case 75: case 77: case 85: case 86:
        return WeatherIcon::snowflake;
    case 95: case 96: case 99:
        return WeatherIcon::thunderstorm;
    default:
        return WeatherIcon::cloud;
    }
}

// Temperatures are rounded to whole degrees with halves away from zero, so 71.5 shows as 72.
QString weatherTitle(const WeatherSnapshot &weather)
{
    return weather.description() + kDot + QStringLiteral("%1\u00b0F (feels %2\u00b0)")
                                              .arg(roundedHalfAway(weather.tempF))
                                              .arg(roundedHalfAway(weather.feelsLikeF));
}

QString weatherSubtitle(const WeatherSnapshot &weather)
{
    // Gusts are mentioned only when more than 5 mph above the wind, compared before rounding: with
    // wind 10, a gust of 15 is left out and 16 is shown.
    const QString gusts = weather.gustMph > weather.windMph + 5
                              ? QStringLiteral(", gusts %1").arg(roundedHalfAway(weather.gustMph))
                              : QString();
    const QString precip = weather.precipIn > 0
                               ? kDot + twoDecimals(weather.precipIn) + QStringLiteral(" in precip")
                               : QString();
    return QStringLiteral("Wind %1 mph ").arg(roundedHalfAway(weather.windMph)) + weather.windCompass() + gusts + kDot
           + QStringLiteral("%1% humidity").arg(roundedHalfAway(weather.humidity)) + kDot
           + QStringLiteral("%1% cloud").arg(roundedHalfAway(weather.cloudPct)) + precip;
}

QString line3d(const RoundArcher &archer, const ShootRound &round, const ScoringSystem &system)
{
    const int targets = round.targetCount;
    const QList<int> &values = system.values();
    // Counts the recorded scores equal to a value. Targets without a score are not in the map, so
    // count(0) finds recorded misses only.
    const auto count = [&](int value) {
        return int(std::count_if(archer.scores.begin(), archer.scores.end(),
                                 [value](const auto &entry) { return entry.second == value; }));
    };
    QStringList parts;
    // The average is over all targets of the round, not just the scored ones: a total of 100 on 20
    // targets gives 5.0. With no targets it is 0.0 instead of a division by zero.
    parts.append(oneDecimal(targets > 0 ? double(archer.total()) / targets : 0.0) + QStringLiteral(" avg"));
    // value(0) gives 0 for an empty list, where direct indexing would be out of range.
    parts.append(QStringLiteral("%1 \u00d7 %2").arg(count(values.value(0))).arg(values.value(0)));
    // The second value is listed only when the system has at least three.
    if (values.size() >= 3)
        parts.append(QStringLiteral("%1 \u00d7 %2").arg(count(values[1])).arg(values[1]));
    if (const int misses = count(0); misses > 0)
        parts.append(QStringLiteral("%1 %2").arg(misses).arg(misses == 1 ? QStringLiteral("miss") : QStringLiteral("misses")));
    return parts.join(kDot);
}

QString endsLine(const RoundArcher &archer, const ShootRound &round)
{
    const RoundShape shape = RoundShape::of(round);
    // Every end shot counts for the low end, an end of misses too; an end not shot
    // does not.
    int best = 0;
    std::optional<int> low;
    for (int i = 0; i < shape.ends; ++i) {
        const int score = archer.endScore(i);
        best = std::max(best, score);
        // The contains check keeps an unshot end from becoming the low one, and the optional lets
        // the first shot end set the mark. For shot ends of 24, 0 and 27 the best is 27 and the
        // low 0.
        if (archer.ends.contains(i) && (!low || score < *low))
            low = score;
    }
    // The divisor is at least 1, so an archer without arrows does not cause a division by zero.
    return QStringLiteral("%1X").arg(archer.xCount()) + kDot
           + twoDecimals(double(archer.total()) / std::max(archer.arrowsShot(), 1)) + QStringLiteral(" per arrow")
           + kDot + QStringLiteral("best end %1").arg(best) + kDot + QStringLiteral("low end ")
           + (low ? QString::number(*low) : QStringLiteral("\u2013"));
}

// The first word of the name: "Ann Lee" gives "Ann".
QString columnHead(const QString &name)
{
    return name.split(QLatin1Char(' ')).value(0);
}

// The end's score with its X count when there is one: 27 with two Xs gives "27 (2X)". An end that
// is absent or holds no arrows gives a dash, not 0.
QString endCell(const RoundArcher &archer, int endIndex)
{
    const auto end = archer.ends.find(endIndex);
    if (end == archer.ends.end() || end->second.empty())
        return QStringLiteral("\u2013");
    int xs = 0;
    for (const auto &[arrow, shot] : end->second)
        xs += shot.isX ? 1 : 0;
    QString cell = QString::number(archer.endScore(endIndex));
    if (xs >= 1)
        cell += QStringLiteral(" (%1X)").arg(xs);
    return cell;
}

QString shareText(const ShootRound &round, const std::optional<Course> &course, const QList<ShootRound> &allRounds)
{
    QStringList lines;
    lines.append(round.name + kDot + ShootRecap::dateLine(round));
    lines.append(formatPart(round) + (course ? kDot + course->name : QString()));
    if (round.weather)
        lines.append(round.weather->summary());
    // Empty entries become blank lines in the joined text, setting off the header, ranking, recap
    // and closing line.
    lines.append(QString());
    const QList<RoundArcher> ranked = rankedByTotal(round.archers);
    for (int i = 0; i < ranked.size(); ++i)
        lines.append(QStringLiteral("%1. ").arg(i + 1) + ranked[i].name + QStringLiteral(" \u2014 ")
                     + QString::number(ranked[i].total()));
    lines.append(QString());
    lines.append(ShootRecap::write(round, allRounds));
    lines.append(QString());
    lines.append(QStringLiteral("Scored with Quivora"));
    return lines.join(QLatin1Char('\n'));
}

QString shareSubject(const ShootRound &round)
{
    return round.name + QStringLiteral(" recap");
}

QString exportBaseName(const QString &roundName)
{
    // Static, so the pattern is compiled once. It keeps ASCII letters and digits only; each run of
    // other characters, accented letters included, becomes a single underscore.
    static const QRegularExpression runs(QStringLiteral("[^A-Za-z0-9]+"));
    // Works on a copy because replace changes the string in place. "Club Shoot #3!" becomes
    // "Club_Shoot_3_", and the trimming below leaves "Club_Shoot_3".
    QString base = QString(roundName).replace(runs, QStringLiteral("_"));
    while (base.startsWith(QLatin1Char('_')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('_')))
        base.chop(1);
    // A name without any ASCII letter or digit is trimmed to nothing, so a fixed word keeps the
    // file name from starting at its suffix.
    return base.isEmpty() ? QStringLiteral("round") : base;
}

QString pdfFileName(const QString &roundName)
{
    // The same base and joint as the round's other files ("…-totals.csv").
    return exportBaseName(roundName) + QStringLiteral("-scorecard.pdf");
}

} // namespace RoundSummary
