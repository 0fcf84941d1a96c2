#pragma once
// Glyphs rasterised by FreeType at the exact pixel size they are drawn at, packed on demand into
// one shared atlas. Text stays crisp at any window size and every size shares one texture, so the
// whole UI layer is still one draw call.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::render {

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas
  int width = 0, height = 0;              // bitmap size, pixels
  int left = 0, top = 0;                  // bearing from the pen position (top: above the baseline)
  float advance = 0;                      // pixels
};

struct FontMetrics {
  float ascender = 0, descender = 0, line_height = 0;  // pixels, descender negative
};

class GlyphCache {
 public:
  explicit GlyphCache(int atlas_size = 1024);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Adds a face; returns its index, or -1 (logged) when the file cannot be read.
  int add_face(const std::string& path);
  int face_count() const { return static_cast<int>(faces_.size()); }

  // Whether the face has its own glyph for the code point (others are drawn as '?').
  bool covers(int face, char32_t codepoint) const;
  // Null when the face is missing or the atlas is full (see `full()`).
  const Glyph* glyph(int face, char32_t codepoint, int pixel_size);
  FontMetrics metrics(int face, int pixel_size);
  float kerning(int face, char32_t left, char32_t right, int pixel_size);

  int atlas_size() const { return size_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Set when new glyphs were packed since the last clear_dirty(); the owner re-uploads.
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }
  // When the atlas overflows (many sizes after much resizing) the owner clears and redraws.
  bool full() const { return full_; }
  void clear();

 private:
  bool set_size(int face, int pixel_size);
  void* library_ = nullptr;
  std::vector<void*> faces_;
  std::vector<int> face_size_;
  int size_;
  std::vector<std::uint8_t> pixels_;
  int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
  bool dirty_ = true, full_ = false;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

// Decodes one UTF-8 code point at `i` and advances it; invalid bytes read as U+FFFD.
char32_t next_code_point(const std::string& s, std::size_t& i);

}  // namespace engine::render
