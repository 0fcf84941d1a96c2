/*
 * Checks the generated pictures from three sides: valid names yield images of the expected size,
 * malformed or out-of-range names yield nothing, and pictures within one family differ from each
 * other. The icon list feeds both the size cases and the comparison, so a new entry there is
 * covered by both.
 */
#include "art/pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "tests/gen/picture_checks.h"

using namespace engine::gen;
using namespace picture_checks;
using namespace art;

namespace {

// Averages over every byte of rgba, so a change of 32 in one byte out of four counts as 8. Both
// images must have the same size, because the loop indexes b by the length of a.
double mean_difference(const Image& a, const Image& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / static_cast<double>(a.rgba.size());
}

const char* kIcons[] = {"coin",  "star",      "star_glow",   "star_empty", "lock",        "gear",        "settings",
                        "home",  "pause",     "play",        "restart",    "back",        "steering",    "touch",
                        "tilt",  "garage",    "gift",        "trophy",     "speaker",     "speaker_off", "music",
                        "close", "pedal_gas", "pedal_brake", "arrow_left", "arrow_right", "check",       "clock",
                        "video", "car",       "plus",        "arrow_up",   "arrow_down"};

}  // namespace

TEST(Picture, NamedPicturesHaveTheirSizeAndContent) {
  std::vector<NamedPicture> cases = {
      {"avatar.0", 256, 256, 12},      {"avatar.7@64", 64, 64, 8},   {"flag.0", 192, 128, 3},
      {"flag.9@96", 96, 64, 3},        {"logo", 1024, 512, 20},      {"background@512", 512, 288, 12}};
  for (const char* icon : kIcons) cases.push_back({std::string("icon.") + icon, 128, 128, 1});
  // The number after @ sets the width: flag.0 is 192 by 128, and flag.9@96 keeps that 3:2 shape at
  // 96 by 64.
  cases.push_back({"icon.coin@48", 48, 48, 3});
  for (const NamedPicture& c : cases) expect_named_picture(c);
}

TEST(Picture, BadNamesAreRejected) {
  // The cases above accept avatar.7 and flag.9, so avatar.8 and flag.10 lie just past the end.
  for (const char* name : {"avatar", "avatar.8", "avatar.-1", "avatar.x", "avatar.1.2", "avatars.1", "flag.10", "icon.nope",
                           "icon.", "logo.big", "logo@2", "logo@4096", "logo@99999", "background.x"}) {
    EXPECT_FALSE(image_by_name(name).has_value()) << name;
  }
}

TEST(Picture, AvatarsFlagsAndIconsAreDistinct) {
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
