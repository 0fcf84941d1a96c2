/*
 * Decodes UTF-8, rasterises a fixed character set through FreeType into one packed atlas, and lays
 * out single lines of text from it. FontAtlas::load does the heavy work in order: render each
 * glyph, pack the bitmaps, copy their coverage, then record fallback, kerning and line metrics.
 * After that the atlas serves lookups. measure and render_text advance the pen by the same rule,
 * kerning before a glyph and its advance after. render_text loads a fresh atlas on each call, so
 * text that changes often is cheaper to draw from a kept FontAtlas.
 */
#include "engine/gen/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/base/log.h"

namespace engine::gen {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Keeps a copy of a glyph's coverage until packing, because FreeType reuses its glyph slot on the
// next load. Rows are stored without gaps.
struct Bitmap {
  Glyph glyph;
  std::vector<uint8_t> alpha;
};

// The left code point takes the high half, so "AV" and "VA" have separate keys.
uint64_t pair_key(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

}  // namespace

std::vector<uint32_t> decode_utf8(std::string_view s) {
  std::vector<uint32_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow; -1 marks a stray continuation byte
    // or a lead that UTF-8 doesn't have.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // A sequence cut off by the end of the string fails here, before any byte past the end is
    // read.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static const uint32_t min_for[4] = {0, 0x80, 0x800, 0x10000};
    // min_for is indexed only while ok holds, so extra is 0 to 3. C0 80 decodes to 0, below the
    // two-byte minimum of 0x80, and is refused.
    if (ok && (cp < min_for[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(kReplacement);
      // Steps over one byte only, so that valid text after a broken sequence survives: E2 82 41
      // yields two U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string FontAtlas::default_path(bool bold) {
  const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/", "/usr/share/fonts/TTF/"}) {
    std::string p = std::string(dir) + name;
    std::error_code ec;
    // The error_code overload reports an unreadable folder as not found instead of throwing.
    if (std::filesystem::exists(p, ec)) return p;
  }
  // With no font found a path is still returned, so load() fails on it and its warning names a
  // file.
  return std::string("/usr/share/fonts/truetype/dejavu/") + name;
}

std::optional<FontAtlas> FontAtlas::load_default(int pixel_height, bool bold) {
  return load(default_path(bold), pixel_height);
}

std::optional<FontAtlas> FontAtlas::load(const std::string& path, int pixel_height) {
  if (pixel_height < 4 || pixel_height > 256) {
    log::warning("font {}: size {} px is out of range 4..256", path, pixel_height);
    return std::nullopt;
  }
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return std::nullopt;
  // The guards free FreeType objects on every return. The library guard is declared first and so
  // runs last; the face must go before the library that owns it.
  std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> lib_guard(lib, FT_Done_FreeType);
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face)) {
    log::warning("font {}: cannot be opened", path);
    return std::nullopt;
  }
  std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> face_guard(face, FT_Done_Face);
  // A width of 0 tells FreeType to use the height for both.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_height))) return std::nullopt;

  std::vector<uint32_t> wanted;
  for (uint32_t c = 32; c <= 126; ++c) wanted.push_back(c);
  for (uint32_t c = 160; c <= 255; ++c) wanted.push_back(c);
  // Typography and symbols that UI text reaches for: dashes, quotes, ellipsis, euro, arrows, stars,
  // tick. Skipped quietly where the font lacks them.
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u, 0x2190u,
                     0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u})
    wanted.push_back(c);
  wanted.push_back(kReplacement);

  std::vector<Bitmap> bitmaps;
  for (uint32_t cp : wanted) {
    FT_UInt index = FT_Get_Char_Index(face, cp);
    // Index 0 is the font's missing-glyph box. Leaving it out keeps has_glyph() truthful and lets
    // glyph() use the fallback; space is exempt because text needs its advance.
    if (index == 0 && cp != ' ') continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    FT_GlyphSlot g = face->glyph;
    Bitmap b;
    b.glyph.codepoint = cp;
    // FreeType gives 26.6 fixed point, 64 units to the pixel, so 640 means 10 pixels. The kerning
    // and line metrics below are scaled alike.
    b.glyph.advance = static_cast<float>(g->advance.x) / 64.0f;
    b.glyph.bearing_x = static_cast<float>(g->bitmap_left);
    b.glyph.bearing_y = static_cast<float>(g->bitmap_top);
    b.glyph.width = static_cast<int>(g->bitmap.width);
    b.glyph.height = static_cast<int>(g->bitmap.rows);
    b.alpha.resize(static_cast<std::size_t>(b.glyph.width) * b.glyph.height);
    // Rows are found by pitch, which can be larger than the glyph width because of padding bytes.
    for (int y = 0; y < b.glyph.height; ++y)
      for (int x = 0; x < b.glyph.width; ++x)
        b.alpha[static_cast<std::size_t>(y) * b.glyph.width + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
    bitmaps.push_back(std::move(b));
  }
  if (bitmaps.empty()) return std::nullopt;

  // Shelf packing, tallest first, into a power-of-two wide atlas with a pixel of air round each
  // glyph so linear filtering never picks up a neighbour.
  const int pad = 1;
  std::size_t area = 0;
  for (const Bitmap& b : bitmaps)
    area += static_cast<std::size_t>(b.glyph.width + 2 * pad) * (b.glyph.height + 2 * pad);
  // Doubles the width until a square of that side holds the padded area plus 30 percent for
  // packing waste. An area of 10000 needs 13000, so 64 (4096) is too small and 128 (16384) is
  // taken.
  int width = 64;
  while (static_cast<std::size_t>(width) * width < area * 13 / 10) width *= 2;
  std::vector<std::size_t> order(bitmaps.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices, not bitmaps, so pos[i] still belongs to bitmaps[i]. Similar heights end up on
  // the same shelf, which wastes less space.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return bitmaps[a].glyph.height > bitmaps[b].glyph.height; });
  std::vector<std::pair<int, int>> pos(bitmaps.size());
  int x = 0, y = 0, shelf = 0;
  for (std::size_t i : order) {
    const Glyph& g = bitmaps[i].glyph;
    int w = g.width + 2 * pad, h = g.height + 2 * pad;
    // The glyph doesn't fit on the rest of this shelf, so a new one starts below the tallest glyph
    // of the old.
    if (x + w > width) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    pos[i] = {x + pad, y + pad};
    x += w;
    shelf = std::max(shelf, h);
  }
  // y is still the top of the last shelf, so its height is added before rounding up to a power of
  // two.
  int height = 1;
  while (height < y + shelf) height *= 2;

  FontAtlas atlas;
  atlas.atlas_ = Image::blank(width, height);
  // Empty texels are white too, so filtering at a glyph's edge blends alpha without darkening the
  // colour.
  for (std::size_t i = 0; i < atlas.atlas_.rgba.size(); i += 4)
    atlas.atlas_.rgba[i] = atlas.atlas_.rgba[i + 1] = atlas.atlas_.rgba[i + 2] = 255;
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    Glyph g = bitmaps[i].glyph;
    auto [gx, gy] = pos[i];
    for (int yy = 0; yy < g.height; ++yy)
      for (int xx = 0; xx < g.width; ++xx)
        atlas.atlas_.pixel(gx + xx, gy + yy)[3] = bitmaps[i].alpha[static_cast<std::size_t>(yy) * g.width + xx];
    // The rectangle covers the bitmap alone; the padding stays outside it.
    g.u0 = static_cast<float>(gx) / static_cast<float>(width);
    g.v0 = static_cast<float>(gy) / static_cast<float>(height);
    g.u1 = static_cast<float>(gx + g.width) / static_cast<float>(width);
    g.v1 = static_cast<float>(gy + g.height) / static_cast<float>(height);
    atlas.glyphs_[g.codepoint] = g;
  }
  // Tries U+FFFD, then '?'. If the font has neither, fallback_ stays a default Glyph, which draws
  // nothing and takes no width.
  auto it = atlas.glyphs_.find(kReplacement);
  if (it == atlas.glyphs_.end()) it = atlas.glyphs_.find('?');
  if (it != atlas.glyphs_.end()) atlas.fallback_ = it->second;

  if (FT_HAS_KERNING(face)) {
    // Only printable ASCII pairs are asked for, 95 by 95, and zero results aren't stored, since
    // kerning() returns 0 for a missing pair.
    for (uint32_t a = 32; a <= 126; ++a)
      for (uint32_t b = 32; b <= 126; ++b) {
        FT_Vector k;
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT, &k) == 0 &&
            k.x != 0)
          atlas.kerning_[pair_key(a, b)] = static_cast<float>(k.x) / 64.0f;
      }
  }
  atlas.pixel_height_ = pixel_height;
  atlas.ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
  // FreeType's descender is negative below the baseline; the sign is flipped to match the
  // accessor.
  atlas.descender_ = -static_cast<float>(face->size->metrics.descender) / 64.0f;
  atlas.line_height_ = static_cast<float>(face->size->metrics.height) / 64.0f;
  return atlas;
}

