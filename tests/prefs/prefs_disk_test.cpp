// Stores on disks that cannot take writes: a read-only mount and a full one. Real mounts (a small
// tmpfs in a scratch folder), since root ignores permission bits.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/prefs/log_test.h"
#include "tests/prefs/temp_dir.h"

namespace {

using engine::PrefsStore;
using prefs_test::logged;

// A tmpfs of `size` mounted on a scratch folder for the test, unmounted after.
class ScratchMount {
 public:
  explicit ScratchMount(const std::string& size) {
    if (geteuid() != 0) {
      why_not_ = "mounting a scratch tmpfs needs root";
      return;
    }
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) != 0) {
      why_not_ = std::string("cannot mount a scratch tmpfs here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ScratchMount() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  const std::string& why_not() const { return why_not_; }
  std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }
  bool set_read_only(bool read_only) {
    return mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | (read_only ? MS_RDONLY : 0), nullptr) == 0;
  }

 private:
  prefs_test::TempDir dir_;
  bool mounted_ = false;
  std::string why_not_;
};

class PrefsDiskTest : public prefs_test::QuietLogTest {
 protected:

  // The player's progress, saved and closed (the log folded into the file).
  static void save_progress(const std::filesystem::path& file) {
    auto store = PrefsStore::open(file);
    store->set_int("TotalScore", 500);
    store->set_string("PlayerName", "Ann");
    for (int i = 0; i < 20; ++i) store->set_string("key" + std::to_string(i), std::string(200, 'x'));
    ASSERT_TRUE(store->save());
  }

  // What the run then does: the store it opened holds everything, keeps a change for the run and
  // saves it once the disk takes writes again.
  static void expect_kept_for_the_run(PrefsStore& store) {
    EXPECT_EQ(store.get_int("TotalScore"), 500) << "loaded, not an empty profile";
    EXPECT_EQ(store.get_string("PlayerName"), "Ann");
    EXPECT_EQ(store.list().size(), 22u);
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.refusal(), "");
    EXPECT_TRUE(logged("changes last for this run"));
    store.set_int("TotalScore", 650);
    EXPECT_FALSE(store.save()) << "the disk does not take it";
    EXPECT_TRUE(store.has_pending());
    EXPECT_EQ(store.get_int("TotalScore"), 650);
  }
};

TEST_F(PrefsDiskTest, AStoreOnAReadOnlyDiskIsLoadedAndSavedOnceItIsWritable) {
  ScratchMount disk("4m");
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  const auto file = disk / "prefs.sqlite";
  save_progress(file);
  ASSERT_TRUE(disk.set_read_only(true));

  auto store = PrefsStore::open(file);
  expect_kept_for_the_run(*store);

  ASSERT_TRUE(disk.set_read_only(false));
  EXPECT_TRUE(store->save());
  EXPECT_TRUE(store->persistent());
  store.reset();
  auto reopened = PrefsStore::open(file);
  EXPECT_EQ(reopened->get_int("TotalScore"), 650);
  EXPECT_EQ(reopened->list().size(), 22u);
}

TEST_F(PrefsDiskTest, AStoreOnAFullDiskIsLoadedAndSavedOnceThereIsRoom) {
  ScratchMount disk("1m");
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  const auto file = disk / "prefs.sqlite";
  save_progress(file);
  const auto filler = disk / "filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, '\0');
    while (out.write(block.data(), block.size())) {
    }
  }

  auto store = PrefsStore::open(file);
  expect_kept_for_the_run(*store);

  std::filesystem::remove(filler);
  EXPECT_TRUE(store->save());
  store.reset();
  EXPECT_EQ(PrefsStore::open(file)->get_int("TotalScore"), 650);
}

// Damaged, and on a disk where it cannot be set aside: what reads of it still serves the run.
TEST_F(PrefsDiskTest, ADamagedStoreOnAReadOnlyDiskServesWhatStillReads) {
  ScratchMount disk("4m");
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  const auto file = disk / "prefs.sqlite";
  save_progress(file);
  // Its last page (a leaf of key<i> rows, sorted after the two above) overwritten.
  std::string damaged = prefs_test::read_file(file);
  ASSERT_GE(damaged.size(), 3u * 4096);
  for (std::size_t i = damaged.size() - 4096; i < damaged.size(); ++i) damaged[i] = '\xee';
  prefs_test::write_file(file, damaged);
  ASSERT_TRUE(disk.set_read_only(true));

  auto store = PrefsStore::open(file);
  EXPECT_TRUE(logged("could not be moved aside")) << ::testing::PrintToString(engine::log::captured());
  EXPECT_FALSE(store->persistent());
  EXPECT_GE(store->list().size(), 2u);
  EXPECT_EQ(store->get_int("TotalScore"), 500);
  EXPECT_EQ(store->get_string("PlayerName"), "Ann");
  store.reset();
  ASSERT_TRUE(disk.set_read_only(false));
  EXPECT_TRUE(prefs_test::read_file(file) == damaged);
}

}  // namespace
