/*
 * Resolves text keys through two tables in memory, the chosen language's and the English one.
 * Setting a directory or another language only marks them stale; the next lookup reads the files
 * through load() and read_table(). Keys declared in code gather in a separate list as they are
 * constructed, which can then be compared with the English table.
 */
#include "engine/components/text_table.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/scenefile/yaml_tree.h"

namespace engine::text {
namespace {

using Table = std::unordered_map<std::string, std::string>;

struct Tables {
  std::filesystem::path dir;
  std::string language{kEnglish};
  bool read = false;
  Table english;
  Table chosen;  // empty while English is chosen
};

Tables& tables() {
  static Tables t;
  return t;
}

// Problems go to the log, and the entries that were good are still used. Without a directory the
// table is empty and nothing is logged.
Table load(const std::string& language) {
  Table out;
  if (tables().dir.empty()) return out;
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::string> errors;
  read_table(tables().dir / (language + ".yaml"), entries, errors);
  for (const std::string& e : errors) log::warning("{}", e);
  for (auto& [k, v] : entries) out.emplace(std::move(k), std::move(v));
  return out;
}

void ensure_read() {
  Tables& t = tables();
  if (t.read) return;
  // Set before loading, so a missing file is reported once and not on every lookup;
  // set_directory() or a change of language clears it.
  t.read = true;
  t.english = load(std::string(kEnglish));
  t.chosen = t.language == kEnglish ? Table{} : load(t.language);
}

}  // namespace

void set_directory(const std::filesystem::path& dir) {
  tables().dir = dir;
  tables().read = false;
}

void set_language(std::string_view language) {
  const std::string chosen = language.empty() ? std::string(kEnglish) : std::string(language);
  if (chosen == tables().language) return;
  tables().language = chosen;
  tables().read = false;
}

const std::string& language() { return tables().language; }

// Returns a copy, so the words stay valid when the tables are read again.
std::string lookup(std::string_view key) {
  ensure_read();
  const Tables& t = tables();
  const std::string k(key);
  if (auto it = t.chosen.find(k); it != t.chosen.end()) return it->second;
  if (auto it = t.english.find(k); it != t.english.end()) return it->second;
  return k;
}

// Scans the text once, so a "{}" inside a value is not filled again. Spare values are ignored and
// a placeholder without a value disappears: "{} of {}" with only "3" becomes "3 of ".
std::string format(std::string_view key, const std::vector<std::string>& values) {
  std::string text = lookup(key);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '}') {
      if (next < values.size()) out += values[next];
      ++next;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool in_english(std::string_view key) {
  ensure_read();
  return tables().english.count(std::string(key)) > 0;
}

namespace {
// A function-local static, since Key objects in other source files may be constructed before this
// file's globals.
std::vector<const char*>& declared_keys() {
  static std::vector<const char*> keys;
  return keys;
}
}  // namespace

// Only the pointer is kept, so the characters must outlive the Key and the list; a string literal
// does.
Key::Key(const char* key) : key_(key) { declared_keys().push_back(key); }
std::string Key::operator()() const { return lookup(key_); }
std::string Key::operator()(const std::vector<std::string>& values) const { return format(key_, values); }

const std::vector<const char*>& code_keys() { return declared_keys(); }

std::vector<std::string> code_keys_missing_in_english() {
  std::vector<std::string> missing;
  for (const char* k : declared_keys())
    if (!in_english(k) && std::find(missing.begin(), missing.end(), k) == missing.end()) missing.emplace_back(k);
  return missing;
}

bool has_tables() { return !tables().dir.empty(); }

std::vector<std::string> languages() {
  std::vector<std::string> out;
  std::error_code ec;
  // With an unset or unreadable directory the error code takes the failure and the loop runs zero
  // times.
  for (const auto& entry : std::filesystem::directory_iterator(tables().dir, ec))
    if (entry.path().extension() == ".yaml") out.push_back(entry.path().stem().string());
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    // Settles the pairs in which just one is English, so "de", "en", "fr" sorts as en, de, fr.
    if ((a == kEnglish) != (b == kEnglish)) return a == kEnglish;
    return a < b;
  });
  return out;
}

bool read_table(const std::filesystem::path& file, std::vector<std::pair<std::string, std::string>>& out,
                std::vector<std::string>& errors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.push_back(fmt::format("{}: cannot read", file.string()));
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  using namespace engine::scenefile::detail;
  YamlDoc doc;
  std::vector<YamlError> yaml_errors;
  const bool parsed = parse_yaml(buffer.str(), doc, yaml_errors);
  for (const YamlError& e : yaml_errors) errors.push_back(fmt::format("{}:{}: {}", file.string(), e.line, e.message));
  if (!parsed || doc.empty()) return false;
  const YamlNode& root = doc[doc.root];
  if (root.type != YamlNode::Type::map) {
    errors.push_back(fmt::format("{}:{}: a text table is a map from keys to texts", file.string(), root.line));
    return false;
  }
  bool ok = yaml_errors.empty();
  std::unordered_map<std::string, int> seen;
  // A map node lists keys and values alternately, hence the steps of two. A bad pair is reported
  // and skipped, and the good ones still reach `out` although the result is false.
  for (std::size_t i = 0; i + 1 < root.items.size(); i += 2) {
    const YamlNode& k = doc[root.items[i]];
    const YamlNode& v = doc[root.items[i + 1]];
    if (k.type != YamlNode::Type::scalar || v.type != YamlNode::Type::scalar) {
      errors.push_back(fmt::format("{}:{}: \"{}\" needs a text", file.string(), k.line, k.text));
      ok = false;
      continue;
    }
    if (auto [it, fresh] = seen.emplace(k.text, k.line); !fresh) {
      errors.push_back(fmt::format("{}:{}: \"{}\" again (first on line {})", file.string(), k.line, k.text, it->second));
      ok = false;
      continue;
    }
    out.emplace_back(k.text, v.text);
  }
  return ok;
}

}  // namespace engine::text
