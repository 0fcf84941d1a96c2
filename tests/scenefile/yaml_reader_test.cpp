/*
 * Compares two YAML readers that produce the same node tree: a quick one that may decline a text,
 * and one built on yaml-cpp that serves as the reference. A text goes through both, and the trees
 * are compared node by node, including positions, since error messages depend on them. The quick
 * reader may refuse what it does not handle, because parse_yaml then falls back to yaml-cpp, but
 * what it accepts must match exactly. Further tests cover very deep nesting and the position given
 * to a value that was left out.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scenefile/yaml_tree.h"

using engine::scenefile::detail::YamlDoc;
using engine::scenefile::detail::YamlError;
using engine::scenefile::detail::YamlNode;
namespace yt = engine::scenefile::detail;

namespace {

// The first difference between two trees, or "" when they are the same.
std::string difference(const YamlDoc& a, const YamlDoc& b) {
  // The sizes are compared first because the loop below indexes both lists with the same i. The
  // root is compared for trees that have nodes.
  if (a.nodes.size() != b.nodes.size()) return fmt::format("{} nodes against {}", a.nodes.size(), b.nodes.size());
  if (!a.empty() && a.root != b.root) return "roots differ";
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    const YamlNode& x = a.nodes[i];
    const YamlNode& y = b.nodes[i];
    // Nodes are matched by index, so both readers must also store them in the same order. Two
    // trees of equal meaning but different layout count as different.
    if (x.type != y.type || x.plain != y.plain || x.text != y.text || x.line != y.line || x.column != y.column ||
        x.items != y.items)
      return fmt::format("node {}: type {}/{} plain {}/{} text '{}'/'{}' at {}:{}/{}:{} items {}/{}", i,
                         static_cast<int>(x.type), static_cast<int>(y.type), x.plain, y.plain, x.text, y.text, x.line,
                         x.column, y.line, y.column, x.items.size(), y.items.size());
  }
  return "";
}

// Texts the quick reader must read exactly as yaml-cpp does.
const char* const kPlain[] = {
    "",
    "# only a comment\n\n",
    "objects: []\n",
    "objects:\n  - name: A\n",
    "objects:\n- name: A\n  tag: B\n- name: C\n",
    "a: 1\nb:\nc: ~\nd: null\ne: Null\n",
    "a:\n  - 1\n  -\n  - x\n",
    "a:\n- 1\n- 2\nb: 3\n",
    "list:\n  - name: A\n    components:\n      - type: T\n        v: [1, 2.5, -3]\n    children:\n",
    "flow: {a: 1, b: [x, y], c: {d: e}}\n",
    "quoted: [\"a b\", 'it''s', \"tab\\there\", \"q\\\"\\\\/\"]\n",
    "words: Hello world  # trailing comment\n",
    "path: /Canvas/Menu:MainMenu\n",
    "colour: \"#ff8000\"\n",
    "  indented: 1\n  again: 2\n",
    "- a\n- b # c\n-   c\n",
    "events:\n  - {target: /A, component: B, handler: c, arg: 3}\n  - {target: /A, handler: SetActive, arg: false}\n",
    "a:    spaced   \n",
    "null: 1\n~: 2\n",
    "a: b:c\nurl: http://x.y/z\n",
    "key with spaces: value with spaces\n",
    "a:\n\n\n  b: 1\n\n",
    "a: [  1 ,2  ]\n",
    "a: {}\nb: []\n",
    "scalar at the root\n",
    "[1, 2]\n",
    "a: -1\nb: -x\nc: 'x'   \n",
    "a: 1\n# comment\n  # indented comment\nb: 2\n",
    "- - x\n",
    "a: x\n  b: y\n",
    "a: |\n  text\n",
    "a: &x 1\nb: *x\n",
    "a: !tag 1\n",
    "---\na: 1\n",
    "a: 1\n---\nb: 2\n",
    "a: [1,\n  2]\n",
    "a: \"unterminated\n",
    "a:\tb\n",
    "a: b\r\n",
    "a: caf\xc3\xa9\n",
    "{a}\n",
    "a: [1, ]\n",
    "a: b: c\n",
    "a: multi\n  line\n",
    "- a\n  b\n",
    "? complex\n: key\n",
    "a: \"\\u00e9\"\n",
    "a: 'x'y\n",
    "a: \"x\"#c\n",
    "a:\n  - x\n  y: 1\n",
    "a: 1\n - b\n",
    "a: [x: 1]\n",
    "a: {b: }\n",
    "a: {b}\n",
    "- name: A\n  - x\n",
    "a: [2? 2, 2]\n",
    "a: [a?b]\n",
    "a:\nNULL        target: /x\n",
    "a:\nnull: 1\n",
};

TEST(YamlReaders, TheQuickReaderReadsPlainFilesExactlyAsYamlCppDoes) {
  for (const char* text : kPlain) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    YamlDoc quick, reference;
    std::vector<YamlError> errors;
    // Both conditions matter: the reference has to succeed and leave no error behind before its
    // tree can serve as a model.
    const bool reference_ok = yt::parse_yaml_cpp(text, reference, errors) && errors.empty();
    // A refusal by the quick reader passes without a check, as it costs speed and not correctness.
    // Which texts it must accept is settled in the next test.
    if (yt::parse_yaml_fast(text, quick)) {
      EXPECT_TRUE(reference_ok) << "the quick reader accepted what yaml-cpp rejects";
      EXPECT_EQ(difference(quick, reference), "");
    }
  }
}

TEST(YamlReaders, SceneShapedFilesTakeTheQuickReaderAndTheRestFallBack) {
  const char* scene =
      "objects:\n  - name: Canvas\n    position: [0, 1, 2]\n    components:\n      - type: splash\n"
      "        sound: /Canvas/Sound\n        label: \"Press to start\"\n        onClick:\n"
      "          - {target: /Canvas/Menu, component: MainMenu, handler: go, arg: 3}\n"
      "    children:\n      - name: Sound\n        active: false\n";
  YamlDoc doc;
  EXPECT_TRUE(yt::parse_yaml_fast(scene, doc));

  // These hold an anchor, a block scalar, a second document, a flow list over two lines, a byte
  // outside ASCII and a nested "b: c" on one line. The quick reader has to decline them, even
  // those that yaml-cpp reads well.
  const char* const others[] = {"a: &x 1\n", "a: |\n  text\n", "a: 1\n---\nb: 2\n", "a: [1,\n  2]\n",
                                "a: caf\xc3\xa9\n", "a: b: c\n"};
  for (const char* text : others) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(yt::parse_yaml_fast(text, doc));
    YamlDoc both, reference;
    std::vector<YamlError> errors_both, errors_reference;
    const bool ok_both = yt::parse_yaml(text, both, errors_both);
    const bool ok_reference = yt::parse_yaml_cpp(text, reference, errors_reference);
    // The last text is malformed, so success is not demanded here; the two calls just have to
    // agree on result, number of errors and tree.
    EXPECT_EQ(ok_both, ok_reference);
    EXPECT_EQ(errors_both.size(), errors_reference.size());
    EXPECT_EQ(difference(both, reference), "") << "the fall back is yaml-cpp's reading";
  }
}

TEST(YamlReaders, EveryShippedSceneFileReadsTheSameWithBothReaders) {
  const std::filesystem::path scenes = std::filesystem::path(CITYDRIVE_SOURCE_DIR) / "content" / "scenes";
  // Skips rather than fails when the content folder is absent from the source tree.
  if (!std::filesystem::exists(scenes)) GTEST_SKIP() << "no content/scenes";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scenes)) {
    if (entry.path().extension() != ".yaml") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    YamlDoc quick, reference;
    std::vector<YamlError> errors;
    // A shipped file must be readable by yaml-cpp in any case, while the quick reader may still
    // pass on it.
    ASSERT_TRUE(yt::parse_yaml_cpp(text.str(), reference, errors));
    if (yt::parse_yaml_fast(text.str(), quick)) {
      EXPECT_EQ(difference(quick, reference), "");
    }
  }
}

TEST(YamlReaders, DeepNestingFailsWithAMessageInsteadOfExhaustingTheStack) {
  // Two ways to nest: 100000 open brackets on one line, and 3000 keys where line i is indented by
  // i spaces and so lies inside the one before. A reader that recursed without a limit could use
  // up the stack on either.
  std::string flow = "a: " + std::string(100000, '[');
  std::string block;
  for (int i = 0; i < 3000; ++i) block += std::string(static_cast<std::size_t>(i), ' ') + "k:\n";
  for (const std::string& text : {flow, block}) {
    YamlDoc doc;
    std::vector<YamlError> errors;
    EXPECT_FALSE(yt::parse_yaml_fast(text, doc));
    yt::parse_yaml(text, doc, errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].message.find("malformed YAML"), std::string::npos) << errors[0].message;
  }
}

TEST(YamlReaders, AnUnwrittenNullTakesItsKeysPosition) {
  // The unary plus turns the two lambdas into plain function pointers of one type, without which
  // the braced list could not be looped over. The second drops the error list so that both take
  // the same arguments.
  for (auto* read : {+[](std::string_view t, YamlDoc& d) { return yt::parse_yaml_fast(t, d); },
                     +[](std::string_view t, YamlDoc& d) {
                       std::vector<YamlError> e;
                       return yt::parse_yaml_cpp(t, d, e);
                     }}) {
    YamlDoc doc;
    ASSERT_TRUE(read("a:\n  b:\nc: ~\n", doc));
    // nodes: map, a, map, b, null, c, null
    ASSERT_EQ(doc.nodes.size(), 7u);
    // Node 4 is the value of "b", which is not written, so it is placed at its key, 2:3. Node 6 is
    // the written "~" and has a position of its own, 3:4.
    EXPECT_EQ(doc.nodes[4].type, YamlNode::Type::null);
    EXPECT_EQ(std::pair(doc.nodes[4].line, doc.nodes[4].column), std::pair(2, 3)) << "at 'b'";
    EXPECT_EQ(std::pair(doc.nodes[6].line, doc.nodes[6].column), std::pair(3, 4)) << "at '~'";
  }
}

}  // namespace
