/*
 * Turns YAML text into a flat array of nodes that refer to each other by index. The quick reader
 * gets the text first; what it declines goes to yaml-cpp, whose parser sends events to a builder
 * that keeps a stack of open containers and appends each new node to the innermost one. The same
 * parser is then asked for a second document, only to report it. A yaml-cpp exception becomes one
 * error and an emptied tree.
 */
#include "engine/scenefile/yaml_tree.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <istream>
#include <streambuf>

namespace engine::scenefile::detail {
namespace {

// Reads the text in place instead of copying it into a string stream.
class ViewBuffer : public std::streambuf {
 public:
  // setg() takes mutable pointers, hence the cast; no put area is set, so the stream only reads.
  // The base class reports end of file once the view is used up. The text must outlive the buffer.
  explicit ViewBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

class TreeBuilder : public YAML::EventHandler {
 public:
  TreeBuilder(std::string_view text, YamlDoc& doc, std::vector<YamlError>& errors)
      : text_(text), doc_(doc), errors_(errors) {}

  void OnDocumentStart(const YAML::Mark& mark) override { note(mark); }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t) override {
    // yaml-cpp marks an empty value with the token after it, often on a later line.
    const bool written = !mark.is_null() && mark.pos >= 0 && null_literal_at(text_, static_cast<std::size_t>(mark.pos));
    add(YamlNode::Type::null, written ? mark : YAML::Mark::null_mark());
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
    // Expanding aliases could multiply a small file into a huge scene; scene files do not need them.
    std::uint32_t n = add(YamlNode::Type::null, mark);
    doc_.nodes[n].alias = true;
    // An alias does not stop the parse: the tree is finished and the result is still true, so
    // callers must look at the error list as well.
    errors_.push_back({doc_.nodes[n].line, doc_.nodes[n].column, "aliases (*name) are not supported in scene files"});
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t, const std::string& value) override {
    std::uint32_t n = add(YamlNode::Type::scalar, mark);
    // yaml-cpp passes the tag "?" for a plain untagged scalar and "!" for a quoted one, so 12 is
    // plain and "12" is not.
    doc_.nodes[n].plain = tag == "?";
    doc_.nodes[n].text = value;
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
    // add() runs before the push, so the container is listed in its parent's items and not in its
    // own.
    open_.push_back(add(YamlNode::Type::sequence, mark));
  }
  void OnSequenceEnd() override { close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
    open_.push_back(add(YamlNode::Type::map, mark));
  }
  void OnMapEnd() override { close(); }

 private:
  // Some events (an empty value) carry no mark; they take the last known position, the key's.
  void note(const YAML::Mark& mark) {
    if (mark.is_null() || mark.line < 0 || mark.column < 0) return;
    line_ = mark.line + 1;
    column_ = mark.column + 1;
  }
  // Children are linked in event order, which makes a map's items alternate key and value: {a: 1}
  // gives map 0, scalars 1 and 2, and items 1, 2 on the map. Indices are handed out because
  // push_back may move the nodes.
  std::uint32_t add(YamlNode::Type type, const YAML::Mark& mark) {
    note(mark);
    auto index = static_cast<std::uint32_t>(doc_.nodes.size());
    YamlNode node;
    node.type = type;
    node.line = line_;
    node.column = column_;
    doc_.nodes.push_back(std::move(node));
    if (!open_.empty()) doc_.nodes[open_.back()].items.push_back(index);
    else doc_.root = index;
    return index;
  }
  void close() {
    if (!open_.empty()) open_.pop_back();
  }

  std::string_view text_;
  YamlDoc& doc_;
  std::vector<YamlError>& errors_;
  std::vector<std::uint32_t> open_;
  int line_ = 1, column_ = 1;
};

// Only notes where a second document starts.
class DocumentSpotter : public YAML::EventHandler {
 public:
  int line = 1, column = 1;
  void OnDocumentStart(const YAML::Mark& mark) override {
    if (!mark.is_null() && mark.line >= 0) {
      line = mark.line + 1;
      column = mark.column + 1;
    }
  }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
};

}  // namespace

bool parse_yaml(std::string_view text, YamlDoc& doc, std::vector<YamlError>& errors) {
  if (parse_yaml_fast(text, doc)) return true;
  return parse_yaml_cpp(text, doc, errors);
}

bool parse_yaml_cpp(std::string_view text, YamlDoc& doc, std::vector<YamlError>& errors) {
  doc = {};
  ViewBuffer buffer(text);
  std::istream in(&buffer);
  try {
    YAML::Parser parser(in);
    TreeBuilder builder(text, doc, errors);
    if (!parser.HandleNextDocument(builder)) return true;  // empty: the caller says what is missing
    DocumentSpotter spotter;
    // This parses the second document in full, so a syntax error in it throws and discards the
    // first document's tree too.
    if (parser.HandleNextDocument(spotter))
      errors.push_back({spotter.line, spotter.column, "a scene file holds one YAML document"});
  } catch (const YAML::Exception& e) {
    int line = e.mark.is_null() || e.mark.line < 0 ? 1 : e.mark.line + 1;
    int column = e.mark.is_null() || e.mark.column < 0 ? 1 : e.mark.column + 1;
    errors.push_back({line, column, "malformed YAML: " + e.msg});
    // A half-built tree must not reach the caller; errors already reported, such as aliases, stay
    // in the list.
    doc = {};
    return false;
  }
  return true;
}

}  // namespace engine::scenefile::detail
