#pragma once

#include "data/models/distance_unit.h"
#include "data/models/shoot_round.h"
#include "features/scoring/round_format.h"

#include <QString>

#include <optional>

// Window-free rules of the Score section: which card a round opens, where a card
// starts, how far a round is, and the texts built from counts.
namespace RoundRules {

// A round is scored by end when its format, looked up by id, is shot in ends; an
// id this version does not know falls back to the target-by-target card.
bool isEndsRound(const ShootRound &round);
const RoundFormat &formatOf(const ShootRound &round);

// `index` held to 0 .. count - 1 (0 when count is 0 or less).
int clampIndex(int index, int count);
// The progress bar's share for showing `index` of `count`: empty when count is 0.
double progress(int index, int count);

int arrowsInEnd(const RoundArcher &archer, int endIndex);
bool endComplete(const RoundArcher &archer, int endIndex, const RoundFormat &format);
// The first place of the end that holds no arrow (a gap left by an arrow taken off
// comes first); none when every place is filled.
std::optional<int> firstEmptyArrow(const RoundArcher &archer, int endIndex, const RoundFormat &format);
bool everyEndComplete(const ShootRound &round, int endIndex, const RoundFormat &format);
bool everyTargetScored(const ShootRound &round, int targetIndex);
// First end in which some archer lacks arrows, else the last end (held in range).
int startEnd(const ShootRound &round, const RoundFormat &format);
// First target some archer has not scored, else the last target (held in range).
int startTarget(const ShootRound &round);
// The first target after `targetIndex` that some archer has not scored; none when
// every later target is scored.
std::optional<int> nextOpenTarget(const ShootRound &round, int targetIndex);
// The arrows of every archer in the end (ring), or the scores at the target (3D).
int scoredAt(const ShootRound &round, int index);
// Smallest over the archers of the ends (ring) or targets (3D) done; 0 without archers.
int doneCount(const ShootRound &round);
bool everyArrowShot(const ShootRound &round, const RoundFormat &format);
int arrowsStillToShoot(const ShootRound &round, const RoundFormat &format);
bool fullyScored(const ShootRound &round);
int unscoredTargets(const ShootRound &round);
// Scores, over every archer, at target indices `count` and above.
int scoresLost(const ShootRound &round, int count);
// "bonus" missing or anything but false means on.
bool bonusOn(const ShootRound &round);

// `count` + " " + word, with an "s" unless count is 1.
QString counted(int count, const QString &word);
// The format name of a ring round, the scoring-system name of a 3D round.
QString kindName(const ShootRound &round);
// How much of a round `archer` shot: in a ring round the ends that hold an arrow,
// a partly shot one included ("12 ends", "0 ends" without an archer); in a 3D round
// its target count, as an unscored target counts 0 ("20 targets"). The word stays
// plural for 1, as in the texts that show it.
QString lengthShot(const ShootRound &round, const RoundArcher *archer);
QString doneLine(const ShootRound &round);
// A finished round's subtitle: date · kind · each archer with total (and X count).
QString historyLine(const ShootRound &round);
QString clearEndMessage(int arrows);
QString endRoundMessage(int arrowsLeft);
QString endThreeDMessage(int unscored);
QString targetCountWarning(int newCount, int lost);
// The format's distance in the chosen unit, or its label unchanged when it is not one distance.
QString formatDistanceLabel(const RoundFormat &format, DistanceUnit unit);
// The note of a multi-distance end header, empty for single-distance formats.
QString legLine(const RoundFormat &format, int endIndex);

} // namespace RoundRules
