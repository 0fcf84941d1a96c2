// A quick reader for the plain YAML that scene files are written in: block maps and sequences,
// one-line flow collections, plain and quoted one-line scalars, comments. yaml-cpp reads a large
// scene at a few MB/s, far too slow for a 5,000-object scene; this reads the same files at a
// hundred times that. Anything outside the plain form (anchors, tags, block or multi-line scalars,
// several documents, tabs, non-ASCII text) and anything malformed makes it give up, and yaml-cpp
// reads the file instead, so the tree and every message stay yaml-cpp's. The fuzz target checks
// that both readers build the same tree wherever this one accepts a text.
#include <cstring>

#include "engine/scenefile/yaml_tree.h"

namespace engine::scenefile::detail {

bool null_literal_at(std::string_view text, std::size_t pos) {
  // Written out, a null is alone in its place: only spaces, then the line's end, a comment or the
  // end of a flow entry follow it.
  auto ends_at = [&](std::size_t end) {
    while (end < text.size() && text[end] == ' ') ++end;
    return end == text.size() || std::string_view("\n\r#,]}").find(text[end]) != std::string_view::npos;
  };
  if (pos >= text.size()) return false;
  if (text[pos] == '~') return ends_at(pos + 1);
  std::string_view rest = text.substr(pos, 4);
  return (rest == "null" || rest == "Null" || rest == "NULL") && ends_at(pos + 4);
}

namespace {

struct Line {
  const char* begin;
  const char* end;
  int indent;
  bool blank;  // only spaces or a comment
};

bool is_null_text(std::string_view t) { return t == "~" || t == "null" || t == "Null" || t == "NULL"; }
bool flow_indicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

// Character classes, looked up per byte.
enum : std::uint8_t { kPlain = 1, kBlockPlain = 2, kIndicator = 4, kRefused = 8 };
struct CharTable {
  std::uint8_t of[256] = {};
  constexpr CharTable() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] |= kPlain | kBlockPlain;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] |= kPlain | kBlockPlain;
    for (int c = '0'; c <= '9'; ++c) of[c] |= kPlain | kBlockPlain;
    // Characters a plain scalar may hold here; yaml-cpp has quirks with others (a '?' inside a
    // flow scalar starts a key for it), so those are left to it.
    for (char c : std::string_view(" _-./+~()$=^;<>:\\")) of[static_cast<unsigned char>(c)] |= kPlain | kBlockPlain;
    for (char c : std::string_view(",[]{}")) of[static_cast<unsigned char>(c)] |= kBlockPlain;
    for (char c : std::string_view("-?:,[]{}#&*!|>'\"%@`")) of[static_cast<unsigned char>(c)] |= kIndicator;
    for (int c = 0; c < 0x20; ++c)
      if (c != '\n') of[c] |= kRefused;
    for (int c = 0x80; c < 0x100; ++c) of[c] |= kRefused;
  }
};
constexpr CharTable kChars;
std::uint8_t char_class(char c) { return kChars.of[static_cast<unsigned char>(c)]; }
bool plain_char(char c, bool flow) { return char_class(c) & (flow ? kPlain : kBlockPlain); }
bool indicator(char c) { return char_class(c) & kIndicator; }

class FastReader {
 public:
  FastReader(std::string_view text, YamlDoc& doc) : text_(text), doc_(doc) {}

  bool run() {
    std::uint8_t refused = 0;
    for (char c : text_) refused |= char_class(c);
    if (refused & kRefused) return false;
    const char* base = text_.data();
    std::size_t at = 0;
    while (at < text_.size()) {
      std::size_t eol = text_.find('\n', at);
      if (eol == std::string_view::npos) eol = text_.size();
      Line line{base + at, base + eol, 0, false};
      while (line.begin + line.indent < line.end && line.begin[line.indent] == ' ') ++line.indent;
      line.blank = line.begin + line.indent == line.end || line.begin[line.indent] == '#';
      if (!line.blank && line.indent == 0) {
        std::string_view start(line.begin, eol - at);
        if (start.starts_with("---") || start.starts_with("...") || start[0] == '%') return false;
      }
      lines_.push_back(line);
      at = eol + 1;
    }
    // About one node for every eight bytes of a scene file.
    doc_.nodes.reserve(text_.size() / 8);
    try {
      li_ = next_content(0);
      if (li_ == lines_.size()) return true;  // nothing but comments: no document
      const Line& first = lines_[li_];
      p_ = first.begin + first.indent;
      doc_.root = block(first.indent);
      if (next_content(li_) != lines_.size()) bail();
    } catch (const Bail&) {
      doc_ = {};
      return false;
    }
    return true;
  }

