#pragma once
// The store's integrity after a long run: what the game holds in memory, committed, is what a
// fresh open of the file reads back, and SQLite's own integrity check passes on the file.
#include <cstddef>
#include <string>

namespace engine {
class PrefsStore;
}

namespace app {

struct StoreAudit {
  std::size_t keys = 0;  // keys in the live store
  std::string problem;   // empty when the file checks out and reads back equal
  bool ok() const { return problem.empty(); }
};

// Commits `store`, then checks a copy of its file (the live file is left alone).
StoreAudit audit_store(engine::PrefsStore& store);

}  // namespace app
