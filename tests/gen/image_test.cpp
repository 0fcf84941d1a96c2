#include "engine/gen/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace engine::gen;

namespace {

int distinct_colours(const Image& img) {
  std::set<uint32_t> seen;
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    if (img.rgba[i + 3] < 128) continue;
    // Coarse buckets so anti-aliased edges do not count as designs.
    seen.insert((img.rgba[i] >> 4) << 8 | (img.rgba[i + 1] >> 4) << 4 | (img.rgba[i + 2] >> 4));
  }
  return static_cast<int>(seen.size());
}

double coverage(const Image& img) {
  std::size_t opaque = 0;
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) opaque += img.rgba[i] > 128;
  return static_cast<double>(opaque) / (static_cast<double>(img.rgba.size()) / 4);
}

double mean_difference(const Image& a, const Image& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / static_cast<double>(a.rgba.size());
}

const char* kIcons[] = {"coin",  "star",      "star_glow",   "star_empty", "lock",        "gear",        "settings",
                        "home",  "pause",     "play",        "restart",    "back",        "steering",    "touch",
                        "tilt",  "garage",    "gift",        "trophy",     "speaker",     "speaker_off", "music",
                        "close", "pedal_gas", "pedal_brake", "arrow_left", "arrow_right", "check",       "clock",
                        "video", "car",       "plus"};

}  // namespace

TEST(Image, NamedPicturesHaveTheirSizeAndContent) {
  struct Case {
    std::string name;
    int width, height, min_colours;
  };
  std::vector<Case> cases = {
      {"avatar.0", 256, 256, 12},      {"avatar.7@64", 64, 64, 8},   {"flag.0", 192, 128, 3},
      {"flag.9@96", 96, 64, 3},        {"panel", 128, 128, 4},       {"panel.light", 128, 128, 4},
      {"panel.dark@64", 64, 64, 3},    {"button.green", 256, 96, 4}, {"button.red@128", 128, 48, 4},
      {"logo", 1024, 512, 20},         {"sky", 4, 256, 6},           {"sky.sunset@64", 4, 64, 6},
      {"background@512", 512, 288, 12}};
  for (const char* icon : kIcons) cases.push_back({std::string("icon.") + icon, 128, 128, 1});
  cases.push_back({"icon.coin@48", 48, 48, 3});
  for (const Case& c : cases) {
    auto img = image_by_name(c.name);
    ASSERT_TRUE(img.has_value()) << c.name;
    EXPECT_EQ(img->width, c.width) << c.name;
    EXPECT_EQ(img->height, c.height) << c.name;
    EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4) << c.name;
    EXPECT_GE(distinct_colours(*img), c.min_colours) << c.name;
    EXPECT_GT(coverage(*img), 0.04) << c.name << " is (nearly) blank";
  }
}

TEST(Image, BadNamesAreRejected) {
  for (const char* name : {"", "avatar", "avatar.8", "avatar.-1", "avatar.x", "flag.10", "icon.nope", "icon.",
                           "button.mauve", "logo@2", "logo@4096", "logo@99999", "panel@abc", "panel@", "sky.night"}) {
    EXPECT_FALSE(image_by_name(name).has_value()) << name;
  }
}

TEST(Image, AvatarsFlagsAndIconsAreDistinct) {
  auto pairwise = [](const std::vector<Image>& imgs, double min_diff, const char* what) {
    for (std::size_t i = 0; i < imgs.size(); ++i)
      for (std::size_t j = i + 1; j < imgs.size(); ++j)
        EXPECT_GT(mean_difference(imgs[i], imgs[j]), min_diff) << what << " " << i << " and " << j;
  };
  std::vector<Image> avatars, flags, icons;
  for (int i = 0; i < kAvatarCount; ++i) avatars.push_back(avatar(i, 96));
  for (int i = 0; i < kFlagCount; ++i) flags.push_back(flag(i, 96));
  for (const char* n : kIcons)
    if (std::string(n) != "settings" && std::string(n) != "back") icons.push_back(icon(n, 64));
  pairwise(avatars, 8, "avatars");
  pairwise(flags, 8, "flags");
  pairwise(icons, 3, "icons");
}

TEST(Image, PanelMiddleStretchesCleanly) {
  Image p = panel(128, {0.2f, 0.3f, 0.6f, 1}, {0.1f, 0.15f, 0.4f, 1}, {0.5f, 0.7f, 1, 1});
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
  const uint8_t* horizon = s.pixel(0, 127);
  EXPECT_GT(top[2], top[0] + 60) << "zenith is blue";
  EXPECT_GT(horizon[0] + horizon[1] + horizon[2], top[0] + top[1] + top[2] + 150) << "horizon is pale";
  for (int y = 0; y < 256; ++y) ASSERT_EQ(s.pixel(3, y)[3], 255);
}
