// PNG writing refuses pictures that are empty or shorter than their size says, rather than
// writing a broken file or reading past the pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/window/screenshot.h"

namespace {

TEST(Screenshot, WritePngNeedsAPictureAsBigAsItsSize) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "citydrive_screenshot_test";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    int width, height;
    std::size_t bytes;
    bool written;
  };
  const Case cases[] = {
      {"whole", 3, 2, 3 * 2 * 4, true},
      {"zero_width", 0, 2, 0, false},
      {"zero_height", 3, 0, 0, false},
      {"negative", -3, 2, 24, false},
      {"short_buffer", 3, 2, 3 * 2 * 4 - 1, false},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = dir / (std::string(c.name) + ".png");
    std::filesystem::remove(file);
    const std::vector<std::uint8_t> rgba(c.bytes, 200);
    engine::log::clear_capture();
    EXPECT_EQ(engine::window::write_png(file.string(), c.width, c.height, rgba), c.written) << c.name;
    EXPECT_EQ(std::filesystem::exists(file), c.written) << c.name;
    EXPECT_EQ(engine::log::captured().empty(), c.written) << c.name;  // a refusal says why
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
