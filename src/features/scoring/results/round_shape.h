#pragma once

#include "data/models/shoot_round.h"
#include "features/scoring/round_format.h"
#include "features/scoring/scoring_system.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// How a round is laid out for results: target by target (3D) or end by end, and
// what its format allows. A format id that names no built-in format (one written
// by a newer version) has no possible score and no distances; its ends are the
// ones recorded, and with no ends at all it reads as a target-by-target round.
struct RoundShape
{
    bool threeD = false;
    // The built-in ring format, or null for a 3D round or an unknown format id.
    const RoundFormat *format = nullptr;
    // Ends shown in grids: the format's ends, or for an unknown format the recorded ones.
    int ends = 0;
    // Arrows per end: the format's, or the most recorded in one end.
    int arrowsPerEnd = 0;
    // The format's highest ring value, 0 when unknown.
    int maxValue = 0;
    // ends x arrows x max, none when the format is unknown.
    std::optional<int> possible;
    // The format's name, or the stored id when it names no built-in format.
    QString formatName;

    static RoundShape of(const ShootRound &round);
    // The distance label of the leg holding an end, empty when the format is unknown.
    QString legLabel(int endIndex) const;
};

// The archers of a round by total, highest first; equal totals keep their order.
QList<RoundArcher> rankedByTotal(const QList<RoundArcher> &archers);

// Number helpers of the result texts.
QString oneDecimal(double value);
QString twoDecimals(double value);
// Nearest integer, halves away from zero.
long long roundedHalfAway(double value);

// Date and time texts in the program's locale: the "yMMMEd" date, the "jm" time and
// the medium date with the short time.
enum class DatePattern { dayMonthYear, hourMinute, mediumDateShortTime };
QString formatDate(const QDateTime &time, DatePattern pattern, const QLocale &locale = QLocale());
// The round's start as "yMMMEd jm".
QString roundDateLine(const ShootRound &round);
