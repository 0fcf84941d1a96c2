// A game killed at any moment keeps every write it had saved.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/prefs/save_reports.h"
#include "tests/prefs/temp_dir.h"

namespace {

using engine::PrefsStore;

std::string quick_check(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_stmt* stmt = nullptr;
  std::string verdict;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) verdict += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  } else {
    verdict = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return verdict;
}

// The key the child saves in step i. Formatted, not "k" + a string: GCC 12 at -O2 warns of an
// overlapping copy there (-Wrestrict).
std::string key(std::int32_t i) { return fmt::format("k{}", i); }

// The child saves key i, then reports i; the parent kills it mid-stream.
[[noreturn]] void write_and_report(const std::filesystem::path& file, int report_fd) {
  engine::log::set_echo(false);
  auto store = PrefsStore::open(file);
  for (std::int32_t i = 0;; ++i) {
    store->set_int(key(i), i);
    store->set_string("newest", std::to_string(i));
    store->set_float("Music", static_cast<float>(i) / 1000.0f);
    if (!store->save()) _exit(3);
    if (write(report_fd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

TEST(PrefsCrash, EverySavedWriteSurvivesAKill) {
  prefs_test::TempDir dir;
  const auto file = dir / "prefs.sqlite";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    write_and_report(file, fds[1]);
  }
  close(fds[1]);

  std::int32_t last_saved = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < deadline) prefs_test::read_save_reports(fds[0], 10, last_saved);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  while (prefs_test::read_save_reports(fds[0], 0, last_saved)) {
  }
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child stopped by itself with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  ASSERT_GT(last_saved, 0) << "the child saved nothing in time";
  RecordProperty("saves_before_kill", last_saved + 1);

  EXPECT_EQ(quick_check(file), "ok");
  engine::log::set_echo(false);
  engine::log::clear_capture();
  auto store = PrefsStore::open(file);
  engine::log::set_echo(true);
  for (const auto& line : engine::log::captured()) ADD_FAILURE() << "unexpected log line: " << line;
  ASSERT_TRUE(store->persistent());
  for (std::int32_t i = 0; i <= last_saved; ++i) ASSERT_EQ(store->get_int(key(i), -1), i);
  // The kill may land between a save and its report: then one more is there, never fewer.
  const int newest = std::stoi(store->get_string("newest", "-1"));
  EXPECT_TRUE(newest == last_saved || newest == last_saved + 1) << newest << " after " << last_saved;
  EXPECT_EQ(store->get_float("Music"), static_cast<float>(newest) / 1000.0f);
  EXPECT_FALSE(store->has_key(key(newest + 1)));
}

}  // namespace
