/*
 * Runs one command against a store that is already open and returns an exit status: 0 for success,
 * 1 for an absent key or a change that was not saved, 2 for a malformed command line. Keys and
 * string values are unescaped on the way in and escaped on the way out, so control bytes and line
 * breaks fit on one line of text. Changes go to the store's memory first and are then committed
 * before the command returns.
 */
#include "engine/prefs/prefs_tool.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

namespace engine {

namespace {

constexpr const char* usage =
    "usage: citydrive prefs list\n"
    "       citydrive prefs get KEY\n"
    "       citydrive prefs set KEY int|float|string VALUE\n"
    "       citydrive prefs delete KEY\n"
    "KEY and string VALUE take the escapes \\\\ \\n \\r \\t \\xNN; list and get print them so.\n";

int usage_error(std::ostream& err, std::string_view what) {
  err << "citydrive prefs: " << what << "\n" << usage;
  return 2;
}

std::string format_value(const PrefsStore::Value& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
  // Shortest text that reads back as the same float.
  if (const auto* f = std::get_if<float>(&value)) return fmt::format("{}", *f);
  // Spaces stay as they are because the value is the last thing on its line.
  return escape_pref_text(std::get<std::string>(value), false);
}

// A whole-string number; a leading '+' is allowed as people type it.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this, "+-5" would lose its plus and be read as -5.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: 2147483648 as an int sets ec, while "12abc" parses as 12 without an
  // error and is caught only because end stops at the 'a'.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars also accepts "inf" and "nan" as floats.
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool key_argument(std::string_view text, std::string& key, std::ostream& err) {
  if (unescape_pref_text(text, key)) return true;
  err << "citydrive prefs: bad escape in key '" << text << "'\n";
  return false;
}

int save_change(PrefsStore& store, std::ostream& err) {
  // Must come before save(), which can report success for a store that lives only in memory.
  if (!store.persistent()) {
    err << "citydrive prefs: the preferences file could not be opened; nothing was saved\n";
    return 1;
  }
  if (!store.save()) {
    err << "citydrive prefs: saving " << store.file().string() << " failed; nothing was saved\n";
    return 1;
  }
  return 0;
}

}  // namespace

std::string escape_pref_text(std::string_view bytes, bool escape_spaces) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Compared as unsigned, or bytes from 0x80 up could be negative where char is signed, fall
    // below 0x20 and be escaped.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (u < 0x20 || u == 0x7f || (escape_spaces && c == ' ')) {
      out += fmt::format("\\x{:02x}", u);
    } else {
      out += c;  // UTF-8 names stay readable
    }
  }
  return out;
}

// Clears out before reading, so text must not be a view of out. On failure out holds whatever was
// decoded before the bad escape.
bool unescape_pref_text(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape and is refused.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // A digit that is absent counts as -1, like one that is not hex, so "\x4" fails. For
        // "\x41", hi is 4 and lo is 1, giving 65, the letter A.
        const int hi = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        // Leaves i on the second digit; the loop's own increment then steps past it.
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

int run_prefs_tool(const std::vector<std::string>& args, PrefsStore& store, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "missing command");
  const std::string& command = args[0];
  // Counted only after the empty check, since the unsigned subtraction would wrap around for no
  // arguments.
  const std::size_t operands = args.size() - 1;

  if (command == "list") {
    if (operands != 0) return usage_error(err, "list takes no arguments");
    // Keys have their spaces escaped, so the first space on a line ends the key and the second
    // ends the kind, even when the value contains spaces.
    for (const auto& e : store.list())
      out << escape_pref_text(e.key, true) << ' ' << kind_name(e.kind()) << ' ' << format_value(e.value) << '\n';
    return 0;
  }

  if (command == "get") {
    if (operands != 1) return usage_error(err, "get takes one KEY");
    std::string key;
    if (!key_argument(args[1], key, err)) return 2;
    const auto e = store.entry(key);
    if (!e) {
      err << "citydrive prefs: no key " << args[1] << "\n";
      return 1;
    }
    out << format_value(e->value) << '\n';
    return 0;
  }

  if (command == "set") {
    if (operands != 3) return usage_error(err, "set takes KEY, a kind and VALUE");
    std::string key;
    if (!key_argument(args[1], key, err)) return 2;
    // The kind is stated rather than inferred, so 5 can be stored as a string. Setting an existing
    // key with another kind replaces its old kind as well.
    const std::string& kind = args[2];
    const std::string& text = args[3];
    if (kind == "int") {
      // The text is parsed before the store is touched, so a bad value leaves the old one in
      // place.
      const auto v = parse_number<std::int32_t>(text);
      if (!v) {
        err << "citydrive prefs: '" << text << "' is not a 32-bit integer\n";
        return 2;
      }
      store.set_int(key, *v);
    } else if (kind == "float") {
      const auto v = parse_number<float>(text);
      if (!v) {
        err << "citydrive prefs: '" << text << "' is not a finite float\n";
        return 2;
      }
      store.set_float(key, *v);
    } else if (kind == "string") {
      std::string value;
      if (!unescape_pref_text(text, value)) {
        err << "citydrive prefs: bad escape in value '" << text << "'\n";
        return 2;
      }
      store.set_string(key, value);
    } else {
      return usage_error(err, "the kind is int, float or string, not '" + kind + "'");
    }
    return save_change(store, err);
  }

  if (command == "delete") {
    if (operands != 1) return usage_error(err, "delete takes one KEY");
    std::string key;
    if (!key_argument(args[1], key, err)) return 2;
    // An absent key leaves nothing pending, so there is no save to make.
    if (!store.delete_key(key)) {
      err << "citydrive prefs: no key " << args[1] << "\n";
      return 1;
    }
    return save_change(store, err);
  }

  return usage_error(err, "unknown command '" + command + "'");
}

}  // namespace engine