 private:
  struct Bail {};
  [[noreturn]] static void bail() { throw Bail{}; }

  // Deep nesting ("[[[[...") is left to yaml-cpp, which stops it with a message, rather than
  // risking the stack here.
  static constexpr int kMaxDepth = 256;
  struct Deeper {
    explicit Deeper(int& depth) : depth_(depth) {
      if (++depth_ > kMaxDepth) bail();
    }
    ~Deeper() { --depth_; }
    int& depth_;
  };

  std::size_t next_content(std::size_t from) const {
    while (from < lines_.size() && lines_[from].blank) ++from;
    return from;
  }
  const char* end() const { return lines_[li_].end; }
  int column(const char* p) const { return static_cast<int>(p - lines_[li_].begin) + 1; }
  void skip_spaces() {
    while (p_ < end() && *p_ == ' ') ++p_;
  }

  std::uint32_t add(YamlNode::Type type, const char* at) {
    auto index = static_cast<std::uint32_t>(doc_.nodes.size());
    YamlNode node;
    node.type = type;
    node.line = static_cast<int>(li_) + 1;
    node.column = column(at);
    doc_.nodes.push_back(std::move(node));
    return index;
  }
  // Children gather on one stack and each container takes its own in one allocation at its end.
  void attach(std::uint32_t, std::uint32_t child) { scratch_.push_back(child); }
  std::uint32_t close(std::uint32_t container, std::size_t first_child) {
    doc_.nodes[container].items.assign(scratch_.begin() + static_cast<std::ptrdiff_t>(first_child), scratch_.end());
    scratch_.resize(first_child);
    return container;
  }

  // A null nobody wrote takes the position of the node before it, as yaml-cpp's reader is made to.
  std::uint32_t add_missing_null() {
    auto index = static_cast<std::uint32_t>(doc_.nodes.size());
    YamlNode node;
    if (!doc_.nodes.empty()) {
      node.line = doc_.nodes.back().line;
      node.column = doc_.nodes.back().column;
    }
    doc_.nodes.push_back(std::move(node));
    return index;
  }

  std::uint32_t add_plain(const char* begin, const char* finish) {
    std::string_view t(begin, static_cast<std::size_t>(finish - begin));
    if (is_null_text(t)) {
      if (!null_literal_at(text_, static_cast<std::size_t>(begin - text_.data()))) {
        return add_missing_null();
      }
      return add(YamlNode::Type::null, begin);
    }
    std::uint32_t n = add(YamlNode::Type::scalar, begin);
    doc_.nodes[n].plain = true;
    doc_.nodes[n].text.assign(t);
    return n;
  }

  bool dash_at(const char* p) const { return *p == '-' && (p + 1 == end() || p[1] == ' '); }
  bool dash_line(std::size_t line) const {
    const Line& l = lines_[line];
    const char* p = l.begin + l.indent;
    return *p == '-' && (p + 1 == l.end || p[1] == ' ');
  }

  // Where a plain key starting at p ends (its ':'), or null when the line is no "key: ..." line.
  const char* key_colon(const char* p) const {
    if (indicator(*p)) return nullptr;
    for (const char* q = p; q < end(); ++q) {
      if (*q == '#' && q[-1] == ' ') return nullptr;
      if (*q == ':' && (q + 1 == end() || q[1] == ' ')) return q;
    }
    return nullptr;
  }