// The reference points into this atlas, so it must not outlive or be kept across a move of it.
const Glyph& FontAtlas::glyph(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  return it == glyphs_.end() ? fallback_ : it->second;
}

float FontAtlas::kerning(uint32_t left, uint32_t right) const {
  auto it = kerning_.find(pair_key(left, right));
  return it == kerning_.end() ? 0 : it->second;
}

// Returns the final pen position, not the ink width, so trailing spaces count.
float FontAtlas::measure(std::string_view utf8) const {
  float w = 0;
  uint32_t prev = 0;
  for (uint32_t cp : decode_utf8(utf8)) {
    if (prev) w += kerning(prev, cp);
    w += glyph(cp).advance;
    prev = cp;
  }
  return w;
}

std::optional<Image> render_text(std::string_view utf8, int pixel_height, bool bold, int padding) {
  auto font = FontAtlas::load_default(pixel_height, bold);
  if (!font) return std::nullopt;
  struct Placed {
    // Points into font, which stays alive and unchanged until the function returns.
    const Glyph* g;
    float x;
  };
  std::vector<Placed> placed;
  // Extremes start reversed so the first glyph sets them. top and bottom are heights above the
  // baseline, y up.
  float pen = 0, left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
  uint32_t prev = 0;
  for (uint32_t cp : decode_utf8(utf8)) {
    if (prev) pen += font->kerning(prev, cp);
    const Glyph& g = font->glyph(cp);
    // Blank glyphs move the pen but add no ink, so spaces at either end are cropped away.
    if (g.width > 0) {
      placed.push_back({&g, pen});
      left = std::min(left, pen + g.bearing_x);
      right = std::max(right, pen + g.bearing_x + static_cast<float>(g.width));
      top = std::max(top, g.bearing_y);
      bottom = std::min(bottom, g.bearing_y - static_cast<float>(g.height));
    }
    pen += g.advance;
    prev = cp;
  }
  // Text without ink still gives a picture at least one pixel each way, so an empty optional means
  // only that the font failed.
  if (placed.empty()) return Image::blank(std::max(1, 2 * padding), std::max(1, 2 * padding));
  // ox is the pen position of column 0 and oy the row of the baseline. With top 12, bottom -3 and
  // padding 2, oy is 14, the picture is 14 + 3 + 2 = 19 rows high and the ink fills rows 2 to 16.
  int ox = static_cast<int>(std::floor(left)) - padding, oy = static_cast<int>(std::ceil(top)) + padding;
  Image out = Image::blank(static_cast<int>(std::ceil(right)) - ox + padding,
                           oy - static_cast<int>(std::floor(bottom)) + padding);
  const Image& a = font->atlas();
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
  for (const Placed& p : placed) {
    // Recovers the glyph's whole-pixel atlas position from its 0..1 coordinates; rounding absorbs
    // any float error.
    int gx = static_cast<int>(std::lround(p.g->u0 * static_cast<float>(a.width)));
    int gy = static_cast<int>(std::lround(p.g->v0 * static_cast<float>(a.height)));
    int dx = static_cast<int>(std::lround(p.x + p.g->bearing_x)) - ox, dy = oy - static_cast<int>(p.g->bearing_y);
    for (int y = 0; y < p.g->height; ++y)
      for (int x = 0; x < p.g->width; ++x) {
        int tx = dx + x, ty = dy + y;
        if (tx < 0 || ty < 0 || tx >= out.width || ty >= out.height) continue;
        uint8_t& dst = out.pixel(tx, ty)[3];
        // Keeps the stronger coverage where neighbouring boxes overlap, so a glyph's empty corner
        // can't erase the one before it.
        dst = std::max(dst, a.pixel(gx + x, gy + y)[3]);
      }
  }
  return out;
}

}  // namespace engine::gen
