/*
 * Plays AudioSource components in a World without real sound hardware, stepping frames of 1/60 s
 * so that a one-second clip lasts 60 of them. Some tests ask the source whether it is playing;
 * others attach a recording output and compare the exact list of calls it received. Clips, bus
 * volumes and the log are shared beyond one World, so the tests reset what they rely on or change.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/components/audio.h"

using engine::AudioClips;
using engine::AudioSource;
using engine::GameObject;
using engine::World;

namespace {

void frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.frame(1.0 / 60.0);
}

// A device that writes down what it was told.
struct FakeOutput : engine::AudioOutput {
  std::vector<std::string> calls;
  void voice_started(const AudioSource&, const engine::Voice& v) override {
    // Numbers are cut to four characters, so 0.25 is recorded as "0.25" and not "0.250000", which
    // lets the tests compare whole call lists as text.
    calls.push_back("start " + v.clip + " " + std::to_string(v.gain).substr(0, 4));
    last_started = v;
  }
  void voice_stopped(std::uint64_t) override { calls.push_back("stop"); }
  void voice_gain(std::uint64_t, float gain) override { calls.push_back("gain " + std::to_string(gain).substr(0, 4)); }
  void voice_pitch(std::uint64_t, float pitch) override { calls.push_back("pitch " + std::to_string(pitch).substr(0, 4)); }
  void voice_position(std::uint64_t, engine::Vec3 p) override {
    // Coordinates are truncated to whole numbers and y is left out, so only moves of a metre or so
    // in x or z change the text.
    calls.push_back("at " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.z)));
  }
  engine::Voice last_started;
};

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clip table is static, so each test starts from the same two entries: a one-second clip
    // and a two-second clip made to loop.
    AudioClips::clear();
    AudioClips::add("beep", {1.0, false});
    AudioClips::add("music", {2.0, true});
    engine::log::set_echo(false);
    engine::log::clear_capture();
  }
  void TearDown() override { engine::log::set_echo(true); }
  AudioSource* source(const std::string& clip, GameObject* parent = nullptr) {
    auto* s = w.create_object("Speaker", parent)->add<AudioSource>();
    s->clip = clip;
    return s;
  }
  World w;
};

TEST_F(Audio, ANonLoopingClipPlaysForItsLengthInRealTime) {
  // On scaled time the clip would last 240 frames instead of 60.
  w.time().scale = 0.25;  // real time, not scaled time
  AudioSource* s = source("beep");
  s->play();
  frames(w, 59);
  EXPECT_TRUE(s->is_playing());
  frames(w, 1);
  EXPECT_FALSE(s->is_playing()) << "over after 1 real second";

  s->loop = true;
  s->play();
  frames(w, 600);
  EXPECT_TRUE(s->is_playing()) << "a looping clip goes on";
  s->stop();
  EXPECT_FALSE(s->is_playing());
}

TEST_F(Audio, PlayOnAwakePlaysEachTimeItBecomesEnabled) {
  GameObject* holder = w.create_object("Holder");
  holder->set_active(false);
  AudioSource* s = source("beep", holder);
  s->play_on_awake = true;
  EXPECT_FALSE(s->is_playing());
  holder->set_active(true);
  EXPECT_TRUE(s->is_playing());
  frames(w, 30);
  holder->set_active(false);
  EXPECT_FALSE(s->is_playing()) << "deactivating stops it";
  holder->set_active(true);
  // 30 frames before the pause and 45 after make 75, more than the clip's 60, so it can still be
  // playing only if it restarted.
  frames(w, 45);
  EXPECT_TRUE(s->is_playing()) << "it started again from the beginning";
  s->set_enabled(false);
  s->set_enabled(true);
  frames(w, 59);
  EXPECT_TRUE(s->is_playing());
  frames(w, 1);
  EXPECT_FALSE(s->is_playing());

  s->set_enabled(false);
  s->play();
  EXPECT_FALSE(s->is_playing()) << "a disabled source does not play";
}

TEST_F(Audio, GainFollowsVolumeMasterAndMuteAndReachesTheDevice) {
  FakeOutput out;
  engine::set_audio_output(w, &out);
  AudioSource* s = source("beep");
  s->volume = 0.5f;
  w.master_volume = 0.5;
  EXPECT_FLOAT_EQ(s->gain(), 0.25f);
  s->play();
  // A frame runs after each change because the device is told of new gains during the frame, not
  // on assignment. The first frame adds no call, since the start already carried the gain of 0.25.
  frames(w, 1);
  w.master_volume = 1;
  frames(w, 1);
  s->mute = true;
  EXPECT_FLOAT_EQ(s->gain(), 0.0f);
  frames(w, 1);
  s->mute = false;
  frames(w, 60);
  EXPECT_EQ(out.calls, (std::vector<std::string>{"start beep 0.25", "gain 0.50", "gain 0.00", "gain 0.50", "stop"}))
      << "the device hears of every change and of the natural end";
  // The world belongs to the fixture and outlives the local output, so it must let go of the
  // pointer before this test returns.
  engine::set_audio_output(w, nullptr);
}

TEST_F(Audio, EachSourcePlaysAtItsBussVolumeAndABusChangeReachesTheDevice) {
  FakeOutput out;
  engine::set_audio_output(w, &out);
  AudioSource* fx = source("beep");
  AudioSource* music = source("music");
  music->bus = "music";
  AudioSource* hum = source("music");
  hum->bus = "engine";
  AudioSource* direct = source("beep");
  direct->bus = "none";
  engine::set_bus_volume(engine::AudioBus::effects, 0.5f);
  engine::set_bus_volume(engine::AudioBus::music, 0.25f);
  engine::set_bus_volume(engine::AudioBus::engine, 0.0f);
  engine::set_bus_volume(engine::AudioBus::none, 0.1f);  // no bus: always full
  EXPECT_FLOAT_EQ(fx->gain(), 0.5f) << "effects is the bus of a source that names none";
  EXPECT_FLOAT_EQ(music->gain(), 0.25f);
  EXPECT_FLOAT_EQ(hum->gain(), 0.0f);
  EXPECT_FLOAT_EQ(direct->gain(), 1.0f);
  // Only this source is started, so the volumes of the other buses produce no calls in the list
  // below.
  music->play();
  frames(w, 1);
  engine::set_bus_volume(engine::AudioBus::music, 2.0f);  // clamped to full
  frames(w, 1);
  EXPECT_EQ(out.calls, (std::vector<std::string>{"start music 0.25", "gain 1.00"}));
  // Bus volumes are not tied to a World, so they go back to full here or later tests would compute
  // lower gains.
  for (auto bus : {engine::AudioBus::effects, engine::AudioBus::music, engine::AudioBus::engine})
    engine::set_bus_volume(bus, 1);
  EXPECT_EQ(engine::bus_named("engine"), engine::AudioBus::engine);
  // Bus names are case-sensitive.
  EXPECT_FALSE(engine::bus_named("Music"));
  engine::set_audio_output(w, nullptr);
}

TEST_F(Audio, OneShotsPlayBesideTheClipAndStopEndsAll) {
  AudioSource* s = source("music");
  s->play_one_shot("beep");
  EXPECT_TRUE(s->is_playing());
  EXPECT_EQ(s->playing_clip(), "") << "a one-shot is not the source's clip";
  s->play();
  // After 70 frames the 60-frame one-shot is over and the clip is at 70 of its 120; the next 60
  // frames carry it past its end.
  frames(w, 70);
  EXPECT_EQ(s->playing_clip(), "music") << "the one-shot is over, the 2 s clip is not";
  frames(w, 60);
  EXPECT_FALSE(s->is_playing()) << "a clip made to loop still ends when the source does not loop";
  s->play_one_shot("beep");
  s->stop();
  EXPECT_FALSE(s->is_playing());
}

TEST_F(Audio, UnknownClipsAreReportedOnce) {
  AudioSource* s = source("nosuchsound");
  // Three attempts by two different routes must leave a single line in the log between them.
  s->play();
  s->play();
  s->play_one_shot("nosuchsound");
  EXPECT_FALSE(s->is_playing());
  const auto& lines = engine::log::captured();
  const auto n = std::count_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("nosuchsound") != std::string::npos; });
  EXPECT_EQ(n, 1);
}

}  // namespace

TEST_F(Audio, PitchAndPlaceOfASpatialSourceFollowItToTheDevice) {
  FakeOutput out;
  engine::set_audio_output(w, &out);
  AudioSource* s = source("music");
  s->loop = true;
  s->spatial = true;
  s->pitch = 1.5f;
  // Placed before play(), because the voice handed to the device at the start carries the
  // position. The checks that follow run before any frame, so play() itself must reach the device.
  s->object().local().position = {10, 0, 20};
  s->play();
  EXPECT_TRUE(out.last_started.spatial);
  EXPECT_FLOAT_EQ(out.last_started.pitch, 1.5f);
  EXPECT_EQ(out.last_started.position, (engine::Vec3{10, 0, 20}));
  // Drops the start call, leaving only updates to compare.
  out.calls.clear();
  s->pitch = 9;  // out of range: held at the top of the range
  s->object().local().position = {30, 0, 20};
  frames(w, 1);
  // The limit on pitch applies to what the device is told. Pitch comes before position, and the
  // comparison depends on that order.
  EXPECT_EQ(out.calls, (std::vector<std::string>{"pitch 4.00", "at 30,20"}));
  out.calls.clear();
  frames(w, 3);
  EXPECT_TRUE(out.calls.empty()) << "nothing changed, nothing sent";

  AudioSource* flat = source("music");
  flat->loop = true;
  flat->play();
  EXPECT_FALSE(out.last_started.spatial) << "a plain source plays on the listener";
  flat->object().local().position = {5, 0, 5};
  // Removes the flat source's start call. The spatial source is still looping but has not changed,
  // so it adds nothing to the next frame either.
  out.calls.clear();
  frames(w, 1);
  EXPECT_TRUE(out.calls.empty()) << "moving it tells the device nothing";
  engine::set_audio_output(w, nullptr);
}
