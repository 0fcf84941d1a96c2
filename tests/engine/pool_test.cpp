#include "engine/core/pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(Pool, BlocksOfASizeSitSideBySideAndFreedOnesAreReused) {
  constexpr std::size_t kSize = 72;  // taken as 80
  std::vector<char*> blocks;
  for (int i = 0; i < 64; ++i) {
    auto* b = static_cast<char*>(engine::pool::allocate(kSize));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
    std::memset(b, i, kSize);  // whole blocks, never overlapping (the sanitizers check)
    blocks.push_back(b);
  }
  int breaks = 0;  // a new slab may begin once in the run
  for (std::size_t i = 1; i < blocks.size(); ++i) breaks += blocks[i] - blocks[i - 1] != 80;
  EXPECT_LE(breaks, 1);
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i][kSize - 1], static_cast<char>(i));

  engine::pool::release(blocks[10], kSize);
  EXPECT_EQ(engine::pool::allocate(kSize), blocks[10]);
  void* other = engine::pool::allocate(40);
  EXPECT_NE(other, blocks[10]) << "another size has blocks of its own";
  engine::pool::release(other, 40);
  void* large = engine::pool::allocate(4096);  // past the largest class: the general heap
  std::memset(large, 0, 4096);
  engine::pool::release(large, 4096);
  for (char* b : blocks) engine::pool::release(b, kSize);
}

}  // namespace
