// Every file and folder of the repository that the docs name is there, so the docs describe what
// exists and say so again when a file moves. Names are taken from the top folders on
// (`engine/core/world.h`, `tests/scenarios/*.scn`); build outputs (`build/release/...`) are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "doc_files.h"

namespace fs = std::filesystem;

namespace test_docs {
namespace {

// A name with a * in its last part holds when something in its folder matches.
bool exists_in_repository(const std::string& name) {
  fs::path p = kSource / name;
  std::string last = fs::path(name).filename().string();
  if (last.find('*') == std::string::npos) return fs::exists(p);
  std::string pattern;
  for (char c : last) pattern += c == '*' ? std::string(".*") : std::regex_replace(std::string(1, c), std::regex(R"([.^$|()\[\]{}+?\\])"), R"(\$&)");
  std::regex match(pattern);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(p.parent_path(), ec))
    if (std::regex_match(e.path().filename().string(), match)) return true;
  return false;
}

TEST(DocPaths, EveryRepositoryPathTheDocsNameExists) {
  const std::regex path(R"((^|[^A-Za-z0-9_./-])((app|game|engine|vehicle|adservice|content|tests|bench|docs|scripts|cmake)/[A-Za-z0-9_./*-]*))");
  for (const fs::path& doc : doc_files()) {
    std::vector<std::string> lines = read_lines(doc);
    for (std::size_t i = 0; i < lines.size(); ++i)
      for (std::sregex_iterator m(lines[i].begin(), lines[i].end(), path), end; m != end; ++m) {
        std::string name = (*m)[2];
        while (!name.empty() && (name.back() == '.' || name.back() == ',')) name.pop_back();
        EXPECT_TRUE(exists_in_repository(name)) << relative_name(doc) << ":" << i + 1 << ": no " << name;
      }
  }
}

}  // namespace
}  // namespace test_docs
