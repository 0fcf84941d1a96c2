#pragma once
// SQLite result codes the store treats alike.
#include <sqlite3.h>

namespace engine {

// The file is not a sound database (as opposed to busy, full or unreachable).
inline bool is_damage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace engine
