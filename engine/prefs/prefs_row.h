#pragma once
// What one stored row means: the rule shared by the normal load and the salvage of a damaged file.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/prefs/prefs_store.h"

namespace engine {

// How SQLite held the value column.
enum class StoredType { null, integer, real, bytes };

struct StoredColumn {
  StoredType type = StoredType::null;
  std::int64_t integer = 0;
  double real = 0.0;
  std::string_view bytes;
};

// The value of a row of `kind`, or nothing when the row is of an unknown kind or its value does
// not fit it (a hand edit, a damaged page).
std::optional<PrefsStore::Value> row_value(std::int64_t kind, const StoredColumn& value);

}  // namespace engine
