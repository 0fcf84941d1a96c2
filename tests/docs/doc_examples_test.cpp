// Every console script the docs show (a ```scn block in a doc of the repository) runs against the
// game as a scenario test, read from the doc itself, so an example cannot drift from what the game
// does. The info string may name the script's file (```scn unknown_scene.scn), which is what its
// messages then say; the leading `# content:`, `# exit:` and `# output:` lines work as in
// tests/scenarios.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doc_files.h"

namespace fs = std::filesystem;

namespace test_docs {
namespace {

struct DocExample {
  std::string doc;   // relative to the repository
  int line = 0;      // of the opening fence
  std::string file;  // the script's file name
  std::string script;
};
void PrintTo(const DocExample& e, std::ostream* os) { *os << e.doc << ":" << e.line; }

std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t") + 1);
  return s;
}

std::vector<DocExample> doc_examples() {
  std::vector<DocExample> out;
  for (const fs::path& doc : doc_files()) {
    std::vector<std::string> lines = read_lines(doc);
    std::string rel = relative_name(doc);
    int unnamed = 0;
    DocExample* open = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (!open && l.rfind("```scn", 0) == 0) {
        DocExample ex{rel, static_cast<int>(i + 1), fs::path(trim(l.substr(6))).filename().string(), ""};
        if (ex.file.empty()) ex.file = "example_" + std::to_string(++unnamed) + ".scn";
        out.push_back(ex);
        open = &out.back();
      } else if (open && l.rfind("```", 0) == 0) {
        open = nullptr;
      } else if (open) {
        open->script += l + "\n";
      }
    }
  }
  return out;
}

std::string test_name(const ::testing::TestParamInfo<DocExample>& info) {
  std::string name = fs::path(info.param.doc).stem().string() + "_" + fs::path(info.param.file).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class DocExamples : public ::testing::TestWithParam<DocExample> {};

TEST_P(DocExamples, RunsAgainstTheGame) {
  const DocExample& ex = GetParam();
  fs::path dir = fs::temp_directory_path() / ("citydrive-doc-" + std::to_string(getpid()) + "-" + test_name({ex, 0}));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path script = dir / ex.file;
  std::ofstream(script) << ex.script;
  fs::path log = dir / "run.txt";
  std::string cmd = "'" CITYDRIVE_CMAKE "' -DCITYDRIVE='" CITYDRIVE_BINARY "' -DSCRIPT='" + script.string() +
                    "' -DSOURCE_DIR='" + kSource.string() + "' -DDATA_DIR='" + (dir / "data").string() + "' -P '" +
                    (kSource / "tests/scenarios/run_scenario.cmake").string() + "' >'" + log.string() + "' 2>&1";
  int raw = std::system(cmd.c_str());
  std::stringstream said;
  said << std::ifstream(log).rdbuf();
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ex.doc << ":" << ex.line << ": the example fails:\n" << said.str();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Docs, DocExamples, ::testing::ValuesIn(doc_examples()), test_name);

// A console script shown any other way (an indented block, another fence) would never run.
TEST(DocExamplesForm, EveryConsoleScriptInTheDocsIsAScnBlock) {
  for (const fs::path& doc : doc_files()) {
    std::vector<std::string> lines = read_lines(doc);
    enum { prose, scn, other } in = prose;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("```", 0) == 0) {
        in = in != prose ? prose : lines[i].rfind("```scn", 0) == 0 ? scn : other;
        continue;
      }
      if (in != scn && trim(lines[i]) == "boot")
        ADD_FAILURE() << relative_name(doc) << ":" << i + 1 << ": a console script outside a ```scn block";
    }
  }
}

}  // namespace
}  // namespace test_docs
