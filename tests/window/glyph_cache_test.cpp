// The UI font draws the Latin, Greek and Cyrillic alphabets with glyphs of its own: a letter the
// face lacks would come out as '?', so every letter of those ranges is checked, and a few words
// of each are drawn and measured against the same number of '?'.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/gen/font.h"
#include "engine/render/glyph_cache.h"

namespace {

using engine::render::GlyphCache;

struct Range {
  const char* name;
  char32_t first, last;
  std::vector<char32_t> gaps;  // unassigned code points inside the range
};

const Range kRanges[] = {
    {"Latin capitals", U'A', U'Z', {}},
    {"Latin small", U'a', U'z', {}},
    {"Latin-1 letters", 0xC0, 0xFF, {0xD7, 0xF7}},  // the signs × and ÷ are no letters
    {"Latin Extended-A", 0x100, 0x17F, {}},
    {"Greek capitals", 0x391, 0x3A9, {0x3A2}},
    {"Greek small", 0x3B1, 0x3C9, {}},
    {"Greek with tonos", 0x3AC, 0x3B0, {}},
    {"Cyrillic", 0x400, 0x45F, {}},
};

float width_of(GlyphCache& cache, int face, const std::u32string& text, int px) {
  float w = 0;
  for (char32_t c : text) {
    const engine::render::Glyph* g = cache.glyph(face, c, px);
    EXPECT_TRUE(g) << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
    if (g) w += g->advance;
  }
  return w;
}

class UiFont : public ::testing::TestWithParam<bool> {};

TEST_P(UiFont, CoversLatinGreekAndCyrillic) {
  GlyphCache cache;
  const int face = cache.add_face(engine::gen::FontAtlas::default_path(GetParam()));
  ASSERT_GE(face, 0);
  for (const Range& r : kRanges)
    for (char32_t c = r.first; c <= r.last; ++c) {
      bool gap = false;
      for (char32_t g : r.gaps) gap = gap || g == c;
      if (!gap) EXPECT_TRUE(cache.covers(face, c)) << r.name << ": U+" << std::hex << static_cast<unsigned>(c);
    }
  EXPECT_FALSE(cache.covers(face, 0x4E00)) << "a CJK ideograph is not in the face: the check can fail";
}

TEST_P(UiFont, DrawsGreekAndCyrillicWordsWithTheirOwnShapes) {
  GlyphCache cache;
  const int face = cache.add_face(engine::gen::FontAtlas::default_path(GetParam()));
  ASSERT_GE(face, 0);
  const std::u32string words[] = {U"Καλημέρα", U"ΟΔΗΓΗΣΗ", U"Привет", U"ЖЁЛТЫЙ", U"Straße"};
  for (const std::u32string& w : words) {
    const float width = width_of(cache, face, w, 28);
    const float unknown = width_of(cache, face, std::u32string(w.size(), U'?'), 28);
    EXPECT_GT(width, 0);
    EXPECT_NE(width, unknown) << "drawn as question marks";
  }
  // Each letter has ink in the atlas, apart from the question mark's.
  const engine::render::Glyph* zhe = cache.glyph(face, 0x416, 28);
  const engine::render::Glyph* omega = cache.glyph(face, 0x3A9, 28);
  const engine::render::Glyph* question = cache.glyph(face, U'?', 28);
  ASSERT_TRUE(zhe && omega && question);
  EXPECT_GT(zhe->width * zhe->height, 0);
  EXPECT_NE(zhe->u0, question->u0);
  EXPECT_NE(omega->u0, question->u0);
}

INSTANTIATE_TEST_SUITE_P(RegularAndBold, UiFont, ::testing::Values(false, true));

}  // namespace
