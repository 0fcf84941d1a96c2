#pragma once
// A plain tree of one YAML document, built from yaml-cpp's parser events. Scene files are checked
// against it: it keeps every map entry in order (so duplicate keys can be reported), whether a
// scalar was quoted, and 1-based line/column marks for messages.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::scenefile::detail {

struct YamlNode {
  enum class Type : std::uint8_t { null, scalar, sequence, map };
  Type type = Type::null;
  bool plain = false;  // an unquoted, untagged scalar: may read as a bool or a number
  bool alias = false;  // stands for an alias, already reported
  int line = 1, column = 1;
  std::string text;
  std::vector<std::uint32_t> items;  // sequence items; map keys and values alternating
};

struct YamlError {
  int line = 1, column = 1;
  std::string message;
};

struct YamlDoc {
  std::vector<YamlNode> nodes;
  std::uint32_t root = 0;
  bool empty() const { return nodes.empty(); }
  const YamlNode& operator[](std::uint32_t i) const { return nodes[i]; }
};

// Parses the first document of `text`. Syntax errors, aliases and further documents are reported
// in `errors`; false when there is no usable tree (a syntax error). Plain files take the quick
// reader, everything else yaml-cpp.
bool parse_yaml(std::string_view text, YamlDoc& doc, std::vector<YamlError>& errors);

// The two readers on their own (tests, the fuzz target and the benchmark compare them). The quick
// one returns false, having reported nothing, for any text it leaves to yaml-cpp.
bool parse_yaml_cpp(std::string_view text, YamlDoc& doc, std::vector<YamlError>& errors);
bool parse_yaml_fast(std::string_view text, YamlDoc& doc);

// Whether a null written out ("~", "null") starts at `pos`. A null that nobody wrote (an empty
// value) takes the position of the node before it, so that a message points at its key.
bool null_literal_at(std::string_view text, std::size_t pos);

}  // namespace engine::scenefile::detail
