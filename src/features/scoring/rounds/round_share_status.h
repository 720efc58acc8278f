#pragma once

#include "data/models/shoot_round.h"

// Whether a round is shared live: its options carry a non-empty "shareToken".
namespace RoundShareStatus {
bool isSharedLive(const ShootRound &round);
}
