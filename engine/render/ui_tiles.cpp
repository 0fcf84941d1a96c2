/*
 * Turns one frame's triangles into the window rectangles that differ from the frame before. add()
 * folds a triangle's hash into the tiles its box reaches and marks a finer grid of cells; finish()
 * compares the tile hashes and touched flags with the copies kept by the previous finish() and
 * merges differing tiles into rectangles. reset() must size the grids before add() can record
 * anything, and begin() must clear the frame's state before its first add().
 */
#include "engine/render/ui_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/hash.h"

namespace engine::render {

namespace {

// The shifts feed the old hash back in, so the same triangles in another order give a different
// result.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * kFnvPrime;
}
}  // namespace

// Takes four bytes a step, then passes the zero to three left over to fnv1a with the running hash:
// 10 bytes make two words and two single bytes.
std::uint64_t hash_words(const void* data, std::size_t bytes) {
  std::uint64_t h = kFnvSeed;
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 4 <= bytes; i += 4) {
    std::uint32_t w;
    std::memcpy(&w, p + i, 4);
    h = (h ^ w) * kFnvPrime;
  }
  return fnv1a(p + i, bytes - i, h);
}

void UiTiles::reset(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Rounds up so a partial tile at the edge counts: 130 pixels in tiles of 64 give (130 + 63) / 64
  // = 3 columns.
  columns_ = (width_ + tile_ - 1) / tile_;
  rows_ = (height_ + tile_ - 1) / tile_;
  const auto n = static_cast<std::size_t>(columns_ * rows_);
  hash_.assign(n, kFnvSeed);
  last_hash_.assign(n, kFnvSeed);
  used_.assign(n, 0);
  last_used_.assign(n, 0);
  cell_columns_ = (width_ + cell_ - 1) / cell_;
  cell_rows_ = (height_ + cell_ - 1) / cell_;
  covered_.assign(static_cast<std::size_t>(cell_columns_ * cell_rows_), 0);
  invalid_ = true;
}

// Leaves last_hash_ and last_used_ alone, since finish() still needs them to compare against.
void UiTiles::begin() {
  std::fill(hash_.begin(), hash_.end(), kFnvSeed);
  std::fill(used_.begin(), used_.end(), 0);
  std::fill(covered_.begin(), covered_.end(), 0);
}

namespace {
// The range of squares of `side` pixels that [v0, v1] reaches with a pixel to spare on each side.
// NaN and far-off coordinates land on the edge squares; a box wholly outside is skipped by add().
void squares_of(float v0, float v1, int side, int count, int& first, int& last) {
  auto square = [&](float v) { return !(v > 0) ? 0 : std::min(count - 1, static_cast<int>(v) / side); };
  // With a side of 64, a box starting at 64 looks up 63 and so takes in square 0 too.
  first = square(v0 - 1);
  last = square(v1 + 1);
}
}  // namespace

void UiTiles::tiles_of(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const {
  squares_of(x0, x1, tile_, columns_, c0, c1);
  squares_of(y0, y1, tile_, rows_, r0, r1);
}

void UiTiles::add(float x0, float y0, float x1, float y1, std::uint64_t triangle_hash) {
  // An empty grid has no last square to clamp to, so the loops below could index outside the
  // vectors.
  if (columns_ == 0 || rows_ == 0) return;
  if (x1 < -1 || y1 < -1 || x0 > static_cast<float>(width_) + 1 || y0 > static_cast<float>(height_) + 1) return;
  int c0, r0, c1, r1;
  tiles_of(x0, y0, x1, y1, c0, r0, c1, r1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const auto i = static_cast<std::size_t>(r * columns_ + c);
      hash_[i] = mix(hash_[i], triangle_hash);
      used_[i] = 1;
    }
  squares_of(x0, x1, cell_, cell_columns_, c0, c1);
  squares_of(y0, y1, cell_, cell_rows_, r0, r1);
  for (int r = r0; r <= r1; ++r)
    std::fill_n(covered_.begin() + r * cell_columns_ + c0, c1 - c0 + 1, std::uint8_t{1});
}

std::vector<TileRect> UiTiles::finish() {
  std::vector<std::uint8_t> dirty(hash_.size(), 0);
  for (std::size_t i = 0; i < hash_.size(); ++i)
    dirty[i] = invalid_ || hash_[i] != last_hash_[i] || used_[i] != last_used_[i];
  invalid_ = false;
  // Copied, not moved: used() still reads used_ after this call.
  last_hash_ = hash_;
  last_used_ = used_;

  // Runs of changed tiles along each row, then runs of the same span merged down the rows.
  struct Span {
    int c0, c1, r0, r1;
  };
  std::vector<Span> open, done;
  for (int r = 0; r < rows_; ++r) {
    std::vector<Span> row;
    for (int c = 0; c < columns_;) {
      if (!dirty[static_cast<std::size_t>(r * columns_ + c)]) {
        ++c;
        continue;
      }
      int e = c;
      while (e + 1 < columns_ && dirty[static_cast<std::size_t>(r * columns_ + e + 1)]) ++e;
      row.push_back({c, e, r, r});
      c = e + 1;
    }
    std::vector<Span> next;
    for (Span s : row) {
      // Only an equal column span in the row just above is extended, so the merged area stays a
      // rectangle holding changed tiles alone.
      auto it = std::find_if(open.begin(), open.end(), [&](const Span& o) { return o.c0 == s.c0 && o.c1 == s.c1; });
      if (it != open.end()) {
        s.r0 = it->r0;
        open.erase(it);
      }
      next.push_back(s);
    }
    // Spans still in open found no match in this row, so they end at the row above.
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());

  std::vector<TileRect> out;
  out.reserve(done.size());
  for (const Span& s : done) {
    TileRect t{s.c0 * tile_, s.r0 * tile_, 0, 0};
    // An edge tile is cut to the window: at width 130, column 2 starts at 128 and is 2 wide.
    t.w = std::min(width_, (s.c1 + 1) * tile_) - t.x;
    t.h = std::min(height_, (s.r1 + 1) * tile_) - t.y;
    out.push_back(t);
  }
  // Spans were gathered in the order they ended, not where they start.
  std::sort(out.begin(), out.end(), [](const TileRect& a, const TileRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return out;
}

}  // namespace engine::render
