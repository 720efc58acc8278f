#include "features/scoring/rounds/round_share_status.h"

namespace RoundShareStatus {

bool isSharedLive(const ShootRound &round)
{
    const QJsonValue token = round.options.value(QStringLiteral("shareToken"));
    return token.isString() && !token.toString().isEmpty();
}

} // namespace RoundShareStatus
