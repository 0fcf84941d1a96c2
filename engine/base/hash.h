#pragma once
// FNV-1a: a quick 64-bit hash of bytes, for telling whether something drawn or kept has changed
// within a run (never stored: the values may change between builds).
#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr std::uint64_t kFnvSeed = 1469598103934665603ull;
inline constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// `bytes` bytes at `data` folded into `h` (a hash begun with kFnvSeed, or one to go on with).
inline std::uint64_t fnv1a(const void* data, std::size_t bytes, std::uint64_t h = kFnvSeed) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

}  // namespace engine
