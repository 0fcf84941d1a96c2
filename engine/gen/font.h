#pragma once
// Glyph atlases rasterised with FreeType, for crisp UI text at the window's own pixel size: load
// a font at the size the screen needs and draw quads from the glyph rectangles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gen/image.h"

namespace engine::gen {

struct Glyph {
  uint32_t codepoint = 0;
  float advance = 0;                     // pen advance in pixels
  float bearing_x = 0;                   // left edge of the bitmap relative to the pen
  float bearing_y = 0;                   // top edge of the bitmap above the baseline
  int width = 0, height = 0;             // bitmap size in pixels (0 for blanks)
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // rectangle in the atlas, 0..1, v down
};

class FontAtlas {
 public:
  // Rasterises ASCII 32..126, Latin-1 160..255, a few UI symbols (dashes, curly quotes, ellipsis,
  // euro, arrows, stars, tick) and U+FFFD as the stand-in for anything else,
  // at `pixel_height` pixels per em. Empty when the file cannot be read or the size is not 4..256
  // (a 256 px atlas of all glyphs is already 32 MB).
  static std::optional<FontAtlas> load(const std::string& path, int pixel_height);
  // DejaVu Sans (or Bold) from the system's font folder.
  static std::optional<FontAtlas> load_default(int pixel_height, bool bold = false);
  static std::string default_path(bool bold = false);

  // White pixels whose alpha is the glyph coverage, so it tints by vertex colour.
  const Image& atlas() const { return atlas_; }
  // The glyph for a code point, or the stand-in glyph when the font has none in the atlas.
  const Glyph& glyph(uint32_t codepoint) const;
  bool has_glyph(uint32_t codepoint) const { return glyphs_.count(codepoint) != 0; }
  // Horizontal kerning between two code points, in pixels (0 when the font has none).
  float kerning(uint32_t left, uint32_t right) const;
  // Width of a line of UTF-8 text in pixels (advances plus kerning; newlines are not special).
  float measure(std::string_view utf8) const;

  int pixel_height() const { return pixel_height_; }
  float ascender() const { return ascender_; }    // pixels above the baseline
  float descender() const { return descender_; }  // pixels below the baseline (positive)
  float line_height() const { return line_height_; }

 private:
  Image atlas_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, float> kerning_;
  Glyph fallback_;
  int pixel_height_ = 0;
  float ascender_ = 0, descender_ = 0, line_height_ = 0;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD, one per bad byte.
std::vector<uint32_t> decode_utf8(std::string_view s);

// One line of text drawn into its own picture (white, alpha = coverage), tightly cropped to the
// ink plus `padding` pixels each side. Empty when the font cannot be loaded.
std::optional<Image> render_text(std::string_view utf8, int pixel_height, bool bold = false, int padding = 0);

}  // namespace engine::gen
