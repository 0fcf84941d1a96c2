/*
 * Commits the live store, copies its database files to a temporary folder and examines only the
 * copy. SQLite checks the copy's structure first; if that passes, the copy is opened as a store
 * and its entries are compared with those held in memory. The first step that fails supplies the
 * problem text.
 */
#include "app/store_audit.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/prefs/prefs_store.h"

namespace app {
namespace {

// Returns an empty string for a sound file. SQLite answers with the single row "ok" or with a row
// per problem, which are joined with "; ".
std::string integrity_check(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before the close; a handle can exist
    // even after a failed open and must still be closed.
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return "cannot open the copy: " + why;
  }
  sqlite3_stmt* check = nullptr;
  std::string verdict;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
    while (sqlite3_step(check) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(check, 0);
      verdict += verdict.empty() ? "" : "; ";
      verdict += text ? reinterpret_cast<const char*>(text) : "";
    }
  } else {
    verdict = sqlite3_errmsg(db);
  }
  // The statement has to go before the connection, which would otherwise refuse to close.
  // Finalizing null does nothing.
  sqlite3_finalize(check);
  sqlite3_close(db);
  return verdict == "ok" ? std::string() : "integrity check: " + verdict;
}

}  // namespace

StoreAudit audit_store(engine::PrefsStore& store) {
  StoreAudit audit;
  const auto live = store.list();
  audit.keys = live.size();
  if (!store.save()) return {audit.keys, "the store could not commit"};
  if (!store.persistent()) return {audit.keys, "the store has no file to check (it lives in memory)"};

  namespace fs = std::filesystem;
  std::error_code ec;
  // The process id keeps audits running at the same time in separate folders; the removal below
  // clears leftovers under a reused id.
  const fs::path dir = fs::temp_directory_path(ec) / fmt::format("citydrive-store-audit-{}", ::getpid());
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const fs::path copy = dir / store.file().filename();
  // In write-ahead mode the latest commits may be only in the "-wal" file, which SQLite looks for
  // beside the database under the same name. A missing one is not an error.
  for (const char* suffix : {"", "-wal"}) {
    const fs::path from = store.file().string() + suffix;
    if (fs::exists(from, ec)) fs::copy_file(from, copy.string() + suffix, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      fs::remove_all(dir, ec);
      return {audit.keys, fmt::format("cannot copy {}: {}", from.string(), ec.message())};
    }
  }
  audit.problem = integrity_check(copy);
  if (audit.ok()) {
    auto reread = engine::PrefsStore::open(copy);
    const auto back = reread->list();
    if (back != live) {
      // Finds the length of the equal prefix. If 5 keys are held and only the first 4 read back,
      // it stops at 4 and the message names the fifth held key.
      std::size_t same = 0;
      while (same < back.size() && same < live.size() && back[same] == live[same]) ++same;
      audit.problem = fmt::format("the file reads back {} keys against {} held, first difference at key {}",
                                  back.size(), live.size(),
                                  same < live.size() ? live[same].key : same < back.size() ? back[same].key : "?");
    }
  }
  fs::remove_all(dir, ec);
  return audit;
}

}  // namespace app
