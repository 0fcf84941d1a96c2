// The game's command lines the docs show are ones the game takes: every example parses with the
// game's own option parser, every one that needs no window runs from the repository's folder and
// ends well, and every synopsis is one that `citydrive --help` prints.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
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

// A word such as FILE or KEY stands for one the reader picks.
bool has_placeholder(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(), [](const std::string& w) {
    return std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isupper(c); });
  });
}

TEST(DocCommandLines, EveryExampleWithoutAWindowRuns) {
  std::vector<CommandLine> examples, synopses;
  command_lines(examples, synopses);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("citydrive-doc-commands-" + std::to_string(getpid()));
  int n = 0;
  for (const CommandLine& c : examples) {
    std::vector<std::string> words = shell_words(c.text);
    if (has_placeholder(words)) continue;
    app::Options o = app::parse_options({words.begin() + 1, words.end()}).options;
    if (o.mode == app::Options::Mode::windowed) continue;
    // The rest of the line as the doc has it (the shell expands what it shows, temporary folders
    // inside this test's), with the built binary, a data folder of its own unless the line names
    // one, and nothing on standard input.
    std::string line = c.text.substr(c.text.find(words[0]) + words[0].size());
    line = line.substr(0, line.find(" #"));
    std::filesystem::path data = dir / std::to_string(++n);
    std::filesystem::create_directories(data);
    std::string cmd = "cd '" + kSource.string() + "' && export TMPDIR='" + data.string() + "' && '" CITYDRIVE_BINARY "'" + line;
    if (o.data_dir.empty() && (o.mode == app::Options::Mode::headless || o.mode == app::Options::Mode::prefs))
      cmd += " --data-dir '" + data.string() + "'";
    cmd += " </dev/null >'" + (data / "out.txt").string() + "' 2>&1";
    int raw = std::system(cmd.c_str());
    std::stringstream said;
    said << std::ifstream(data / "out.txt").rdbuf();
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << c.where << ": " << c.text << "\n" << said.str();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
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
