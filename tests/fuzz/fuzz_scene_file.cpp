// Any bytes as a scene file: checking must report errors and never crash, and whatever passes the
// check must build, fire its events and spawn copies cleanly. The quick YAML reader must agree
// with yaml-cpp on every text it accepts. The game's and the vehicle's component types are all
// known, as in the shipped scenes; process-wide statics are put back before every input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/yaml_tree.h"
#include "fresh_statics.h"

namespace {

namespace yt = engine::scenefile::detail;

// Wherever the quick reader accepts a text, yaml-cpp must read the very same tree from it.
void compare_readers(std::string_view text) {
  yt::YamlDoc quick;
  if (!yt::parse_yaml_fast(text, quick)) return;
  yt::YamlDoc reference;
  std::vector<yt::YamlError> errors;
  if (!yt::parse_yaml_cpp(text, reference, errors) || !errors.empty()) __builtin_trap();
  if (quick.nodes.size() != reference.nodes.size() || (!quick.empty() && quick.root != reference.root)) __builtin_trap();
  for (std::size_t i = 0; i < quick.nodes.size(); ++i) {
    const yt::YamlNode& a = quick.nodes[i];
    const yt::YamlNode& b = reference.nodes[i];
    if (a.type != b.type || a.plain != b.plain || a.text != b.text || a.line != b.line || a.column != b.column ||
        a.items != b.items)
      __builtin_trap();
  }
}

class FuzzTarget : public engine::Component {
 public:
  int hits = 0;
  void hit() { ++hits; }
  void count(int n) { hits += n; }
  void speed(float) { ++hits; }
  void say(std::string) { ++hits; }
  void flag(bool) { ++hits; }
};

class FuzzWidget : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  engine::Color tint;
  engine::Vec3 offset;
  engine::Quat turn;
  engine::Ref<engine::GameObject> object;
  engine::Ref<FuzzTarget> target;
  engine::Ref<engine::Component> any;
  std::vector<engine::Ref<engine::GameObject>> objects;
  std::vector<engine::Ref<FuzzTarget>> targets;
  std::vector<int> numbers;
  std::vector<std::string> words;
  engine::EventList onClick;
  int computed() const { return count; }
};

const engine::Registration<FuzzTarget> target_type("Target", [](auto& t) {
  t.handler("hit", &FuzzTarget::hit);
  t.handler("count", &FuzzTarget::count);
  t.handler("speed", &FuzzTarget::speed);
  t.handler("say", &FuzzTarget::say);
  t.handler("flag", &FuzzTarget::flag);
});

const engine::Registration<FuzzWidget> widget_type("Widget", [](auto& t) {
  t.field("flag", &FuzzWidget::flag);
  t.field("count", &FuzzWidget::count);
  t.field("speed", &FuzzWidget::speed);
  t.field("label", &FuzzWidget::label);
  t.field("tint", &FuzzWidget::tint);
  t.field("offset", &FuzzWidget::offset);
  t.field("turn", &FuzzWidget::turn);
  t.field("object", &FuzzWidget::object);
  t.field("target", &FuzzWidget::target);
  t.field("any", &FuzzWidget::any);
  t.field("objects", &FuzzWidget::objects);
  t.field("targets", &FuzzWidget::targets);
  t.field("numbers", &FuzzWidget::numbers);
  t.field("words", &FuzzWidget::words);
  t.field("onClick", &FuzzWidget::onClick);
  t.property("computed", &FuzzWidget::computed);
});

fuzz::FreshStatics& statics() {
  static fuzz::FreshStatics s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::set_echo(false);
  // Linked in, not just named: a shipped scene's script and a car must be buildable.
  for (const char* type : {"MainMenu", "AdsWrapper", "RateUsHandler", "Car", "CarCamera"})
    if (!engine::TypeRegistry::get().find(type)) __builtin_trap();
  statics().capture();
  if (!statics().covers("AdsWrapper", "m_applicationIsQuitting")) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  statics().restore();
  engine::log::clear_capture();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  compare_readers(text);
  std::vector<std::string> errors;
  auto scene = engine::scenefile::parse(text, "fuzz.yaml", errors);
  if (!scene) {
    if (errors.empty()) __builtin_trap();  // a rejected file always says why
    return 0;
  }
  engine::World world;
  auto roots = engine::scenefile::build(world, *scene);
  for (engine::Component* c : world.find_all(engine::type_of<FuzzWidget>(), true))
    static_cast<FuzzWidget*>(c)->onClick.fire(engine::Value(1));
  if (!roots.empty()) world.spawn(*roots.front());
  world.frame(1.0 / 60);
  return 0;
}
