#pragma once
// Which parts of the UI changed since the last frame. The window is cut into square tiles; each
// tile keeps a hash of the triangles that touch it, in their drawing order. A tile whose hash
// moved must be drawn again; the others still hold what the last frame drew there. Pure data, no
// GL: the UI renderer feeds it its triangles and redraws the changed rectangles it hands back.
#include <cstdint>
#include <vector>

namespace engine::render {

struct TileRect {
  int x = 0, y = 0, w = 0, h = 0;  // window pixels, origin at the top left, clipped to the window

  friend bool operator==(const TileRect&, const TileRect&) = default;
};

class UiTiles {
 public:
  // Tiles of `tile` pixels a side: smaller ones fit the UI's shapes closer (fewer pixels laid
  // over the view), larger ones cost fewer hashes a triangle.
  explicit UiTiles(int tile = 64) : tile_(tile < 8 ? 8 : tile), cell_(tile_ / 4) {}
  int tile() const { return tile_; }
  // Cells are a quarter of a tile a side: what the UI covers, fitted closer than its tiles.
  int cell() const { return cell_; }

  // A new window size, or a forced redraw (the atlases were laid out anew): every tile counts as
  // changed at the next finish().
  void reset(int width, int height);
  void invalidate() { invalid_ = true; }
  int width() const { return width_; }
  int height() const { return height_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // One frame: begin, a triangle at a time (its bounding box in pixels and a hash of its
  // vertices), then finish, which gives the changed tiles merged into rectangles.
  void begin();
  void add(float x0, float y0, float x1, float y1, std::uint64_t triangle_hash);
  std::vector<TileRect> finish();

  // Tiles that some triangle of the frame touches (row by row); a tile that stops being touched
  // is changed too. Valid after finish().
  bool used(int column, int row) const { return used_[static_cast<std::size_t>(row * columns_ + column)] != 0; }
  // Cells that some triangle's box (with the same pixel to spare) reaches: the only pixels of the
  // layer that can hold UI. Valid after finish().
  int cell_columns() const { return cell_columns_; }
  int cell_rows() const { return cell_rows_; }
  bool covered(int column, int row) const {
    return covered_[static_cast<std::size_t>(row * cell_columns_ + column)] != 0;
  }

 private:
  // The tile range a box touches, with a pixel to spare on each side (antialiased edges).
  void tiles_of(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const;

  int tile_, cell_;
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0, cell_columns_ = 0, cell_rows_ = 0;
  bool invalid_ = true;
  std::vector<std::uint64_t> hash_, last_hash_;
  std::vector<std::uint8_t> used_, last_used_, covered_;
};

// A hash of a run of 32-bit words (a triangle's vertices).
std::uint64_t hash_words(const void* data, std::size_t bytes);

}  // namespace engine::render
