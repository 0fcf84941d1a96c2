#include "game/core/coins.h"

#include <algorithm>
#include <limits>

namespace stored {

int add_coins(const IntKey& counter, std::int64_t delta) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  // Both terms fit 33 bits once the delta is clamped, so the 64-bit sum cannot overflow itself.
  std::int64_t sum = std::int64_t{counter.get()} + std::clamp(delta, lowest - highest, highest - lowest);
  int balance = static_cast<int>(std::clamp(sum, lowest, highest));
  counter.set(balance);
  return balance;
}

int add_coins(std::int64_t delta) { return add_coins(TotalScore, delta); }

}  // namespace stored
