/*
 * Scans a console line once, left to right, and gives each word twice: its text without quotes and
 * escapes, and the raw slice it came from. Quote state and a stack of awaited closing brackets
 * decide whether a space or `#` ends the word. An error returns at once, leaving the words
 * finished before it in the result.
 */
#include "app/console_words.h"

namespace app::console {

SplitLine split_words(std::string_view line) {
  SplitLine out;
  std::size_t i = 0;
  const std::size_t n = line.size();
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (i < n) {
    while (i < n && is_space(line[i])) ++i;
    if (i >= n || line[i] == '#') break;
    Word w;
    const std::size_t start = i;
    bool in_quotes = false;
    bool quoted_throughout = line[i] == '"';
    std::string closers;  // brackets still open, innermost last
    while (i < n) {
      const char c = line[i];
      if (in_quotes) {
        // Only these two escapes are decoded; a backslash before another character stays in the
        // text.
        if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          w.text += line[i + 1];
          i += 2;
          continue;
        }
        if (c == '"') {
          in_quotes = false;
          ++i;
          // A quote that closes before the word ends leaves a mixed word such as prefs."A Key".
          if (i < n && !is_space(line[i]) && line[i] != '#') quoted_throughout = false;
          continue;
        }
        w.text += c;
        ++i;
        continue;
      }
      if (c == '"') {
        if (i != start) quoted_throughout = false;
        in_quotes = true;
        ++i;
        continue;
      }
      // Inside brackets, spaces and `#` belong to the word, so `(1, 2) x` gives `(1, 2)` and `x`.
      if (closers.empty() && (is_space(c) || c == '#')) break;
      if (c == '(' || c == '[') {
        closers += c == '(' ? ')' : ']';
      } else if (c == ')' || c == ']') {
        // Closers must match innermost first: `([1)` fails at `)` because `]` is awaited.
        if (closers.empty() || closers.back() != c) {
          out.error = std::string("unmatched '") + c + "'";
          return out;
        }
        closers.pop_back();
      }
      w.text += c;
      ++i;
    }
    if (in_quotes) {
      out.error = "unterminated string (a '\"' is missing)";
      return out;
    }
    if (!closers.empty()) {
      out.error = std::string("unclosed bracket (a '") + closers.back() + "' is missing)";
      return out;
    }
    w.raw = std::string(line.substr(start, i - start));
    w.quoted = quoted_throughout;
    out.words.push_back(std::move(w));
  }
  return out;
}

// Empty when `first` is at or past the end.
std::string join_raw(const std::vector<Word>& words, std::size_t first) {
  std::string out;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (i > first) out += ' ';
    out += words[i].raw;
  }
  return out;
}

}  // namespace app::console
