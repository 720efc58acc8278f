#include "features/home/dashboard_rules.h"

#include "features/profiles/bow_page_rules.h"
#include "features/scoring/round_format.h"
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

} // namespace

QString bowSubtitle(const BowProfile &bow, const std::optional<ArrowProfile> &arrow)
{
    QStringList parts;
    if (positive(bow.drawWeightLbs))
        parts << QString::number(bow.drawWeightLbs, 'f', 0) + QStringLiteral(" lb");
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
    for (const GearItem &item : gear)
        if (item.bowId && item.bowId == bow.id)
            own.append(item);
    BowSpec spec = profiles::bowPageSpec(bow, own);
    spec.showMeasurements = false;
    return spec;
}

QString roundSubtitle(const ShootRound &round)
{
    QString kind;
    if (round.format == QLatin1String("3d"))
        kind = ScoringSystem::byId(round.scoringSystem).name() + QStringLiteral(" · %1 targets").arg(round.targetCount);
    else
        kind = RoundFormat::byId(round.format).name() + QStringLiteral(" · %1 ends").arg(round.targetCount);
    return formatSkeleton(round.startedAt, DateSkeleton::MMMd) + QStringLiteral(" · ") + kind;
}

int roundScore(const ShootRound &round, std::optional<qint64> archerId)
{
    for (const RoundArcher &shooter : round.archers)
        if (archerId && shooter.profileId == archerId)
            return shooter.total();
    return round.archers.isEmpty() ? 0 : round.archers.first().total();
}

QList<ShootRound> recentRounds(const QList<ShootRound> &history)
{
    return history.mid(0, 5);
}

QString streakTooltip(int streak)
{
    if (streak <= 0)
        return QStringLiteral("Achievements");
    return QStringLiteral("%1-day streak -- Achievements").arg(streak);
}

} // namespace home
