/*
 * Checks how a World works with the platform and prefs store it is lent. The fixture hands both to
 * its world before each test; the tests then drive frames, quit and focus changes and read the
 * results back from the services themselves. One test uses a world given neither.
 */
#include <gtest/gtest.h>

#include "engine/platform/headless_platform.h"
#include "engine/prefs/prefs_store.h"
#include "probe.h"

using engine::World;
using test::run_frames;

namespace {

// Notes the platform clock each frame tick, so a test sees it already moved for that frame.
class ClockReader : public engine::Component {
 public:
  std::vector<std::uint64_t> seen;
  void on_frame() override { seen.push_back(object().world().platform()->clock_ticks()); }
};
const engine::Registration<ClockReader> clock_reader_type("TestClockReader", [](auto&) {});

class Services : public ::testing::Test {
 public:
  void SetUp() override {
    platform.set_clock_ticks(kStart);
    world.set_platform(&platform);
    world.set_prefs(store.get());
  }
  static constexpr std::uint64_t kStart = 638'000'000'000'000'000;
  // Both services are declared before the world, so the world, which is given plain pointers to
  // them, is destroyed first.
  engine::HeadlessPlatform platform;
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::open_in_memory();
  World world;
};

TEST_F(Services, ThePlatformClockMovesAsEachFrameBegins) {
  auto* reader = world.create_object("Reader")->add<ClockReader>();
  run_frames(world, 3, 0.5);
  // 100 ns ticks: each frame tick sees its own frame's half second already counted.
  EXPECT_EQ(reader->seen, (std::vector<std::uint64_t>{kStart + 5'000'000, kStart + 10'000'000, kStart + 15'000'000}));
}

TEST_F(Services, TheStoreCommitsAtTheEndOfAFrameOnQuitAndWhenFocusIsLost) {
  struct Case {
    const char* what;
    std::function<void(Services&)> act;
  } cases[] = {
      {"a second of frames", [](Services& s) { run_frames(s.world, 62); }},
      {"quit", [](Services& s) { s.world.quit(); }},
      {"focus lost", [](Services& s) { s.world.notify_focus(false); }},
  };
  // Each round stores a new number, 1, 2 then 3, so no write repeats the value already held.
  int coins = 0;
  for (auto& c : cases) {
    store->set_int("Coins", ++coins);
    // One frame must not commit yet, or the act below would prove nothing.
    run_frames(world, 1);
    ASSERT_TRUE(store->has_pending()) << c.what;
    c.act(*this);
    EXPECT_FALSE(store->has_pending()) << c.what;
  }
  // Set by the second and third rounds; the third also needs a world told to quit to go on running
  // frames.
  EXPECT_TRUE(platform.quit_requested());
  EXPECT_FALSE(platform.has_focus());
  world.notify_focus(true);
  EXPECT_TRUE(platform.has_focus());
}

TEST_F(Services, AWorldWithoutServicesRunsAndReportsNone) {
  World bare;
  EXPECT_EQ(bare.prefs(), nullptr);
  EXPECT_EQ(bare.platform(), nullptr);
  bare.notify_focus(false);
  bare.quit();
  run_frames(bare, 2);
  EXPECT_TRUE(bare.quitting());
  EXPECT_EQ(world.prefs(), store.get());
  EXPECT_EQ(world.platform(), &platform);
}

}  // namespace
