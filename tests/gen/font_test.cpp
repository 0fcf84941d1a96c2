/*
 * Checks the font atlas by how its results relate: widths against each other, glyph rectangles
 * against the atlas pixels, and a pair's width against advances plus kerning. It also covers
 * refused files and sizes, UTF-8 decoding and text rendered to an image. Loading returns an
 * optional, so tests assert it before using the font.
 */
#include "engine/gen/font.h"

#include <gtest/gtest.h>

using namespace engine::gen;

TEST(Font, LoadsDejaVuAndMeasuresText) {
  auto font = FontAtlas::load_default(24);
  ASSERT_TRUE(font.has_value());
  EXPECT_GT(font->measure("Hello"), 0);
  EXPECT_GT(font->measure("Hello, world"), font->measure("Hello"));
  EXPECT_GT(font->measure("WWW"), font->measure("iii"));
  EXPECT_EQ(font->measure(""), 0);
  EXPECT_GT(font->line_height(), 24 * 0.9f);
  EXPECT_GT(font->ascender(), 0);
  // The descender is a positive distance below the baseline, not a negative offset.
  EXPECT_GT(font->descender(), 0);

  auto big = FontAtlas::load_default(48);
  ASSERT_TRUE(big.has_value());
  // The tolerance is a tenth of the smaller width, so doubling the size must give between 1.9 and
  // 2.1 times the width.
  EXPECT_NEAR(big->measure("Hello"), 2 * font->measure("Hello"), 0.1f * font->measure("Hello"));

  auto bold = FontAtlas::load_default(24, true);
  ASSERT_TRUE(bold.has_value());
  EXPECT_GT(bold->measure("Hello"), font->measure("Hello"));
}

TEST(Font, AtlasHoldsAsciiAndLatin1Glyphs) {
  auto font = FontAtlas::load(FontAtlas::default_path(), 20);
  ASSERT_TRUE(font.has_value());
  const Image& a = font->atlas();
  ASSERT_GT(a.width, 0);
  for (uint32_t cp : {uint32_t('A'), uint32_t('g'), uint32_t('~'), 0xE9u /* é */, 0xFCu /* ü */, 0xDFu /* ß */,
                      0x20ACu /* € */, 0x2605u /* ★ */}) {
    ASSERT_TRUE(font->has_glyph(cp)) << cp;
    const Glyph& g = font->glyph(cp);
    EXPECT_GT(g.advance, 0) << cp;
    ASSERT_GT(g.width, 0) << cp;
    // Texture coordinates are fractions of the atlas, and the strict comparisons rule out an empty
    // or flipped rectangle.
    EXPECT_TRUE(g.u0 >= 0 && g.u1 <= 1 && g.v0 >= 0 && g.v1 <= 1 && g.u0 < g.u1 && g.v0 < g.v1) << cp;
    // The rectangle really holds ink.
    int ink = 0;
    // Multiplying by the atlas size turns the fractions back into pixels; channel 3 is alpha.
    for (int y = static_cast<int>(g.v0 * a.height); y < static_cast<int>(g.v1 * a.height); ++y)
      for (int x = static_cast<int>(g.u0 * a.width); x < static_cast<int>(g.u1 * a.width); ++x)
        ink += a.pixel(x, y)[3] > 128;
    EXPECT_GT(ink, 2) << cp;
  }
  EXPECT_TRUE(font->has_glyph(' '));
  // A space has no ink to look for, so it is checked apart from the loop, but it must still move
  // the pen.
  EXPECT_GT(font->glyph(' ').advance, 0);
  // Anything outside the atlas draws as the stand-in, never as nothing.
  EXPECT_FALSE(font->has_glyph(0x4E2D));
  EXPECT_GT(font->glyph(0x4E2D).advance, 0);
  EXPECT_GT(font->measure("\xE4\xB8\xAD"), 0);
}

TEST(Font, MeasureIncludesKerning) {
  auto font = FontAtlas::load_default(32);
  ASSERT_TRUE(font.has_value());
  for (const char* pair : {"AV", "To", "ab"}) {
    // One byte stands for one code point only because the pairs are ASCII.
    uint32_t l = static_cast<unsigned char>(pair[0]), r = static_cast<unsigned char>(pair[1]);
    EXPECT_FLOAT_EQ(font->measure(pair), font->glyph(l).advance + font->glyph(r).advance + font->kerning(l, r)) << pair;
  }
}

TEST(Font, RefusesMissingFilesAndSillySizes) {
  EXPECT_FALSE(FontAtlas::load("/nonexistent/font.ttf", 24).has_value());
  EXPECT_FALSE(FontAtlas::load(FontAtlas::default_path(), 0).has_value());
  EXPECT_FALSE(FontAtlas::load(FontAtlas::default_path(), 257).has_value());
  EXPECT_FALSE(FontAtlas::load(FontAtlas::default_path(), 100000).has_value());
}

TEST(Font, DecodesUtf8AndReplacesMalformedBytes) {
  struct Case {
    const char* text;
    std::vector<uint32_t> want;
  };
  // Each byte that cannot be decoded gives its own U+FFFD, and decoding goes on with the next
  // byte, so the x after a stray byte survives. A valid case: E2 82 AC carries the bits 0x2000 +
  // 0x80 + 0x2C = 0x20AC.
  const Case cases[] = {
      {"Hi", {'H', 'i'}},
      {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x9A\x97", {0x1F697}},
      {"\xC3", {0xFFFD}},                          // cut short
      {"\x80x", {0xFFFD, 'x'}},                    // stray continuation byte
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong slash
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.text), c.want) << c.text;
}

TEST(Font, RenderTextCropsToTheInk) {
  auto wide = render_text("CITYDRIVE", 40, true);
  auto narrow = render_text("CITY", 40, true);
  ASSERT_TRUE(wide && narrow);
  EXPECT_GT(wide->width, narrow->width);
  EXPECT_LT(wide->height, 60);
  int opaque = 0;
  // Starts at 3 and steps by 4 to visit only the alpha bytes.
  for (std::size_t i = 3; i < wide->rgba.size(); i += 4) opaque += wide->rgba[i] > 200;
  EXPECT_GT(opaque, 200);
}
