// Which tiles of the UI changed between two frames, without GL: what the UI layer draws again.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ui_tiles.h"

using engine::render::TileRect;
using engine::render::UiTiles;

namespace {

struct Tri {
  float x0, y0, x1, y1;
  // Stands for how the quad looks: the same box with another hash counts as a change.
  std::uint64_t hash;
};

// Runs one whole frame through `t` and returns the rectangles to draw again. The comparison is
// with the frame before on the same `t`, so the order of calls matters.
std::vector<TileRect> frame(UiTiles& t, const std::vector<Tri>& tris) {
  t.begin();
  for (const Tri& q : tris) t.add(q.x0, q.y0, q.x1, q.y1, q.hash);
  return t.finish();
}

// Tiles are 64 pixels: a 256x128 window has 4 columns and 2 rows.
constexpr int kW = 256, kH = 128;
const Tri kA{10, 10, 50, 50, 1};     // inside tile (0, 0)
const Tri kB{140, 70, 180, 110, 2};  // inside tile (2, 1)
const Tri kWide{70, 10, 240, 50, 3};  // tiles (1..3, 0)

TEST(UiTiles, TheFirstFrameDrawsEverythingAndAStillOneNothing) {
  UiTiles t(64);
  t.reset(kW, kH);
  // One rectangle spans the whole window, though the two quads use only two of its eight tiles.
  EXPECT_EQ(frame(t, {kA, kB}), (std::vector<TileRect>{{0, 0, kW, kH}}));
  EXPECT_TRUE(frame(t, {kA, kB}).empty());
  EXPECT_TRUE(t.used(0, 0));
  EXPECT_TRUE(t.used(2, 1));
  EXPECT_FALSE(t.used(1, 0));
  EXPECT_FALSE(t.used(3, 1));
}

TEST(UiTiles, OnlyTheTilesAChangeTouchesAreDrawnAgain) {
  struct Case {
    const char* what;
    std::vector<Tri> before, after;
    std::vector<TileRect> changed;
  };
  // A move keeps hash 1 and shifts the box to column 140 / 64 = 2, while a recolouring keeps the
  // box and changes only the hash.
  const Tri a_moved{140, 10, 180, 50, 1};
  const Tri a_recoloured{10, 10, 50, 50, 9};
  // In the swapped pair only tile (1, 0) holds both quads, so the new order leaves the rest of the
  // wide quad's tiles alone. The box from 60 to 70 crosses 64 on both axes, which makes four tiles
  // merged into one 128x128 rectangle.
  const Case cases[] = {
      {"a quad moves: where it was and where it is", {kA, kB}, {a_moved, kB}, {{0, 0, 64, 64}, {128, 0, 64, 64}}},
      {"a quad changes in place", {kA, kB}, {a_recoloured, kB}, {{0, 0, 64, 64}}},
      {"a quad goes", {kA, kB}, {kB}, {{0, 0, 64, 64}}},
      {"a quad comes", {kB}, {kA, kB}, {{0, 0, 64, 64}}},
      {"two quads drawn the other way round, where they overlap", {kWide, {80, 20, 100, 40, 4}},
       {{80, 20, 100, 40, 4}, kWide}, {{64, 0, 64, 64}}},
      {"a wide quad changes: one rectangle along the row", {kWide}, {{70, 10, 240, 50, 5}}, {{64, 0, 192, 64}}},
      {"a quad over four tiles changes: one rectangle", {{60, 60, 70, 70, 6}}, {{60, 60, 70, 70, 7}},
       {{0, 0, 128, 128}}},
  };
  for (const Case& c : cases) {
    UiTiles t(64);
    t.reset(kW, kH);
    // The first frame after a reset is a full redraw, so its result is dropped and only the second
    // is compared.
    frame(t, c.before);
    EXPECT_EQ(frame(t, c.after), c.changed) << c.what;
  }
}

TEST(UiTiles, ANewSizeOrAForcedRedrawDrawsEverything) {
  UiTiles t(64);
  t.reset(kW, kH);
  frame(t, {kA});
  t.invalidate();
  EXPECT_EQ(frame(t, {kA}), (std::vector<TileRect>{{0, 0, kW, kH}}));
  t.reset(200, 100);  // the edge tiles are cut to the window
  EXPECT_EQ(frame(t, {kA}), (std::vector<TileRect>{{0, 0, 200, 100}}));
  EXPECT_EQ(t.columns(), 4);
  EXPECT_EQ(t.rows(), 2);
}

TEST(UiTiles, BoxesOffTheWindowTouchNoTileAndEdgesGetAPixelToSpare) {
  UiTiles t(64);
  t.reset(kW, kH);
  // The first box ends before the window's origin, the second starts at x = 300, past the width of
  // 256.
  frame(t, {{-50, -50, -10, -10, 1}, {300, 10, 400, 20, 2}});
  for (int r = 0; r < t.rows(); ++r)
    for (int c = 0; c < t.columns(); ++c) EXPECT_FALSE(t.used(c, r)) << c << "," << r;
  // Ending at x = 63.5 its antialiased edge may reach the next tile's first pixel.
  frame(t, {{10, 10, 63.5f, 20, 3}});
  EXPECT_TRUE(t.used(0, 0));
  EXPECT_TRUE(t.used(1, 0));
  EXPECT_FALSE(t.used(2, 0));
}

TEST(UiTiles, CellsAQuarterOfATileFitWhatTheUiCovers) {
  UiTiles t(64);
  t.reset(kW, kH);
  EXPECT_EQ(t.cell(), 16);
  EXPECT_EQ(t.cell_columns(), 16);
  EXPECT_EQ(t.cell_rows(), 8);
  struct Case {
    const char* what;
    Tri box;
    int c0, r0, c1, r1;  // the cells covered, inclusive; every other cell is not
  };
  // Bounds grow by a pixel before the division by 16. In the last case 240 - 1 = 239 falls in
  // column 14, where 240 alone would give 15, and the far side stops at the last cell, (15, 7).
  const Case cases[] = {
      {"inside one cell", {20, 20, 30, 30, 1}, 1, 1, 1, 1},
      {"a pixel to spare reaches the next cell", {20, 20, 31.5f, 30, 2}, 1, 1, 2, 1},
      {"across tiles", {50, 40, 140, 70, 3}, 3, 2, 8, 4},
      {"cut at the window's edge", {240, 100, 400, 300, 4}, 14, 6, 15, 7},
  };
  for (const Case& c : cases) {
    // All cases share one `t`, so a cell still marked from the previous box would fail here.
    frame(t, {c.box});
    for (int r = 0; r < t.cell_rows(); ++r)
      for (int col = 0; col < t.cell_columns(); ++col) {
        const bool in = col >= c.c0 && col <= c.c1 && r >= c.r0 && r <= c.r1;
        EXPECT_EQ(t.covered(col, r), in) << c.what << ": cell " << col << "," << r;
      }
  }
  frame(t, {});
  for (int r = 0; r < t.cell_rows(); ++r)
    for (int col = 0; col < t.cell_columns(); ++col) EXPECT_FALSE(t.covered(col, r)) << "an empty frame covers nothing";
}

}  // namespace
