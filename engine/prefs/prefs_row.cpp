/*
 * Turns a stored kind number and column into a typed preference value; a mismatch gives nullopt,
 * which callers must handle, instead of a converted guess.
 */
#include "engine/prefs/prefs_row.h"

#include <limits>
#include <string>

namespace engine {

std::optional<PrefsStore::Value> row_value(std::int64_t kind, const StoredColumn& value) {
  switch (kind) {
    case static_cast<int>(PrefsStore::Kind::int32):
      // The range is tested in 64 bits before narrowing: 2147483648 is refused, not wrapped to a
      // negative number.
      if (value.type != StoredType::integer || value.integer < std::numeric_limits<std::int32_t>::min() ||
          value.integer > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return PrefsStore::Value(static_cast<std::int32_t>(value.integer));
    case static_cast<int>(PrefsStore::Kind::float32):
      // SQLite keeps a NaN as NULL.
      if (value.type == StoredType::null) return PrefsStore::Value(std::numeric_limits<float>::quiet_NaN());
      if (value.type == StoredType::real) return PrefsStore::Value(static_cast<float>(value.real));
      // A whole number held as an integer is accepted too: 3 becomes 3.0f.
      if (value.type == StoredType::integer) return PrefsStore::Value(static_cast<float>(value.integer));
      return std::nullopt;
    case static_cast<int>(PrefsStore::Kind::string):
      if (value.type != StoredType::bytes) return std::nullopt;
      // Copies the viewed bytes, so the result does not depend on the column's buffer.
      return PrefsStore::Value(std::string(value.bytes));
    default:
      return std::nullopt;
  }
}

}  // namespace engine
