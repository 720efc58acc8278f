/*
 * Reads the share token from the round's options; a missing, non-text or empty value counts as not
 * shared, so a returned token is never empty.
 */
#include "features/scoring/rounds/round_share_status.h"

namespace RoundShareStatus {

bool isSharedLive(const ShootRound &round)
{
    const QJsonValue token = round.options.value(QStringLiteral("shareToken"));
    return token.isString() && !token.toString().isEmpty();
}

std::optional<QString> shareToken(const ShootRound &round)
{
    if (!isSharedLive(round))
        return std::nullopt;
    return round.options.value(QStringLiteral("shareToken")).toString();
}

} // namespace RoundShareStatus
