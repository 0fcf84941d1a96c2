// The game's command lines the docs show are ones the game takes: every example parses with the
// game's own option parser, and every synopsis is one that `citydrive --help` prints.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "doc_files.h"

namespace test_docs {
namespace {

// Shell words: quotes group, a `#` word starts a comment.
std::vector<std::string> shell_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      if (!in_word && c == '#') break;
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string out, w;
  while (in >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

bool is_game(const std::string& word) {
  return word == "citydrive" || (word.size() > 10 && word.compare(word.size() - 10, 10, "/citydrive") == 0);
}

struct CommandLine {
  std::string where;
  std::string text;
};

// Lines of code blocks (indented or fenced) that run the game; a synopsis takes in its
// continuation lines.
void command_lines(std::vector<CommandLine>& examples, std::vector<CommandLine>& synopses) {
  for (const auto& doc : doc_files()) {
    std::vector<std::string> lines = read_lines(doc);
    bool fenced = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("```", 0) == 0) {
        fenced = !fenced;
        continue;
      }
      if (!fenced && lines[i].rfind("    ", 0) != 0) continue;
      std::vector<std::string> words = shell_words(lines[i]);
      if (words.empty() || !is_game(words[0])) continue;
      CommandLine c{relative_name(doc) + ":" + std::to_string(i + 1), lines[i]};
      if (lines[i].find('[') == std::string::npos && lines[i].find('|') == std::string::npos) {
        examples.push_back(c);
        continue;
      }
      while (i + 1 < lines.size() && squeezed(lines[i + 1]).rfind("[", 0) == 0) c.text += " " + lines[++i];
      synopses.push_back(c);
    }
  }
}

TEST(DocCommandLines, EveryExampleIsOneTheGameTakes) {
  std::vector<CommandLine> examples, synopses;
  command_lines(examples, synopses);
  ASSERT_FALSE(examples.empty()) << "the README shows how to run the game";
  for (const CommandLine& c : examples) {
    std::vector<std::string> words = shell_words(c.text);
    words.erase(words.begin());
    app::ParsedOptions parsed = app::parse_options(words);
    EXPECT_EQ(parsed.error, "") << c.where << ": " << c.text;
    if (!parsed.options.scene.empty()) {
      EXPECT_TRUE(std::filesystem::exists(kSource / "content/scenes" / (parsed.options.scene + ".yaml"))) << c.where;
    }
  }
}

TEST(DocCommandLines, EverySynopsisIsOneTheHelpPrints) {
  std::vector<CommandLine> examples, synopses;
  command_lines(examples, synopses);
  std::string help = squeezed(app::usage());
  for (const CommandLine& c : synopses)
    EXPECT_NE(help.find(squeezed(c.text)), std::string::npos) << c.where << ": " << squeezed(c.text) << "\n  not in:\n" << app::usage();
}

}  // namespace
}  // namespace test_docs
