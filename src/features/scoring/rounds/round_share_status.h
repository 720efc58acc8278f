#pragma once

#include "data/models/shoot_round.h"

#include <optional>

// Whether a round is shared live: its options carry a non-empty "shareToken".
namespace RoundShareStatus {
bool isSharedLive(const ShootRound &round);
// The token of the round's live link, or none.
std::optional<QString> shareToken(const ShootRound &round);
}
