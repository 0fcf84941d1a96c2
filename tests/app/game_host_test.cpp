/*
 * Builds GameHost objects from HostSettings and checks what their world, platform and prefs store
 * show afterwards. Settings are filled in first, because the host takes them at construction; the
 * tests then drive it with boot, step or quit. The store test also depends on when the host is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "app/game_host.h"
#include "engine/base/log.h"
#include "engine/platform/clock.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "fixture.h"

namespace {

// The macro has to expand to a string literal, since it is joined to the path by literal
// concatenation.
const std::filesystem::path kFixture = CITYDRIVE_SOURCE_DIR "/tests/scenarios/fixture";

TEST(GameHost, BootsTheFirstSceneOfAContentFolderAndNotesScenesThatFailToLoad) {
  engine::log::set_echo(false);
  app::HostSettings s;
  s.content_dir = kFixture;
  app::GameHost host(s);
  EXPECT_TRUE(host.setup_errors().empty());
  ASSERT_EQ(host.world().build_order().size(), 3u);
  ASSERT_TRUE(host.boot());
  EXPECT_EQ(host.world().scene_name(), "Menu");
  EXPECT_NE(host.world().find_path("/Canvas/Play"), nullptr);
  ASSERT_TRUE(host.world().request_load("Broken"));
  // The request is accepted even for the broken scene; its failure is looked for only after this
  // step, which still counts as a frame run.
  host.step();
  EXPECT_EQ(host.failed_scene_files(), (std::vector<std::string>{"broken.yaml"}));
  EXPECT_EQ(host.world().scene_name(), "Menu") << "a scene with errors leaves the current one";
  EXPECT_EQ(host.frames_run(), 1);
}

TEST(GameHost, AFolderWithoutABuildOrderCannotBoot) {
  apptest::TempDir empty;
  app::HostSettings s;
  s.content_dir = empty.path;
  app::GameHost host(s);
  EXPECT_FALSE(host.setup_errors().empty());
  EXPECT_FALSE(host.boot());
}

TEST(GameHost, HeadlessClocksAllMoveByTheFixedStep) {
  app::HostSettings s;
  s.dt = 0.25;
  app::GameHost host(s);
  EXPECT_TRUE(host.platform().clock_pinned());
  const auto before = host.platform().clock_ticks();
  // Four steps of 0.25 s make one second, and 0.25 is exact in binary, so the sums carry no
  // rounding error.
  for (int i = 0; i < 4; ++i) host.step();
  EXPECT_EQ(host.platform().clock_ticks() - before, engine::ticks_per_second);
  EXPECT_DOUBLE_EQ(host.world().time().real, 1.0);
  EXPECT_DOUBLE_EQ(host.world().time().scaled, 1.0);
}

TEST(GameHost, TheStoreLivesInTheDataFolderAndIsCommittedOnQuitAndAtTheEnd) {
  apptest::TempDir dir;
  const auto file = dir.path / engine::prefs_file_name;
  {
    app::HostSettings s;
    s.data_dir = dir.path;
    app::GameHost host(s);
    host.prefs()->set_int("Coins", 7);
    host.quit();
    EXPECT_TRUE(host.quitting());
    EXPECT_TRUE(host.platform().quit_requested());
    EXPECT_EQ(engine::PrefsStore::open(file)->get_int("Coins"), 7) << "committed by the quit";
    // Written after the quit's commit, so 8 can reach the file only through the commit made when
    // this scope destroys the host.
    host.prefs()->set_int("Coins", 8);
  }
  EXPECT_EQ(engine::PrefsStore::open(file)->get_int("Coins"), 8) << "committed when the host ends";
}

TEST(GameHost, TheNetworkSettingOverridesTheMachine) {
  for (bool online : {true, false}) {
    app::HostSettings s;
    s.online = online;
    app::GameHost host(s);
    EXPECT_EQ(host.platform().online(), online);
  }
}

}  // namespace
