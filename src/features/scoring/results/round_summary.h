#pragma once

#include "data/models/course.h"
#include "data/models/shoot_round.h"
#include "features/scoring/scoring_system.h"

#include <QList>
#include <QString>

#include <optional>

// The kinds of weather icon the round summary shows.
enum class WeatherIcon { sun, partlyCloudy, fog, umbrella, snowflake, thunderstorm, cloud };

// The texts of the round summary: header, weather card, per-archer lines, grid
// cells, the shared recap and the export file names.
namespace RoundSummary {

// Date line, format or system part, course and location joined by " · ".
QString headerLine(const ShootRound &round, const std::optional<Course> &course);
WeatherIcon weatherIcon(int code);
QString weatherTitle(const WeatherSnapshot &weather);
QString weatherSubtitle(const WeatherSnapshot &weather);
// One line under a 3D archer: average, top and second counts, recorded misses.
QString line3d(const RoundArcher &archer, const ShootRound &round, const ScoringSystem &system);
// One line under an end-scored archer: Xs, per arrow, best and low end.
QString endsLine(const RoundArcher &archer, const ShootRound &round);
// The head of a grid column: the first word of the name.
QString columnHead(const QString &name);
// One cell of the end grid: "28 (2X)", or "–" for an end without arrows.
QString endCell(const RoundArcher &archer, int endIndex);
// The text handed to the share sheet by "Share recap".
QString shareText(const ShootRound &round, const std::optional<Course> &course, const QList<ShootRound> &allRounds);
QString shareSubject(const ShootRound &round);
// Base name of every file of a round (CSV, JSON, PDF): runs of anything but ASCII
// letters and digits become "_", none at either end ("round" when nothing is left).
QString exportBaseName(const QString &roundName);
// File name of the shared scorecard PDF: the base name + "-scorecard.pdf".
QString pdfFileName(const QString &roundName);

} // namespace RoundSummary