  // The rest of the line after a value: spaces and perhaps a comment. Moves to the next line.
  void finish_line() {
    skip_spaces();
    if (p_ < end() && !(*p_ == '#' && p_[-1] == ' ')) bail();
    ++li_;
  }

  // A block node whose first character is at p_, at `indent`.
  std::uint32_t block(int indent) {
    Deeper guard(depth_);
    if (dash_at(p_)) return block_sequence(indent);
    if (key_colon(p_)) return block_mapping(indent);
    std::uint32_t n = inline_value(false);
    finish_line();
    // A scalar may not go on over the next lines here (yaml-cpp would join them).
    std::size_t next = next_content(li_);
    if (next < lines_.size() && lines_[next].indent >= indent) bail();
    return n;
  }

  // The node after "key:" or "-" with nothing more on its line: the next lines, if indented deeper
  // (or a sequence at the key's own indent), else an unwritten null.
  std::uint32_t value_below(int indent, bool sequence_may_share_indent) {
    std::size_t next = next_content(li_ + 1);
    if (next < lines_.size()) {
      const Line& l = lines_[next];
      if (l.indent > indent || (sequence_may_share_indent && l.indent == indent && dash_line(next))) {
        li_ = next;
        p_ = l.begin + l.indent;
        return block(l.indent);
      }
    }
    ++li_;
    return add_missing_null();
  }

  // After an inline value the next content line may not be deeper than `indent`.
  void no_continuation(int indent) {
    std::size_t next = next_content(li_);
    if (next < lines_.size() && lines_[next].indent > indent) bail();
  }

  std::uint32_t block_mapping(int indent) {
    std::uint32_t map = add(YamlNode::Type::map, p_);
    const std::size_t first_child = scratch_.size();
    while (true) {
      const char* colon = key_colon(p_);
      if (!colon) bail();
      const char* key_end = colon;
      while (key_end > p_ && key_end[-1] == ' ') --key_end;
      if (key_end == p_) bail();
      for (const char* k = p_; k < key_end; ++k)
        if (!plain_char(*k, true)) bail();
      attach(map, add_plain(p_, key_end));
      p_ = colon + 1;
      skip_spaces();
      if (p_ == end() || *p_ == '#') {
        attach(map, value_below(indent, true));
      } else {
        attach(map, inline_value(false));
        finish_line();
        no_continuation(indent);
      }
      std::size_t next = next_content(li_);
      if (next == lines_.size() || lines_[next].indent < indent) {
        li_ = next;
        return close(map, first_child);
      }
      if (lines_[next].indent > indent || dash_line(next)) bail();
      li_ = next;
      p_ = lines_[li_].begin + indent;
    }
  }

  std::uint32_t block_sequence(int indent) {
    std::uint32_t seq = add(YamlNode::Type::sequence, p_);
    const std::size_t first_child = scratch_.size();
    while (true) {
      ++p_;
      skip_spaces();
      if (p_ == end() || *p_ == '#') {
        attach(seq, value_below(indent, false));
      } else if (dash_at(p_)) {
        bail();  // "- - x": rare, left to yaml-cpp
      } else if (key_colon(p_)) {
        attach(seq, block_mapping(column(p_) - 1));
      } else {
        attach(seq, inline_value(false));
        finish_line();
        no_continuation(indent);
      }
      std::size_t next = next_content(li_);
      if (next == lines_.size() || lines_[next].indent < indent || !dash_line(next)) {
        if (next < lines_.size() && lines_[next].indent > indent) bail();
        li_ = next;
        return close(seq, first_child);
      }
      li_ = next;
      p_ = lines_[li_].begin + indent;
    }
  }

  // A scalar or flow collection within the current line, starting at p_.
  std::uint32_t inline_value(bool flow) {
    Deeper guard(depth_);
    const char c = *p_;
    switch (c) {
      case '[': return flow_sequence();
      case '{': return flow_map();
      case '"': return double_quoted();
      case '\'': return single_quoted();
      case '&': case '*': case '!': case '|': case '>': case '%': case '@': case '`': case '#':
      case ',': case ']': case '}':
        bail();
      case '?': case ':': case '-':
        if (p_ + 1 == end() || p_[1] == ' ' || (flow && flow_indicator(p_[1]))) bail();
        break;
      default: break;
    }
    return plain(flow);
  }

