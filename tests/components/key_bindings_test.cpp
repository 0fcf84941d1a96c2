// Key bindings and the rebinding screen's listening step.
#include "engine/components/key_bindings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::DriveAction;
using engine::KeyBindings;

TEST(KeyBindings, ABindingTakenFromAnotherActionSwapsSoNoKeyDrivesTwo) {
  KeyBindings b = KeyBindings::defaults();
  // brake held S until now, so accelerate receives it in exchange and neither action is left
  // without a key.
  b.bind_key(DriveAction::brake, "W");  // accelerate's key
  EXPECT_EQ(b.key(DriveAction::brake), "W");
  EXPECT_EQ(b.key(DriveAction::accelerate), "S");
  b.bind_key(DriveAction::run, "J");  // a free key: nothing else moves
  EXPECT_EQ(b.key(DriveAction::run), "J");
  // A set drops repeats, so equal sizes mean that no two actions share a key.
  std::set<std::string> keys(b.keys.begin(), b.keys.end());
  EXPECT_EQ(keys.size(), b.keys.size()) << "every action on its own key";
  // Pad controls are exchanged the same way: accelerate had righttrigger and gets handbrake's old
  // control.
  b.bind_pad(DriveAction::handbrake, "righttrigger");
  EXPECT_EQ(b.pad_control(DriveAction::handbrake), "righttrigger");
  EXPECT_EQ(b.pad_control(DriveAction::accelerate), "a");
}

TEST(KeyBindings, ActionsGoByTheirNames) {
  for (int i = 0; i < engine::drive_action_count; ++i) {
    auto a = static_cast<DriveAction>(i);
    EXPECT_EQ(engine::action_named(engine::action_name(a)), a);
  }
  EXPECT_FALSE(engine::action_named("jump"));
}

TEST(KeyBindings, TheCaptureTakesOneKeyOrPadControlAndEscapeOrBCancels) {
  // The offer functions write to this same shared capture, so it is cleared at the end to leave
  // nothing behind for other tests.
  engine::BindingCapture& c = engine::binding_capture();
  EXPECT_FALSE(engine::offer_key("J")) << "nothing listens";
  struct Case {
    bool pad;
    const char* pressed;
    const char* key;
    const char* control;
  };
  const Case cases[] = {
      {false, "J", "J", ""},           {false, "Escape", "", ""},   {false, "Left Ctrl", "Left Ctrl", ""},
      {true, "x", "", "x"},            {true, "b", "", ""},         {true, "back", "", ""},
      {true, "righttrigger", "", "righttrigger"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pressed);
    // One offer ends the listening, so it starts anew for each case. No earlier result may remain:
    // x follows Left Ctrl yet expects an empty key. A cancelling press also returns true, with
    // both results empty.
    c.listen();
    EXPECT_TRUE(k.pad ? engine::offer_pad_control(k.pressed) : engine::offer_key(k.pressed));
    EXPECT_FALSE(c.listening);
    EXPECT_EQ(c.key, k.key);
    EXPECT_EQ(c.pad, k.control);
  }
  c = {};
}

}  // namespace
