#pragma once
// The game's words, one table per language: content/text/<language>.yaml, a flat map from a key
// to the text players read ("menu.play": "PLAY"). English ("en") is the first and full table;
// another language may leave keys out, and those read in English. A key missing from both reads
// as the key itself, so a slip shows on screen instead of an empty label (--check-scenes refuses
// a scene that names one).
//
// A Text with a `key` shows lookup(key) from its creation on; scripts call lookup() for the
// words they put on labels.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

inline constexpr std::string_view kEnglish = "en";

// A key the code looks up, declared once at namespace scope (`const text::Key kTotal{"drift.total"};`).
// Every one declared joins code_keys(), which --check-scenes holds against the English table, so
// a key the table lacks is caught there instead of showing on screen as itself.
class Key {
 public:
  explicit Key(const char* key);
  const char* name() const { return key_; }
  std::string operator()() const;                                     // lookup()
  std::string operator()(const std::vector<std::string>& values) const;  // format()

 private:
  const char* key_;
};
// The keys declared so far, in the order their libraries were loaded.
const std::vector<const char*>& code_keys();
// The ones of code_keys() the English table lacks.
std::vector<std::string> code_keys_missing_in_english();

// Where the tables are; drops the tables read so far. The first lookup reads them.
void set_directory(const std::filesystem::path& dir);
// The language the lookups read first; "" or an unknown one reads English.
void set_language(std::string_view language);
const std::string& language();

std::string lookup(std::string_view key);
// lookup() with "{}" in the text replaced by `value`, in order.
std::string format(std::string_view key, const std::vector<std::string>& values);
bool in_english(std::string_view key);
// Whether a directory of tables was set (scenes made by tests without one keep their keys).
bool has_tables();

// The languages with a table in the directory, English first, then by name.
std::vector<std::string> languages();

// Reads one table file; problems are added to `errors` as "file:line: message".
bool read_table(const std::filesystem::path& file, std::vector<std::pair<std::string, std::string>>& out,
                std::vector<std::string>& errors);

}  // namespace engine::text
