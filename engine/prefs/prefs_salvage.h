#pragma once
// Reading what is left of a damaged store file by walking its pages rather than its tree, so that
// one bad page (or a lost half of the file) costs only the rows on it.
#include <string_view>
#include <vector>

#include "engine/prefs/prefs_store.h"

namespace engine {

struct SalvagedRows {
  std::vector<PrefsStore::Entry> rows;  // each key once
  int unreadable = 0;  // entries found whose record or overflow chain is broken
  int lost = 0;        // unreadable ones plus an estimate of the rows on pages that are gone
};

// `bytes` is the whole main file. Pages on the free list are skipped, so deleted rows stay deleted.
SalvagedRows salvage_pages(std::string_view bytes);

}  // namespace engine
