/*
 * Looks glyphs up by face, size and code point, and on a miss has FreeType render one and packs it
 * into the atlas in rows, called shelves. Faces must be added before their index is used. The
 * atlas only fills up: once a glyph does not fit, full() stays set until clear() empties atlas and
 * map together. The owner watches dirty() to know when to upload the pixels.
 */
#include "engine/render/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine::render {

namespace {
FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face face_of(void* p) { return static_cast<FT_Face>(p); }
// Face from bit 48, size in bits 32 to 47, code point below: face 1, size 16, 'A' gives
// 0x0001001000000041.
std::uint64_t key(int face, char32_t c, int size) {
  return (static_cast<std::uint64_t>(face) << 48) | (static_cast<std::uint64_t>(size & 0xffff) << 32) | c;
}
// A blank pixel between glyphs keeps filtered sampling at one's edge from picking up its
// neighbour.
constexpr int kPad = 1;
}  // namespace

GlyphCache::GlyphCache(int atlas_size) : size_(atlas_size), pixels_(static_cast<std::size_t>(atlas_size) * atlas_size, 0) {
  FT_Library l = nullptr;
  // After a failure library_ stays null, add_face returns -1, and with no faces the lookups return
  // null or zeros.
  if (FT_Init_FreeType(&l) != 0) log::error("fonts: FreeType did not start");
  library_ = l;
}

GlyphCache::~GlyphCache() {
  // Faces go first: FT_Done_FreeType frees those still open, and their handles would then dangle.
  for (void* f : faces_) FT_Done_Face(face_of(f));
  if (library_) FT_Done_FreeType(lib(library_));
}

int GlyphCache::add_face(const std::string& path) {
  if (!library_) return -1;
  FT_Face f = nullptr;
  if (FT_New_Face(lib(library_), path.c_str(), 0, &f) != 0) {
    log::error("fonts: cannot read {}", path);
    return -1;
  }
  faces_.push_back(f);
  // Runs parallel to faces_; 0 means no size has been set yet.
  face_size_.push_back(0);
  return static_cast<int>(faces_.size()) - 1;
}

bool GlyphCache::set_size(int face, int pixel_size) {
  if (face < 0 || face >= face_count()) return false;
  // FreeType keeps the size on the face itself, so a face shared by several sizes is switched
  // here, and skipped when already right.
  if (face_size_[static_cast<std::size_t>(face)] == pixel_size) return true;
  if (FT_Set_Pixel_Sizes(face_of(faces_[static_cast<std::size_t>(face)]), 0, static_cast<FT_UInt>(pixel_size)) != 0)
    return false;
  face_size_[static_cast<std::size_t>(face)] = pixel_size;
  return true;
}

FontMetrics GlyphCache::metrics(int face, int pixel_size) {
  FontMetrics m;
  if (!set_size(face, pixel_size)) return m;
  FT_Size_Metrics& sm = face_of(faces_[static_cast<std::size_t>(face)])->size->metrics;
  // FreeType counts in 1/64 pixel: 832 is 13 pixels.
  m.ascender = static_cast<float>(sm.ascender) / 64.0f;
  m.descender = static_cast<float>(sm.descender) / 64.0f;
  m.line_height = static_cast<float>(sm.height) / 64.0f;
  return m;
}

float GlyphCache::kerning(int face, char32_t left, char32_t right, int pixel_size) {
  if (!set_size(face, pixel_size)) return 0;
  FT_Face f = face_of(faces_[static_cast<std::size_t>(face)]);
  if (!FT_HAS_KERNING(f)) return 0;
  FT_Vector k{};
  FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_DEFAULT, &k);
  return static_cast<float>(k.x) / 64.0f;
}

bool GlyphCache::covers(int face, char32_t c) const {
  if (face < 0 || face >= face_count()) return false;
  return FT_Get_Char_Index(face_of(faces_[static_cast<std::size_t>(face)]), c) != 0;
}

const Glyph* GlyphCache::glyph(int face, char32_t c, int pixel_size) {
  // Clamped before the key is made, so sizes 2 and 4 share one entry.
  pixel_size = std::clamp(pixel_size, 4, 400);
  auto k = key(face, c, pixel_size);
  auto it = glyphs_.find(k);
  if (it != glyphs_.end()) return &it->second;
  if (!set_size(face, pixel_size)) return nullptr;
  FT_Face f = face_of(faces_[static_cast<std::size_t>(face)]);
  FT_UInt index = FT_Get_Char_Index(f, c);
  // The '?' is stored under the code point asked for, so a missing character is rendered once per
  // size.
  if (index == 0) index = FT_Get_Char_Index(f, U'?');
  if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
  FT_GlyphSlot g = f->glyph;
  Glyph out;
  out.width = static_cast<int>(g->bitmap.width);
  out.height = static_cast<int>(g->bitmap.rows);
  out.left = g->bitmap_left;
  out.top = g->bitmap_top;
  out.advance = static_cast<float>(g->advance.x) / 64.0f;
  // A space has no bitmap: it takes no atlas room, but its advance is cached.
  if (out.width > 0 && out.height > 0) {
    // Starts a new shelf below the tallest glyph of this one. In a 1024 atlas at x 1010, a
    // 20-pixel glyph needs 1031, so it moves down.
    if (shelf_x_ + out.width + kPad > size_) {
      shelf_x_ = 1;
      shelf_y_ += shelf_h_ + kPad;
      shelf_h_ = 0;
    }
    if (shelf_y_ + out.height + kPad > size_ || out.width + 2 * kPad > size_) {
      full_ = true;
      return nullptr;
    }
    for (int row = 0; row < out.height; ++row) {
      // Rows in FreeType's bitmap are pitch bytes apart, which can be more than the width.
      const unsigned char* src = g->bitmap.buffer + row * g->bitmap.pitch;
      std::copy(src, src + out.width, &pixels_[static_cast<std::size_t>(shelf_y_ + row) * size_ + shelf_x_]);
    }
    float inv = 1.0f / static_cast<float>(size_);
    out.u0 = static_cast<float>(shelf_x_) * inv;
    out.v0 = static_cast<float>(shelf_y_) * inv;
    out.u1 = static_cast<float>(shelf_x_ + out.width) * inv;
    out.v1 = static_cast<float>(shelf_y_ + out.height) * inv;
    shelf_x_ += out.width + kPad;
    shelf_h_ = std::max(shelf_h_, out.height);
    dirty_ = true;
  }
  // unordered_map keeps its elements in place when it grows, so the pointer holds until clear().
  return &glyphs_.emplace(k, out).first->second;
}

void GlyphCache::clear() {
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shelf_x_ = shelf_y_ = 1;
  shelf_h_ = 0;
  full_ = false;
  dirty_ = true;
}

// Needs i < s.size(). A bad sequence advances by one byte, so a loop over the string still ends
// and can pick up at the next valid character.
char32_t next_code_point(const std::string& s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // Catches a sequence cut off by the end: a three-byte lead at 4 in a 6-byte string has 4 + 2 >=
  // 6. For ASCII the limit is one higher, so the last byte passes.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return U'\uFFFD';
  }
  if (extra == 0) {
    ++i;
    return b;
  }
  // Keeps the lead byte's payload bits. E2 82 AC: 2, then 0x82, then 0x20AC.
  char32_t c = b & (0x3f >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char n = byte(i + static_cast<std::size_t>(k));
    if ((n & 0xc0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    c = (c << 6) | (n & 0x3f);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

}  // namespace engine::render
