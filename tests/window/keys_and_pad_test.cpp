// Keyboard and gamepad folded into the player's driving input.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/window/keys_and_pad.h"

using engine::DriveInput;
using engine::window::drive_from_keys_and_pad;
using engine::window::DriveKeys;
using engine::window::DrivePad;

namespace test_window {
namespace {

// Each row is compared on all four outputs, so a row that presses one control also checks that the
// others stay at rest.
TEST(KeysAndPad, KeysAndPadCombine) {
  // Relies on a default pad being disconnected; the row that sets its stick, triggers and button
  // to full must still give no input.
  DrivePad none;
  DrivePad pad;
  pad.connected = true;
  struct Case {
    const char* what;
    DriveKeys keys;
    DrivePad pad;
    DriveInput want;
  };
  // Takes the pad by value, so the shared base pads stay unchanged from row to row.
  auto with = [](DrivePad p, float x, float rt, float lt, bool hb) {
    p.left_x = x, p.right_trigger = rt, p.left_trigger = lt, p.handbrake_button = hb;
    return p;
  };
  // Keys are listed up, down, left, right, space; the wanted input is throttle, steer, brake,
  // handbrake. With left held and the stick at 0.5, the key's -1 is the larger in size, so
  // steering is -1, not the sum -0.5.
  const Case cases[] = {
      {"nothing held", {}, none, {0, 0, 0, false}},
      {"up drives", {true, false, false, false, false}, none, {1, 0, 0, false}},
      {"down brakes", {false, true, false, false, false}, none, {0, 0, 1, false}},
      {"left and right cancel", {false, false, true, true, false}, none, {0, 0, 0, false}},
      {"right steers right", {false, false, false, true, false}, none, {0, 1, 0, false}},
      {"space is the handbrake", {false, false, false, false, true}, none, {0, 0, 0, true}},
      {"a disconnected pad is ignored", {}, with(none, 1, 1, 1, true), {0, 0, 0, false}},
      {"a resting stick inside the dead zone does not steer", {}, with(pad, 0.1f, 0, 0, false), {0, 0, 0, false}},
      {"full stick steers fully", {}, with(pad, -1, 0, 0, false), {0, -1, 0, false}},
      {"triggers are throttle and brake", {}, with(pad, 0, 1, 1, false), {1, 0, 1, false}},
      {"pad button is the handbrake", {}, with(pad, 0, 0, 0, true), {0, 0, 0, true}},
      {"the stronger of key and stick steers", {false, false, true, false, false}, with(pad, 0.5f, 0, 0, false), {0, -1, 0, false}},
      {"a key holds full throttle over a light trigger", {true, false, false, false, false}, with(pad, 0, 0.3f, 0, false), {1, 0, 0, false}},
  };
  for (const Case& c : cases) {
    DriveInput got = drive_from_keys_and_pad(c.keys, c.pad);
    EXPECT_FLOAT_EQ(got.throttle, c.want.throttle) << c.what;
    EXPECT_FLOAT_EQ(got.steer, c.want.steer) << c.what;
    EXPECT_FLOAT_EQ(got.brake, c.want.brake) << c.what;
    EXPECT_EQ(got.handbrake, c.want.handbrake) << c.what;
  }
}

TEST(KeysAndPad, WalkingFromKeysAndStick) {
  DriveKeys keys;
  keys.up = keys.right = keys.shift = true;
  auto w = engine::window::walk_from_keys_and_pad(keys, {});
  // Up and right together give (1, 1): the diagonal is not scaled to unit length.
  EXPECT_EQ(w.move.x, 1);
  EXPECT_EQ(w.move.y, 1);
  EXPECT_TRUE(w.run);
  DrivePad pad;
  pad.connected = true;
  pad.left_y = -1;  // stick pushed away: forward
  // Within the dead zone, so x must come out as exactly 0 even while y is at full travel.
  pad.left_x = 0.05f;
  w = engine::window::walk_from_keys_and_pad({}, pad);
  EXPECT_FLOAT_EQ(w.move.y, 1);
  EXPECT_EQ(w.move.x, 0);
  EXPECT_FALSE(w.run);
  pad.stick_click = true;
  EXPECT_TRUE(engine::window::walk_from_keys_and_pad({}, pad).run);
}

// The first step, 0.13, must already steer above 0, while 0.1 in the table above gives 0, so the
// dead zone has to end between them. Each later step must steer strictly more, which fails if the
// output saturates early.
TEST(KeysAndPad, StickPastTheDeadZoneStillReachesFullTravelSmoothly) {
  DrivePad pad;
  pad.connected = true;
  float last = 0;
  for (float x = 0.13f; x <= 1.0f; x += 0.01f) {  // NOLINT(clang-analyzer-security.FloatLoopCounter): a sweep
    pad.left_x = x;
    float s = drive_from_keys_and_pad({}, pad).steer;
    EXPECT_GT(s, last) << "at " << x;
    EXPECT_LE(s, 1.0f);
    last = s;
  }
  // Adding 0.01 repeatedly gathers rounding error and the sweep may end short of 1, so full travel
  // is checked on its own.
  pad.left_x = 1;
  EXPECT_FLOAT_EQ(drive_from_keys_and_pad({}, pad).steer, 1);
}


TEST(KeysAndPad, HeldKeysDriveThroughTheBindingsAndTheArrowsAlways) {
  engine::KeyBindings b = engine::KeyBindings::defaults();
  // Rebinding replaces the old key: J now drives and W no longer does, while the Up arrow works
  // regardless of the bindings.
  b.bind_key(engine::DriveAction::accelerate, "J");
  struct Case {
    std::set<std::string> held;
    bool up, down, left, right, space, shift;
  };
  const Case cases[] = {
      {{}, false, false, false, false, false, false},
      {{"J"}, true, false, false, false, false, false},
      {{"W"}, false, false, false, false, false, false},  // no longer bound
      {{"Up"}, true, false, false, false, false, false},
      {{"S", "A", "Space", "Left Shift"}, false, true, true, false, true, true},
      {{"Right", "Right Shift"}, false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    engine::window::DriveKeys k = engine::window::keys_held(c.held, b);
    std::string held;
    // The rows have no label, so the held keys, joined in the set's sorted order, identify a
    // failing one.
    for (const auto& h : c.held) held += h + ",";
    SCOPED_TRACE(held);
    EXPECT_EQ(k.up, c.up);
    EXPECT_EQ(k.down, c.down);
    EXPECT_EQ(k.left, c.left);
    EXPECT_EQ(k.right, c.right);
    EXPECT_EQ(k.space, c.space);
    EXPECT_EQ(k.shift, c.shift);
  }
}

}  // namespace
}  // namespace test_window
