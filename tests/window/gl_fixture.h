#pragma once
// A hidden window with a GL context for the renderer tests; they skip, saying why, when the
// machine has no display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/window/window.h"

namespace test_window {

class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // RGBA of pixel (x, y), top-left origin, from a read-back frame.
  struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  };
  static Frame read_frame();

  static std::unique_ptr<engine::window::Window> window_;
  static std::string skip_reason_;
};

}  // namespace test_window
