/*
 * Works out the texts and values the Home page shows for the active bow, the recent rounds and the
 * streak. The functions keep no state and work only from their arguments. The subtitle and the
 * score of a round pick their shooter through the same helper, so both speak of the same entry.
 */
#include "features/home/dashboard_rules.h"

#include "features/profiles/bow_page_rules.h"
#include "features/scoring/round_format.h"
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/scoring_system.h"
#include "support/date_skeletons.h"

#include <cmath>

namespace home {

namespace {

// A value that is not a number counts as not above 0.
bool positive(double value)
{
    return !std::isnan(value) && value > 0;
}

// The archer's own entry of a round, else its first shooter's; none without shooters.
const RoundArcher *shooterFor(const ShootRound &round, std::optional<qint64> archerId)
{
    // An unset archerId matches no entry, so the fallback below decides.
    for (const RoundArcher &shooter : round.archers)
        if (archerId && shooter.profileId == archerId)
            return &shooter;
    return round.archers.isEmpty() ? nullptr : &round.archers.first();
}

} // namespace

QString bowSubtitle(const BowProfile &bow, const std::optional<ArrowProfile> &arrow)
{
    QStringList parts;
    if (positive(bow.drawWeightLbs))
        parts << QString::number(bow.drawWeightLbs, 'f', 0) + QStringLiteral(" lb");
    // Parts with no positive value are dropped together with their unit, so the joined line has no
    // empty places or doubled separators.
    if (positive(bow.drawLengthIn))
        parts << QString::number(bow.drawLengthIn, 'f', 1) + QStringLiteral(" in draw");
    if (positive(bow.arrowSpeedFps))
        parts << QString::number(bow.arrowSpeedFps, 'f', 0) + QStringLiteral(" fps");
    if (arrow)
        parts << QStringLiteral("arrow: ") + arrow->displayName();
    return parts.join(QStringLiteral(" · "));
}

BowSpec specFor(const BowProfile &bow, const QList<GearItem> &gear)
{
    QList<GearItem> own;
    // Gear tied to no bow is skipped before the ids are compared, so it is not taken for this
    // bow's gear even when the bow has no id itself.
    for (const GearItem &item : gear)
        if (item.bowId && item.bowId == bow.id)
            own.append(item);
    BowSpec spec = profiles::bowPageSpec(bow, own);
    spec.showMeasurements = false;
    return spec;
}

QString roundSubtitle(const ShootRound &round, std::optional<qint64> archerId)
{
    // A 3D round is named by its scoring system, any other round by its format.
    const QString kind = round.isThreeD() ? ScoringSystem::byId(round.scoringSystem).name()
                                          : RoundFormat::byId(round.format).name();
    return formatSkeleton(round.startedAt, DateSkeleton::MMMd) + QStringLiteral(" · ") + kind + QStringLiteral(" · ")
           + RoundRules::lengthShot(round, shooterFor(round, archerId));
}

int roundScore(const ShootRound &round, std::optional<qint64> archerId)
{
    const RoundArcher *shooter = shooterFor(round, archerId);
    // A round without shooters scores 0.
    return shooter ? shooter->total() : 0;
}

QList<ShootRound> recentRounds(const QList<ShootRound> &history)
{
    // Takes the front of the list, so the history must come newest first; a shorter list is
    // returned whole.
    return history.mid(0, 5);
}

QString streakTooltip(int streak)
{
    if (streak <= 0)
        return QStringLiteral("Achievements");
    return QStringLiteral("%1-day streak -- Achievements").arg(streak);
}

} // namespace home
