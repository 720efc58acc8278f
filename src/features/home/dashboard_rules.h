#pragma once

#include "bow3d/bow_types.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/gear_item.h"
#include "data/models/shoot_round.h"

#include <QList>
#include <QString>

#include <optional>

// The texts and values of the Home page's left column.
namespace home {

// "60 lb · 28.3 in draw · 285 fps · arrow: Practice arrows", the parts that apply.
QString bowSubtitle(const BowProfile &bow, const std::optional<ArrowProfile> &arrow);
// The 3D model of the active bow: the bow page's model from the gear tied to this
// bow only, without measurement markers.
BowSpec specFor(const BowProfile &bow, const QList<GearItem> &gear);

// "Mar 5 · IBO · 20 targets" or "Mar 5 · WA 18 m (40 cm) · 20 ends", with the ends
// the archer's entry (as for the score) shot.
QString roundSubtitle(const ShootRound &round, std::optional<qint64> archerId);
// The archer's own total, else the first shooter's.
int roundScore(const ShootRound &round, std::optional<qint64> archerId);
// The newest five.
QList<ShootRound> recentRounds(const QList<ShootRound> &history);

// "Achievements", or "12-day streak -- Achievements".
QString streakTooltip(int streak);

} // namespace home
