/*
 * Checks the generated pictures through their two entrances: by name, with an optional "@size",
 * and by calling the drawing functions directly. Named lookups cover sizes, refusals and kinds
 * registered from outside; the direct calls examine pixels for stretchable panels and the sky's
 * gradient.
 */
#include "engine/gen/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/gen/picture_checks.h"

using namespace engine::gen;
using namespace picture_checks;

TEST(Image, NamedPicturesHaveTheirSizeAndContent) {
  // The size after "@" scales the whole picture: button.red@128 is 128 by 48, the 256 by 96 shape
  // halved. For the sky it sets the height, and the width stays 4.
  std::vector<NamedPicture> cases = {
      {"panel", 128, 128, 4},       {"panel.light", 128, 128, 4}, {"panel.dark@64", 64, 64, 3},
      {"button.green", 256, 96, 4}, {"button.red@128", 128, 48, 4}, {"sky", 4, 256, 6},
      {"sky.sunset@64", 4, 64, 6}};
  for (const NamedPicture& c : cases) expect_named_picture(c);
}

TEST(Image, BadNamesAreRejected) {
  for (const char* name : {"", "teapot", "button.mauve", "panel@2", "panel@4096", "panel@99999", "panel@abc", "panel@",
                           "sky.night"}) {
    EXPECT_FALSE(image_by_name(name).has_value()) << name;
  }
}

TEST(Image, KindsAddedAboveTheEngineGetTheirNameAndTheSizeAsked) {
  std::vector<std::pair<std::string, int>> asked;
  add_picture_kind("test_badge", [&](std::string_view name, int size) -> std::optional<Image> {
    asked.emplace_back(std::string(name), size);
    if (name != "test_badge" && name != "test_badge.big") return std::nullopt;
    // Size 0 means the name carried no "@size", so the kind picks its own default, here 32.
    return Image::blank(size ? size : 32, size ? size : 32);
  });
  EXPECT_EQ(image_by_name("test_badge")->width, 32);
  EXPECT_EQ(image_by_name("test_badge.big@64")->width, 64);
  EXPECT_FALSE(image_by_name("test_badge.small").has_value());
  EXPECT_FALSE(image_by_name("test_badge@9999").has_value()) << "the size bound holds for every kind";
  // The "@9999" request is absent: the bound refuses it before the kind's function is called. The
  // refused "test_badge.small" is present, as only the function can judge that name.
  std::vector<std::pair<std::string, int>> want = {{"test_badge", 0}, {"test_badge.big", 64}, {"test_badge.small", 0}};
  EXPECT_EQ(asked, want);
}

TEST(Image, PanelMiddleStretchesCleanly) {
  Image p = panel(128, {0.2f, 0.3f, 0.6f, 1}, {0.1f, 0.15f, 0.4f, 1}, {0.5f, 0.7f, 1, 1});
  // Columns and rows from m up to 128 - m form the stretchable middle; the borders outside it keep
  // their shape.
  int m = panel_slice_margin(128);
  EXPECT_EQ(p.pixel(0, 0)[3], 0) << "corners are rounded off";
  EXPECT_EQ(p.pixel(64, 64)[3], 255);
  // Every row is the same across the stretchable middle, so stretching it sideways shows no
  // seams; downwards the gradient may stretch, but the outline (alpha) must not change.
  for (int y = 0; y < 128; ++y)
    for (int x = m; x < 128 - m; ++x)
      for (int ch = 0; ch < 4; ++ch) ASSERT_NEAR(p.pixel(x, y)[ch], p.pixel(m, y)[ch], 1) << x << "," << y;
  for (int x = 0; x < 128; ++x)
    for (int y = m; y < 128 - m; ++y) ASSERT_NEAR(p.pixel(x, y)[3], p.pixel(x, m)[3], 1) << x << "," << y;
}

TEST(Image, SkyRunsFromBlueZenithToPaleHorizon) {
  Image s = sky(256, false);
  const uint8_t* top = s.pixel(0, 0);
  // Row 127 of 256 is just above the middle, where the horizon lies.
  const uint8_t* horizon = s.pixel(0, 127);
  EXPECT_GT(top[2], top[0] + 60) << "zenith is blue";
  EXPECT_GT(horizon[0] + horizon[1] + horizon[2], top[0] + top[1] + top[2] + 150) << "horizon is pale";
  for (int y = 0; y < 256; ++y) ASSERT_EQ(s.pixel(3, y)[3], 255);
}
