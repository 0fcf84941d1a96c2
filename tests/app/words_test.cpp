/*
 * Checks how split_words cuts a console line into words. Each word carries its text with quotes
 * and escapes resolved, its raw form as typed, and a flag for being a quoted string; the error
 * beside them is empty when the line is well formed.
 */
#include <gtest/gtest.h>

#include "app/console_words.h"

using app::console::split_words;

namespace {

// Keeps only the resolved text and drops the error, so the table below does not check for one.
std::vector<std::string> texts(std::string_view line) {
  std::vector<std::string> out;
  for (auto& w : split_words(line).words) out.push_back(w.text);
  return out;
}

TEST(ConsoleWords, SplitsOnSpacesKeepingQuotedAndBracketedWordsWhole) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // Escapes are resolved only inside quotes: \" becomes a quote there, while a bare \n stays a
  // backslash and an n. A # starts a comment unless it is quoted.
  const Case cases[] = {
      {"frames 10", {"frames", "10"}},
      {"  get   scene\t", {"get", "scene"}},
      {"", {}},
      {"   # only a comment", {}},
      {"frames 3 # and a comment", {"frames", "3"}},
      {"prefs set Name string \"Ada Lovelace\"", {"prefs", "set", "Name", "string", "Ada Lovelace"}},
      {"echo \"a # in quotes\"", {"echo", "a # in quotes"}},
      {"expect /Car.position == (1, 2, 3) 0.01", {"expect", "/Car.position", "==", "(1, 2, 3)", "0.01"}},
      {"expect ads.calls == [hide-all, show 1]", {"expect", "ads.calls", "==", "[hide-all, show 1]"}},
      {"get prefs.\"A Key\".length", {"get", "prefs.A Key.length"}},
      {"echo \"say \\\"hi\\\"\" \\n", {"echo", "say \"hi\"", "\\n"}},
      {"get [(1, 2, 3), [4, 5]]", {"get", "[(1, 2, 3), [4, 5]]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(c.line), c.words) << c.line;
}

TEST(ConsoleWords, RawTextKeepsQuotesForExpressionsAndValues) {
  auto split = split_words("set prefs.\"A Key\" \"two words\" plain");
  ASSERT_EQ(split.words.size(), 4u);
  EXPECT_EQ(split.words[1].raw, "prefs.\"A Key\"");
  EXPECT_FALSE(split.words[1].quoted) << "a quote inside a word does not make a string";
  EXPECT_EQ(split.words[2].raw, "\"two words\"");
  EXPECT_TRUE(split.words[2].quoted);
  EXPECT_FALSE(split.words[3].quoted);
}

TEST(ConsoleWords, OpenQuotesAndBracketsAreErrors) {
  // Covers both directions: something opened and never closed, and a closing bracket with nothing
  // open.
  const char* bad[] = {"echo \"never closed", "get (1, 2", "get [1, (2, 3]", "get 1)", "get ]"};
  for (const char* line : bad) EXPECT_FALSE(split_words(line).error.empty()) << line;
  EXPECT_TRUE(split_words("get \"(\"").error.empty()) << "brackets inside quotes are text";
}

}  // namespace
