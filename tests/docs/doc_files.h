#pragma once
// The docs the tests read: README.md, then every other .md file of the repository (build folders
// left out) in name order, and their lines.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_docs {

inline const std::filesystem::path kSource = CITYDRIVE_SOURCE_DIR;

inline std::vector<std::filesystem::path> doc_files() {
  namespace fs = std::filesystem;
  std::vector<fs::path> found = {kSource / "README.md"};
  std::vector<fs::path> others;
  for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = it->path().filename().string();
    if (it->is_directory() && (name.front() == '.' || name == "build")) it.disable_recursion_pending();
    else if (it->path().extension() == ".md" && it->path() != found.front()) others.push_back(it->path());
  }
  std::sort(others.begin(), others.end());
  found.insert(found.end(), others.begin(), others.end());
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