  std::uint32_t plain(bool flow) {
    const char* s = p_;
    const char* q = p_;
    while (q < end()) {
      if (*q == ':' && (q + 1 == end() || q[1] == ' ' || (flow && flow_indicator(q[1])))) break;
      if (*q == '#' && q > s && q[-1] == ' ') break;
      if (flow && flow_indicator(*q)) break;
      if (!plain_char(*q, flow)) bail();
      ++q;
    }
    if (!flow && q < end() && *q == ':') bail();  // "a: b: c"
    const char* t = q;
    while (t > s && t[-1] == ' ') --t;
    if (t == s) bail();
    p_ = t;
    return add_plain(s, t);
  }

  std::uint32_t double_quoted() {
    const char* s = p_;
    std::string out;
    const char* q = s + 1;
    for (; q < end() && *q != '"'; ++q) {
      if (*q != '\\') {
        out += *q;
        continue;
      }
      if (++q == end()) bail();
      switch (*q) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        default: bail();
      }
    }
    if (q == end()) bail();  // goes on over the next line
    p_ = q + 1;
    std::uint32_t n = add(YamlNode::Type::scalar, s);
    doc_.nodes[n].text = std::move(out);
    return n;
  }

  std::uint32_t single_quoted() {
    const char* s = p_;
    std::string out;
    const char* q = s + 1;
    while (true) {
      if (q == end()) bail();
      if (*q == '\'') {
        if (q + 1 < end() && q[1] == '\'') {
          out += '\'';
          q += 2;
          continue;
        }
        break;
      }
      out += *q++;
    }
    p_ = q + 1;
    std::uint32_t n = add(YamlNode::Type::scalar, s);
    doc_.nodes[n].text = std::move(out);
    return n;
  }

  std::uint32_t flow_sequence() {
    std::uint32_t seq = add(YamlNode::Type::sequence, p_);
    const std::size_t first_child = scratch_.size();
    ++p_;
    skip_spaces();
    if (p_ < end() && *p_ == ']') {
      ++p_;
      return seq;
    }
    while (true) {
      if (p_ == end()) bail();
      attach(seq, inline_value(true));
      skip_spaces();
      if (p_ == end()) bail();
      if (*p_ == ',') {
        ++p_;
        skip_spaces();
        if (p_ == end() || *p_ == ']') bail();
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return close(seq, first_child);
      }
      bail();
    }
  }

  std::uint32_t flow_map() {
    std::uint32_t map = add(YamlNode::Type::map, p_);
    const std::size_t first_child = scratch_.size();
    ++p_;
    skip_spaces();
    if (p_ < end() && *p_ == '}') {
      ++p_;
      return map;
    }
    while (true) {
      if (p_ == end() || indicator(*p_)) bail();
      attach(map, plain(true));
      skip_spaces();
      if (p_ == end() || *p_ != ':') bail();
      ++p_;
      if (p_ == end() || *p_ != ' ') bail();
      skip_spaces();
      if (p_ == end() || *p_ == ',' || *p_ == '}') bail();
      attach(map, inline_value(true));
      skip_spaces();
      if (p_ == end()) bail();
      if (*p_ == ',') {
        ++p_;
        skip_spaces();
        if (p_ == end() || *p_ == '}') bail();
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        return close(map, first_child);
      }
      bail();
    }
  }

  std::string_view text_;
  YamlDoc& doc_;
  std::vector<Line> lines_;
  std::size_t li_ = 0;
  const char* p_ = nullptr;
  int depth_ = 0;
  std::vector<std::uint32_t> scratch_;
};

}  // namespace

bool parse_yaml_fast(std::string_view text, YamlDoc& doc) {
  doc = {};
  return FastReader(text, doc).run();
}

}  // namespace engine::scenefile::detail
