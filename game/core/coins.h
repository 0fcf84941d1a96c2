#pragma once
// The one way to change a coin balance: rewards, purchases and penalties all add a delta here. The
// sum saturates at the stored int's range, so a rich player's claim never wraps to a debt and a
// penalty never wraps a debt to riches.
//
//   stored::add_coins(200);    // a reward into "TotalScore"
//   stored::add_coins(-200);   // a penalty; the balance may go negative
#include <cstdint>

#include "game/core/stored_keys.h"

namespace stored {

// Reads `counter`, adds `delta` clamped to the int32 range, writes it back; returns the new value.
int add_coins(const IntKey& counter, std::int64_t delta);
// The same for "TotalScore", the balance the garage spends.
int add_coins(std::int64_t delta);

}  // namespace stored
