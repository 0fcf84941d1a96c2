// A fuzz input must run the same whatever ran before it in the process, or its crash does not
// reproduce from the input alone.
#include <gtest/gtest.h>

#include "engine/components/audio.h"
#include "engine/window/audio_device.h"
#include "tests/fuzz/console_input.h"
#include "vehicle/vehicle_settings.h"

namespace {

// Both the clip table and the captured statics belong to the process, so they are prepared once
// for the suite, not once per test.
class FuzzInputReplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::window::register_generated_clips();
    // Capturing comes after the clips are registered, so the state that restore() goes back to
    // holds them. The second test relies on this when it compares the clip names before and after.
    fuzz::console_statics().capture();
  }
};

TEST_F(FuzzInputReplay, ConsoleInputPrintsTheSameAfterAnInputThatChangedStatics) {
  struct Case {
    const char* before;
    const char* input;
  };
  const Case cases[] = {
      {"set AdsWrapper.m_applicationIsQuitting true", "get AdsWrapper.m_applicationIsQuitting"},
      {"set MainMenu.Levelno 5", "get MainMenu.Levelno"},
      {"set VehicleSelectionN._index 3", "get VehicleSelectionN._index"},
  };
  for (const Case& c : cases) {
    const std::string input = std::string("# content: fixture\n") + c.input + "\n";
    // The first run gives the reference output. The same input runs again after the "before"
    // script, so a 5 left behind in MainMenu.Levelno would show up as a different line.
    const std::string fresh = fuzz::run_console_input(input);
    fuzz::run_console_input(std::string("# content: fixture\n") + c.before + "\n");
    EXPECT_EQ(fuzz::run_console_input(input), fresh) << "after: " << c.before;
  }
}

TEST_F(FuzzInputReplay, StateOutsideTheReflectedStaticsIsPutBackToo) {
  EXPECT_TRUE(fuzz::console_statics().covers("AdsWrapper", "m_applicationIsQuitting"));
  EXPECT_TRUE(fuzz::console_statics().covers("AdsWrapper", "instance"));
  const auto clips = engine::AudioClips::names();
  ASSERT_FALSE(clips.empty());
  // Each value set here differs from the one expected after restore(), so a restore that skipped
  // it would be noticed.
  vehicle::settings().input_mode = vehicle::InputMode::tilt;
  vehicle::settings().behaviour_preset = 1;
  engine::AudioClips::clear();
  engine::AudioClips::add("left_over", {1.0, false});
  adservice::service().show_banner(3);
  fuzz::console_statics().restore();
  EXPECT_EQ(vehicle::settings().input_mode, vehicle::InputMode::touch_buttons);
  EXPECT_EQ(vehicle::settings().behaviour_preset, 0);
  EXPECT_EQ(engine::AudioClips::names(), clips);
  // banner_shown() is asked through the concrete type. The pointer form of dynamic_cast gives null
  // for another service, which the assertion catches before the dereference.
  auto* house = dynamic_cast<adservice::HouseAdService*>(&adservice::service());
  ASSERT_TRUE(house);
  EXPECT_FALSE(house->banner_shown(3));
}

TEST_F(FuzzInputReplay, HeaderPicksOnlyKnownContentAndNetwork) {
  struct Case {
    const char* script;
    const char* content;  // under the source tree
    bool online;
  };
  // A bare name resolves below tests/scenarios, and a path already there is taken as it stands.
  // "/etc" falls back to /content, and "maybe" counts as offline.
  const Case cases[] = {
      {"boot\n", "/content", false},
      {"# content: fixture\n# net: online\nboot\n", "/tests/scenarios/fixture", true},
      {"# content: tests/scenarios/track\n", "/tests/scenarios/track", false},
      {"# content: /etc\n# net: maybe\n", "/content", false},
      {"boot\n# content: fixture\n", "/content", false},  // only the leading comments count
  };
  for (const Case& c : cases) {
    fuzz::ScriptHeader h = fuzz::read_header(c.script);
    EXPECT_EQ(h.content, std::string(CITYDRIVE_SOURCE_DIR) + c.content) << c.script;
    EXPECT_EQ(h.online, c.online) << c.script;
  }
}

}  // namespace
