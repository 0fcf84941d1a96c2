#pragma once
// The docs the tests read: README.md, then docs/*.md in name order, and their lines.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_docs {

inline const std::filesystem::path kSource = CITYDRIVE_SOURCE_DIR;

inline std::vector<std::filesystem::path> doc_files() {
  std::vector<std::filesystem::path> found = {kSource / "README.md"};
  std::vector<std::filesystem::path> in_docs;
  for (const auto& e : std::filesystem::directory_iterator(kSource / "docs"))
    if (e.path().extension() == ".md") in_docs.push_back(e.path());
  std::sort(in_docs.begin(), in_docs.end());
  found.insert(found.end(), in_docs.begin(), in_docs.end());
  return found;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline std::string relative_name(const std::filesystem::path& doc) {
  return std::filesystem::relative(doc, kSource).string();
}

}  // namespace test_docs
