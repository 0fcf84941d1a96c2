#pragma once
// Store tests read what the store logged: echo off, the capture cleared for each test.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/base/log.h"

namespace prefs_test {

class QuietLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::set_echo(false);
    engine::log::clear_capture();
  }
  void TearDown() override { engine::log::set_echo(true); }
};

// The captured line holding `needle`, or "".
inline std::string log_line(std::string_view needle) {
  for (const auto& line : engine::log::captured())
    if (line.find(needle) != std::string::npos) return line;
  return {};
}

// Whether a captured line holds `needle`.
inline bool logged(std::string_view needle) { return !log_line(needle).empty(); }

}  // namespace prefs_test
