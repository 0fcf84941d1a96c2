#pragma once
// Checks on a generated picture shared by the engine's and the art's picture tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "engine/gen/image.h"

namespace picture_checks {

using engine::gen::Image;

// Colours a picture shows (where it is mostly opaque), in coarse buckets so anti-aliased edges do
// not count as designs.
inline int distinct_colours(const Image& img) {
  std::set<uint32_t> seen;
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    if (img.rgba[i + 3] < 128) continue;
    seen.insert((img.rgba[i] >> 4) << 8 | (img.rgba[i + 1] >> 4) << 4 | (img.rgba[i + 2] >> 4));
  }
  return static_cast<int>(seen.size());
}

// Share of the picture that is mostly opaque.
inline double coverage(const Image& img) {
  std::size_t opaque = 0;
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) opaque += img.rgba[i] > 128;
  return static_cast<double>(opaque) / (static_cast<double>(img.rgba.size()) / 4);
}

// A picture asked for by name: its size, and enough colour and coverage to be a design.
struct NamedPicture {
  std::string name;
  int width, height, min_colours;
};
inline void expect_named_picture(const NamedPicture& c) {
  auto img = engine::gen::image_by_name(c.name);
  ASSERT_TRUE(img.has_value()) << c.name;
  EXPECT_EQ(img->width, c.width) << c.name;
  EXPECT_EQ(img->height, c.height) << c.name;
  EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4) << c.name;
  EXPECT_GE(distinct_colours(*img), c.min_colours) << c.name;
  EXPECT_GT(coverage(*img), 0.04) << c.name << " is (nearly) blank";
}

}  // namespace picture_checks
