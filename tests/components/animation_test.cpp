/*
 * Drives Animation through whole frames of a World and reads the results off the objects it moves
 * or switches. The fixture builds a root carrying the animation, with a door and a light below it
 * that the text tracks address by name. The tests cover sampling, looping, speed, restarting on
 * enable, and the reporting of tracks that cannot be used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/components/animation.h"

using engine::Animation;
using engine::GameObject;
using engine::Vec3;
using engine::World;

namespace {

// Rounds to whole frames of 1/60 s, so 0.95 s is 57 frames. Rounding rather than truncating keeps
// a product that lands just under a whole number from losing a frame.
void seconds(World& w, double s) {
  const int n = static_cast<int>(std::lround(s * 60));
  for (int i = 0; i < n; ++i) w.frame(1.0 / 60.0);
}

// Both texts must occur in the same captured line, which ties a message to the object path it
// names.
bool logged(const std::string& a, const std::string& b) {
  const auto& lines = engine::log::captured();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
  });
}

class Animations : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::set_echo(false);
    // The captured log outlives a single test, so lines left by an earlier one must go before any
    // are searched or counted.
    engine::log::clear_capture();
    door = w.create_object("Door", root);
    lamp = w.create_object("Light", root);
  }
  void TearDown() override { engine::log::set_echo(true); }
  Animation* animate(std::vector<std::string> tracks, bool loop = false) {
    // The root is inactive while the component is added and filled in, so the animation is first
    // enabled with its tracks and loop flag already set. Activating the root then starts it,
    // without a call to play().
    root->set_active(false);
    auto* a = root->add<Animation>();
    a->tracks = std::move(tracks);
    a->loop = loop;
    root->set_active(true);
    return a;
  }
  World w;
  // Initialised from w, so w must stay declared before it.
  GameObject* root = w.create_object("Anim");
  GameObject* door = nullptr;
  GameObject* lamp = nullptr;
};

TEST_F(Animations, SamplesLinearlyAndStopsAtTheEnd) {
  // The dot addresses the animated object itself. The longer track sets the length to 2 s, while
  // the door's keys end at 1.5 s.
  Animation* a = animate({"Door position 0:(0,0,0) 1.5:(0,3,0)", ". rotation 0:(0,0,0) 2:(0,360,0)"});
  EXPECT_TRUE(a->is_playing()) << "plays when enabled";
  seconds(w, 0.5);
  // A third of the way to the key at 1.5 s, hence a third of 3.
  EXPECT_NEAR(door->local().position.y, 1.0f, 1e-3f);
  Vec3 f = root->forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-3f) << "a quarter turn after a quarter of the time";
  EXPECT_NEAR(f.z, 0.0f, 1e-3f);
  EXPECT_NEAR(a->normalized_time(), 0.25f, 1e-3f);
  seconds(w, 1.0);
  EXPECT_NEAR(door->local().position.y, 3.0f, 1e-3f) << "a shorter track holds its last key";
  EXPECT_TRUE(a->is_playing());
  seconds(w, 0.5);
  EXPECT_FALSE(a->is_playing());
  EXPECT_NEAR(root->forward().z, 1.0f, 1e-3f) << "a full turn ends facing forward again";
  // Moves the door off its last key by hand; an animation still writing would put it back to 3.
  door->local().position = {};
  seconds(w, 0.5);
  EXPECT_EQ(door->local().position, Vec3{}) << "a stopped animation leaves things alone";
}

TEST_F(Animations, LoopsWrapAndSpeedScalesTime) {
  Animation* a = animate({"Door position 0:(0,0,0) 1:(10,0,0)"}, true);
  seconds(w, 1.5);
  EXPECT_TRUE(a->is_playing());
  EXPECT_NEAR(door->local().position.x, 5.0f, 1e-3f);
  a->speed = 2;
  seconds(w, 0.2);
  EXPECT_NEAR(door->local().position.x, 9.0f, 1e-3f) << "0.5 + 2 x 0.2";
  seconds(w, 0.1);
  EXPECT_NEAR(door->local().position.x, 1.0f, 1e-3f) << "0.9 + 2 x 0.1 wraps to 0.1";
  a->length = 4;  // the last key is at 1 s; the loop now holds it for 3 more
  // From 0.1 s, one second at speed 2 leads to 2.1 s: past the last key but short of the new
  // length, so x holds at 10 instead of wrapping.
  seconds(w, 1.0);
  EXPECT_NEAR(door->local().position.x, 10.0f, 1e-3f);
}

TEST_F(Animations, ActiveFlagsStep) {
  Animation* a = animate({"Light active 0:true 1:false 2:true"});
  EXPECT_TRUE(lamp->active_self());
  seconds(w, 0.95);
  EXPECT_TRUE(lamp->active_self()) << "no blending of flags";
  seconds(w, 0.05);
  EXPECT_FALSE(lamp->active_self()) << "off from the key on";
  seconds(w, 1.0);
  EXPECT_TRUE(lamp->active_self());
  EXPECT_FALSE(a->is_playing());
}

TEST_F(Animations, PlaysFromTheStartOnEachEnableUnlessToldNotTo) {
  Animation* a = animate({"Door position 0:(0,0,0) 2:(2,0,0)"});
  seconds(w, 1);
  a->set_enabled(false);
  EXPECT_FALSE(a->is_playing());
  a->set_enabled(true);
  // No frame has run since enabling, so enabling itself must write the first key, taking x from 1
  // back to 0.
  EXPECT_NEAR(door->local().position.x, 0.0f, 1e-3f) << "restarted";
  a->play_automatically = false;
  a->set_enabled(false);
  a->set_enabled(true);
  EXPECT_FALSE(a->is_playing());
  a->play();
  seconds(w, 1);
  EXPECT_NEAR(door->local().position.x, 1.0f, 1e-3f);
}

TEST_F(Animations, BrokenTracksAreReportedWithThePathAndSkipped) {
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"Door wobble 0:(0,0,0)", "unknown channel"},
      {"Door position", "expected PATH"},
      {"Door position 0:(0,0)", "not (x,y,z)"},
      {"Door position x:(0,0,0)", "TIME:VALUE"},
      {"Door position 1:(0,0,0) 0.5:(1,1,1)", "must increase"},
      {"Light active 0:maybe", "true or false"},
  };
  // Each text is paired with a fragment of the message it must cause, so a track refused for a
  // different reason also fails.
  for (const auto& [track, why] : broken) {
    engine::AnimationTrack out;
    std::string error;
    EXPECT_FALSE(engine::parse_animation_track(track, out, error)) << track;
    EXPECT_NE(error.find(why), std::string::npos) << track << ": " << error;
  }
  engine::AnimationTrack spaced;
  std::string error;
  ASSERT_TRUE(engine::parse_animation_track("Door position 0:( 1, 2, 3 ) 1:(4,5,6)", spaced, error)) << error;
  EXPECT_EQ(spaced.keys[0].value, (Vec3{1, 2, 3}));

  // One track fails to parse, one parses but names an object that does not exist, and one is good.
  animate({"Door wobble 0:(0,0,0)", "Window position 0:(0,0,0) 1:(1,1,1)", "Door position 0:(0,0,0) 1:(0,1,0)"});
  EXPECT_TRUE(logged("/Anim", "wobble"));
  EXPECT_TRUE(logged("/Anim", "Window"));
  seconds(w, 1);
  EXPECT_NEAR(door->local().position.y, 1.0f, 1e-3f) << "good tracks play beside broken ones";
  const auto& lines = engine::log::captured();
  // Counted after 60 frames of playing, so a report repeated on each frame would show up here.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("Window") != std::string::npos; }), 1)
      << "a missing object is reported once";
}

}  // namespace
