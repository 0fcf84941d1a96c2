#pragma once
// Splitting a console line into words: spaces separate words, `#` starts a comment, a double-quoted
// part may hold spaces (`\"` and `\\` inside it), and so may a bracketed value such as `(1, 2, 3)`
// or `[a, b]`, so that values are written the way they are printed.
#include <string>
#include <string_view>
#include <vector>

namespace app::console {

struct Word {
  std::string text;     // quotes and escapes removed
  std::string raw;      // as written, for expressions and messages
  bool quoted = false;  // the whole word was one quoted string
};

struct SplitLine {
  std::vector<Word> words;
  std::string error;  // set when the line cannot be split (an open quote or bracket)
};

SplitLine split_words(std::string_view line);

// The raw words from `first` on, joined by single spaces (for messages).
std::string join_raw(const std::vector<Word>& words, std::size_t first);

}  // namespace app::console
