/*
 * Exercises scene loading with real files: a test writes YAML scenes and prefabs into a temporary
 * folder, has them read through a loader, a SceneCache or a check, and then inspects the built
 * World or the reported errors. Loads through a World go from the build order to the file loader,
 * which builds the objects and wires their references; those are then compared with objects found
 * by path. The log capture outlives a single test, so the fixture clears it first. Many expected
 * errors are exact strings with line and column, so rewording a message or moving text in a YAML
 * sample breaks them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/scenefile/scene_file.h"
#include "test_types.h"

using engine::GameObject;
using engine::World;
using sftest::Target;
using sftest::Widget;
namespace sf = engine::scenefile;
namespace fs = std::filesystem;

namespace {

// A content folder of its own per test: content/scenes with build.yaml and scene files.
class Content : public ::testing::Test {
 protected:
  // The process id and the test name together keep parallel runs and neighbouring tests out of
  // each other's folder, and leftovers of a crashed run with the same id are removed first. The
  // prefabs folder must exist before write() is used, because an ofstream creates files but not
  // folders. Clearing the capture keeps logged() from finding lines of an earlier test.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / fmt::format("cd_scenefile_{}_{}", getpid(), info->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes" / "prefabs");
    engine::log::set_echo(false);
    engine::log::clear_capture();
  }
  void TearDown() override {
    fs::remove_all(dir);
    engine::log::set_echo(true);
  }
  // The stream is a temporary, so it is flushed and closed when the statement ends and the engine
  // can read the text at once. Writing an existing name replaces its whole content, which the
  // reread tests rely on.
  void write(const std::string& file, const std::string& text) { std::ofstream(scenes() / file) << text; }
  fs::path scenes() const { return dir / "scenes"; }
  // Matches a whole line, so the expected text must carry the full path, the position and the
  // message.
  bool logged(const std::string& line) const {
    const auto& log = engine::log::captured();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  fs::path dir;
};

// Everything a scene consists of, as text, so two builds can be compared.
std::string snapshot(const World& world) {
  std::ostringstream out;
  // A lambda cannot name itself, so it is handed to itself as the first argument. The written
  // return type is needed because the recursive call comes before a return type could be deduced.
  // A parent is printed before its children, in child order, so a changed order shows up as a
  // difference too.
  auto visit = [&](auto& self, const GameObject& o) -> void {
    const auto& t = o.local();
    out << o.path() << " tag=" << o.tag() << " active=" << o.active_self() << " at=" << engine::Value(t.position).to_string()
        << engine::Value(t.rotation).to_string() << engine::Value(t.scale).to_string() << "\n";
    for (const auto& c : o.components()) {
      out << "  " << c->type_name() << " enabled=" << c->enabled() << "\n";
      // Climbs from the component's own type through its bases, so inherited fields are part of
      // the text as well.
      for (const engine::TypeInfo* type = &c->type(); type; type = type->base)
        for (const engine::FieldInfo& f : type->fields) {
          // An event field is printed binding by binding, with target, component, handler and
          // argument. One with no bindings adds no line, whereas a plain field prints its value
          // even when that is the default.
          if (f.events) {
            for (const auto& b : f.events(*c)->bindings)
              out << "    " << f.name << " -> " << engine::Value(b.object).to_string() << " "
                  << engine::Value(b.component).to_string() << " " << b.handler << " " << b.argument.to_string() << "\n";
          } else {
            out << "    " << f.name << " = " << f.get(*c).to_string() << "\n";
          }
        }
    }
    for (const GameObject* k : o.children()) self(self, *k);
  };
  for (const GameObject* r : world.roots()) visit(visit, *r);
  return out.str();
}

// The widget on Menu refers to Button, which stands further down in the text, so loading it
// requires references to be resolved after the objects they name are known.
constexpr const char* kMenu = R"(objects:
  - name: Menu
    components:
      - type: TestWidget
        count: 2
        target: /Menu/Button
        onClick: [{target: /Menu/Button, component: TestTarget, handler: say, arg: play}]
    children:
      - name: Button
        position: [0, 1, 0]
        components: [{type: TestTarget, name: button}]
)";

constexpr const char* kBroken = R"(objects:
  - name: Level
    components:
      - type: TestWidget
        count: lots
        object: /Nowhere
)";

// Loads a good scene, then asks for a broken one, and checks that the failure leaves the running
// world untouched. The pointer to Menu and the text snapshot are taken beforehand because they
// prove different things: the pointer that the object was not replaced, the snapshot that no
// value, component or child changed.
TEST_F(Content, AFailedLoadLogsEveryErrorAndKeepsTheCurrentScene) {
  write("build.yaml", "scenes:\n  - {name: Menu, file: menu.yaml}\n  - {name: Level, file: level.yaml}\n");
  write("menu.yaml", kMenu);
  write("level.yaml", kBroken);
  std::vector<std::string> errors;
  auto order = sf::read_build_order(dir, errors);
  ASSERT_TRUE(order) << testing::PrintToString(errors);

  World world;
  world.set_build_order(*order);
  world.set_scene_file_loader(sf::make_loader(scenes()));
  world.load_now(0);
  ASSERT_EQ(world.scene_name(), "Menu");
  GameObject* menu = world.find_path("/Menu");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->active_in_hierarchy());
  const std::string before = snapshot(world);

  // The request is accepted although level.yaml is bad. The outcome is looked at after one frame
  // has run, so a caller cannot take the true returned here as a sign that the scene loaded.
  EXPECT_TRUE(world.request_load("Level"));
  world.frame(1.0 / 60);
  EXPECT_EQ(world.scene_name(), "Menu");
  EXPECT_EQ(world.find_path("/Menu"), menu) << "the same objects, not a rebuilt copy";
  EXPECT_EQ(world.find_path("/Level"), nullptr);
  EXPECT_EQ(snapshot(world), before);
  const std::string level = (scenes() / "level.yaml").string();
  EXPECT_TRUE(logged(level + ":5:16: field 'count' of 'TestWidget' needs an int, got 'lots'"));
  EXPECT_TRUE(logged(level + ":6:17: no object at '/Nowhere' in this file"));
}

// Loads Menu, Other, Menu again and finally a rewritten Menu through one cache. The test keeps its
// own shared_ptr to the cache, so it can read parse_count() while the loader uses the same object.
TEST_F(Content, ACachedSceneBuildsTheSameEveryTimeAndRereadsAChangedFile) {
  write("menu.yaml", kMenu);
  write("other.yaml", "objects:\n  - name: Other\n");
  auto cache = std::make_shared<sf::SceneCache>(scenes());
  World world;
  // The order is given directly, so no build.yaml is needed. The positions in this list are the
  // indices passed to load_now: 0 is Menu and 1 is Other.
  world.set_build_order({{"Menu", "menu.yaml", {}}, {"Other", "other.yaml", {}}});
  world.set_scene_file_loader(sf::make_loader(cache));

  world.load_now(0);
  const std::string first = snapshot(world);
  EXPECT_NE(first.find("/Menu/Button"), std::string::npos);
  // Another scene in between makes sure that the old Menu objects are gone, so the next load has
  // to build them anew from the cached reading.
  world.load_now(1);
  EXPECT_EQ(world.find_path("/Menu"), nullptr);
  world.load_now(0);
  EXPECT_EQ(snapshot(world), first);
  // Three loads have happened but two files were read: menu.yaml and other.yaml once each, with
  // the second Menu load adding nothing.
  EXPECT_EQ(cache->parse_count(), 2u) << "menu.yaml was read once";

  // The rebuilt scene is wired to its own new objects.
  auto* w = world.find_path("/Menu")->get<Widget>();
  EXPECT_EQ(w->target.get(), world.find_path("/Menu/Button")->get<Target>());
  w->onClick.fire();
  EXPECT_EQ(w->target->calls, std::vector<std::string>{"say play"});

  // The replacement has no Menu at all, so a stale reading could not produce /Changed. One further
  // parse, from 2 to 3, shows that the file was read again and other.yaml was not.
  write("menu.yaml", "objects:\n  - name: Changed\n");
  world.load_now(0);
  EXPECT_EQ(cache->parse_count(), 3u);
  EXPECT_NE(world.find_path("/Changed"), nullptr);
}

// The cache is fetched by folder here rather than passed in, and the loaders below are also made
// from the folder. Its parse count therefore tells whether they came to use this same cache.
TEST_F(Content, LoadersOfOneFolderShareOneReadingUntilTheFileChanges) {
  write("menu.yaml", kMenu);
  const std::shared_ptr<sf::SceneCache> cache = sf::shared_cache(scenes());
  EXPECT_EQ(sf::shared_cache(dir / "scenes" / ".." / "scenes"), cache) << "the same folder, spelled otherwise";
  // The world and its loader die at the end of a call, so what a second call can reuse is the
  // folder's shared cache. A snapshot is returned because the objects themselves no longer exist
  // by then.
  auto load_in_a_new_world = [&] {
    World world;
    world.set_build_order({{"Menu", "menu.yaml", {}}});
    world.set_scene_file_loader(sf::make_loader(scenes()));
    world.load_now(0);
    return snapshot(world);
  };
  const std::string first = load_in_a_new_world();
  EXPECT_NE(first.find("/Menu/Button"), std::string::npos);
  EXPECT_EQ(load_in_a_new_world(), first);
  EXPECT_EQ(cache->parse_count(), 1u) << "the second world found menu.yaml checked";

  write("menu.yaml", "objects:\n  - name: Changed\n");
  EXPECT_NE(load_in_a_new_world().find("/Changed"), std::string::npos);
  EXPECT_EQ(cache->parse_count(), 2u);
}

TEST_F(Content, PrefabsInsertTheirRootWithOverridesAndKeepTheirReferencesInside) {
  // The prefab names its own parts by paths from its own root, /Car, although no object of that
  // name exists once a copy is inserted as Car1 or Car2. The position 9, 9, 9 is unlike any
  // default, so an override and an inherited value can be told apart.
  write("prefabs/car.yaml", R"(objects:
  - name: Car
    tag: Vehicle
    position: [9, 9, 9]
    components:
      - type: TestWidget
        object: /Car/Wheel
        target: /Car/Wheel
        onClick: [{target: /Car/Wheel, handler: SetActive, arg: false}]
    children:
      - name: Wheel
        components: [{type: TestTarget}]
)");
  // The two entries override different things: Car1 its position, Car2 its active flag and
  // rotation. What one leaves out is then checked against the prefab's value. Driver refers to
  // objects inside the copies by the names they have in this file.
  write("street.yaml", R"(objects:
  - name: Street
    children:
      - {prefab: prefabs/car.yaml, name: Car1, position: [1, 0, 0]}
      - {prefab: prefabs/car.yaml, name: Car2, active: false, rotation: [0, 90, 0]}
  - name: Driver
    components:
      - type: TestWidget
        object: /Street/Car2
        target: /Street/Car1/Wheel
)");
  sf::SceneCache cache(scenes());
  std::vector<std::string> errors;
  auto scene = cache.get("street.yaml", errors);
  ASSERT_TRUE(scene) << testing::PrintToString(errors);
  World world;
  sf::build(world, *scene);

  GameObject* car1 = world.find_path("/Street/Car1");
  GameObject* car2 = world.find_path("/Street/Car2");
  ASSERT_TRUE(car1 && car2);
  EXPECT_EQ(car1->tag(), "Vehicle");
  EXPECT_EQ(car1->local().position, (engine::Vec3{1, 0, 0}));
  EXPECT_EQ(car2->local().position, (engine::Vec3{9, 9, 9})) << "not overridden";
  EXPECT_EQ(car2->local().rotation, engine::Quat::euler_deg({0, 90, 0}));
  EXPECT_TRUE(car1->active_self());
  EXPECT_FALSE(car2->active_self());
  // Both copies come from the same text, so /Car/Wheel has to lead to the wheel of the copy that
  // holds the reference. A mix-up between copies would fail for one of the two names.
  for (GameObject* car : {car1, car2}) {
    auto* w = car->get<Widget>();
    EXPECT_EQ(w->object.get(), car->child("Wheel")) << car->name();
    EXPECT_EQ(w->target.get(), car->child("Wheel")->get<Target>());
  }
  car1->get<Widget>()->onClick.fire();
  EXPECT_FALSE(car1->child("Wheel")->active_self());
  EXPECT_TRUE(car2->child("Wheel")->active_self()) << "the binding of the first copy reached only its own wheel";
  auto* driver = world.find_path("/Driver")->get<Widget>();
  EXPECT_EQ(driver->object.get(), car2);
  EXPECT_EQ(driver->target.get(), car1->child("Wheel")->get<Target>());

  // A changed prefab makes the scene that includes it read again.
  const std::size_t parses = cache.parse_count();
  // street.yaml itself stays as it was, so the cache has to notice the change through the prefab.
  // The new Wheel has no components, which leaves Driver's /Street/Car1/Wheel without a TestTarget
  // and makes the second get fail. A stale cached scene would have been returned as good.
  write("prefabs/car.yaml", "objects:\n  - name: Car\n    children: [{name: Wheel}, {name: Spare}]\n");
  errors.clear();
  auto again = cache.get("street.yaml", errors);
  EXPECT_FALSE(again) << "Driver's target no longer has a TestTarget";
  EXPECT_GT(cache.parse_count(), parses);
}

TEST_F(Content, APrefabsButtonReachesAScriptOfAnotherFileByItsType) {
  write("prefabs/button.yaml", R"(objects:
  - name: Button
    components:
      - type: TestWidget
        onClick: [{target: "@TestTarget", handler: say, arg: go}]
)");
  // Asleep stands before Director, so a search that took the first TestTarget regardless of its
  // active state would call the wrong one. The prefab entry gives no name and keeps the prefab's
  // own, which is why the object is found at /Button.
  write("room.yaml", R"(objects:
  - {prefab: prefabs/button.yaml}
  - {name: Asleep, active: false, components: [{type: TestTarget, name: asleep}]}
  - {name: Director, components: [{type: TestTarget, name: director}]}
)");
  sf::SceneCache cache(scenes());
  std::vector<std::string> errors;
  auto scene = cache.get("room.yaml", errors);
  ASSERT_TRUE(scene) << testing::PrintToString(errors);
  World world;
  sf::build(world, *scene);
  world.find_path("/Button")->get<Widget>()->onClick.fire();
  EXPECT_EQ(world.find_path("/Director")->get<Target>()->calls, std::vector<std::string>{"say go"});
  EXPECT_TRUE(world.find_path("/Asleep")->get<Target>()->calls.empty()) << "an inactive object's script is passed by";
  // The binding was already used once with Director as its receiver. Firing it again after the
  // switch shows that the receiver's active state counts at the time of the call, not at build
  // time.
  world.find_path("/Director")->set_active(false);
  world.find_path("/Button")->get<Widget>()->onClick.fire();  // nobody to call: skipped
  EXPECT_EQ(world.find_path("/Director")->get<Target>()->calls.size(), 1u);

  // Three bindings with one mistake apiece, reported in a single run and in file order. The
  // position is that of the offending value: '@Nope' at 6:22, 'shout' at 7:46 and the mismatching
  // 'TestWidget' at 8:48.
  write("bad.yaml", R"(objects:
  - name: Button
    components:
      - type: TestWidget
        onClick:
          - {target: "@Nope", handler: say}
          - {target: "@TestTarget", handler: shout}
          - {target: "@TestTarget", component: TestWidget, handler: say}
)");
  const std::string s = scenes().string();
  EXPECT_EQ(sf::check_file(scenes() / "bad.yaml"),
            (std::vector<std::string>{
                s + "/bad.yaml:6:22: unknown type 'Nope'",
                s + "/bad.yaml:7:46: 'TestTarget' has no handler 'shout'",
                s + "/bad.yaml:8:48: 'component' repeats the target's type; 'TestWidget' is not 'TestTarget'",
            }));
}

// Components at a prefab entry join the inserted root after its own and are wired in the
// including file: to a neighbour of the copy and into the copy, while the prefab's own references,
// a root component's reference to a component below the root included, stay inside each copy.
TEST_F(Content, ComponentsAtAPrefabEntryJoinTheRootAndReachTheIncludingFile) {
  write("prefabs/car.yaml", R"(objects:
  - name: Car
    components:
      - {type: TestWidget, object: /Car/Wheel, target: /Car/Wheel}
    children:
      - name: Wheel
        components: [{type: TestTarget, name: wheel}]
)");
  // The added widget refers to a neighbour, to its own copy's wheel, to the component added just
  // before it and to the wheel of Car2, whose entry comes later in the file. So names of this file
  // must be known as a whole before its references are resolved.
  write("street.yaml", R"(objects:
  - name: Garage
    components: [{type: TestTarget, name: garage}]
  - prefab: prefabs/car.yaml
    name: Car1
    components:
      - {type: TestTarget, name: added}
      - type: TestWidget
        object: /Garage
        target: /Car1/Wheel
        targets: [/Garage, /Car1:TestTarget, /Car2/Wheel]
        onClick: [{target: /Garage, component: TestTarget, handler: say, arg: "car1"}]
  - {prefab: prefabs/car.yaml, name: Car2}
)");
  sf::SceneCache cache(scenes());
  std::vector<std::string> errors;
  auto scene = cache.get("street.yaml", errors);
  ASSERT_TRUE(scene) << testing::PrintToString(errors);
  World world;
  sf::build(world, *scene);
  GameObject* garage = world.find_path("/Garage");
  GameObject* car1 = world.find_path("/Car1");
  GameObject* car2 = world.find_path("/Car2");
  ASSERT_TRUE(garage && car1 && car2);
  // One component from the prefab plus the two listed at the entry. The order matters below, where
  // components are picked by index.
  ASSERT_EQ(car1->components().size(), 3u);
  EXPECT_EQ(car1->components()[0]->type_name(), "TestWidget") << "the prefab's own come first";
  EXPECT_EQ(car1->components()[1]->type_name(), "TestTarget");
  EXPECT_EQ(car2->components().size(), 1u) << "the other copy is as the prefab has it";
  for (GameObject* car : {car1, car2}) {
    // Taken by index because Car1 has two widgets and a lookup by type could not say which one is
    // meant. Index 0 is the prefab's own, in both cars.
    auto* own = static_cast<Widget*>(car->components()[0].get());
    EXPECT_EQ(own->object.get(), car->child("Wheel")) << car->name();
    EXPECT_EQ(own->target.get(), car->child("Wheel")->get<Target>()) << car->name();
    EXPECT_EQ(car->child("Wheel")->get<Target>()->name, "wheel");
  }
  auto* added = static_cast<Widget*>(car1->components()[2].get());
  EXPECT_EQ(added->object.get(), garage);
  EXPECT_EQ(added->target.get(), car1->child("Wheel")->get<Target>());
  ASSERT_EQ(added->targets.size(), 3u);
  EXPECT_EQ(added->targets[0].get(), garage->get<Target>());
  // /Car1:TestTarget names a component of the copy's root. The prefab's root has none of that
  // type, so this must be the one added at the entry, as its name "added" confirms.
  EXPECT_EQ(added->targets[1].get(), car1->get<Target>());
  EXPECT_EQ(car1->get<Target>()->name, "added");
  EXPECT_EQ(added->targets[2].get(), car2->child("Wheel")->get<Target>());
  added->onClick.fire();
  EXPECT_EQ(garage->get<Target>()->calls, std::vector<std::string>{"say car1"});
}

TEST_F(Content, BadPrefabsAreReportedAtTheEntry) {
  // loop.yaml inserts itself, two.yaml is a good scene but has two roots, and broken.yaml has a
  // value of the wrong kind. The fourth entry below names a file that is not written at all.
  write("prefabs/loop.yaml", "objects:\n  - {prefab: prefabs/loop.yaml}\n");
  write("prefabs/two.yaml", "objects:\n  - name: A\n  - name: B\n");
  write("prefabs/broken.yaml", "objects:\n  - name: A\n    tag: [x]\n");
  write("uses.yaml", R"(objects:
  - {prefab: prefabs/loop.yaml}
  - {prefab: prefabs/two.yaml}
  - {prefab: prefabs/broken.yaml}
  - {prefab: prefabs/missing.yaml}
  - {prefab: prefabs/two.yaml, children: []}
)");
  const std::string s = scenes().string();
  // An error inside a prefab is listed under the entry that inserted it, two spaces deeper per
  // level: uses.yaml, then loop.yaml at its own entry, then the statement that it includes itself.
  // two.yaml has no nested lines because nothing is wrong within it. Its second use gets two
  // errors, for the roots and for the children.
  EXPECT_EQ(sf::check_file(scenes() / "uses.yaml"),
            (std::vector<std::string>{
                s + "/uses.yaml:2:14: prefab 'prefabs/loop.yaml' cannot be used:",
                "  " + s + "/prefabs/loop.yaml:2:14: prefab 'prefabs/loop.yaml' cannot be used:",
                "    " + s + "/prefabs/loop.yaml: includes itself through its prefabs",
                s + "/uses.yaml:3:14: prefab 'prefabs/two.yaml' must have exactly one root object, it has 2",
                s + "/uses.yaml:4:14: prefab 'prefabs/broken.yaml' cannot be used:",
                "  " + s + "/prefabs/broken.yaml:3:10: 'tag' needs a string, got a list",
                s + "/uses.yaml:5:14: prefab 'prefabs/missing.yaml' cannot be used:",
                "  " + s + "/prefabs/missing.yaml: cannot be read (No such file or directory)",
                s + "/uses.yaml:6:14: prefab 'prefabs/two.yaml' must have exactly one root object, it has 2",
                s + "/uses.yaml:6:32: a prefab entry takes no children; put them in the prefab",
            }));
  std::vector<std::string> errors;
  // Parsing from a text gives no folder to look prefabs up in, so the entry is refused even though
  // prefabs/two.yaml exists on disk.
  EXPECT_FALSE(sf::parse("objects:\n  - {prefab: prefabs/two.yaml}\n", "text.yaml", errors));
  EXPECT_EQ(errors, std::vector<std::string>{
                        "text.yaml:2:14: prefab 'prefabs/two.yaml' cannot be read here (no scenes folder to read it from)"});
}

// A few small files that insert each other ten times over: level N would expand to 11^N-ish
// objects. The load stops where a scene crosses its limit and says which file that is.
TEST_F(Content, PrefabsThatFanOutAreStoppedAtTheFileThatCrossesTheLimit) {
  std::string numbers;  // a leaf of few objects and many values
  // Joins 2000 zeros with commas, none before the first, to fill a YAML list.
  for (int i = 0; i < 2000; ++i) numbers += i ? ", 0" : "0";
  struct Case {
    std::string leaf;  // level 0's root object
    int crossing_level;
    std::string crossing;  // the message at the level that crosses a limit, after its position
  };
  // A level holds one object plus ten copies of the level below. Starting from 1 object, level 4
  // has 11111. In level 5 nine copies make 1 + 9 * 11111 = 100000, which is still allowed, and the
  // tenth crosses. The second leaf counts 2003 parts, so level 2 has 11 + 100 * 2003 = 200311. In
  // level 3 four copies make 801245 and the fifth passes 1000000, while the objects are still few.
  // Changing the leaf, the ten copies or a limit means working out these numbers again.
  const Case cases[] = {
      {"objects:\n  - name: Leaf\n", 5,
       "prefab 'prefabs/level4.yaml' adds 11111 objects to the 100000 before it, past the 100000 a scene may expand to"},
      {"objects:\n  - name: Leaf\n    components:\n      - type: TestWidget\n        numbers: [" + numbers + "]\n", 3,
       "prefab 'prefabs/level2.yaml' adds 200311 parts (objects, components, values) to the 801245 before it, past "
       "the 1000000 a scene may expand to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crossing);
    write("prefabs/level0.yaml", c.leaf);
    // The files go on above the crossing level, so the failure has to travel up through several
    // prefabs that would be far larger still. With level0 this makes eight files, the bound on the
    // parse count below.
    for (int level = 1; level <= 7; ++level) {
      std::string text = "objects:\n  - name: Level" + std::to_string(level) + "\n    children:\n";
      for (int i = 0; i < 10; ++i)
        text += "      - {prefab: prefabs/level" + std::to_string(level - 1) + ".yaml, name: C" + std::to_string(i) + "}\n";
      write("prefabs/level" + std::to_string(level) + ".yaml", text);
    }
    // A new cache per case, since the second case writes different content under the same file
    // names.
    sf::SceneCache cache(scenes());
    std::vector<std::string> errors;
    EXPECT_EQ(cache.get("prefabs/level7.yaml", errors), nullptr);
    EXPECT_LE(cache.parse_count(), 8u) << "each file is read once, however often it is inserted";
    EXPECT_LT(errors.size(), 100u) << "a failed prefab's errors are not repeated at each use";
    // Nested under the entries that included it, two spaces a level.
    const std::string at = std::string(2 * (7 - c.crossing_level), ' ') + scenes().string() + "/prefabs/level" +
                           std::to_string(c.crossing_level) + ".yaml:";
    // rfind with position 0 tests for a prefix, so the indentation in front of the path has to
    // match exactly. For crossing level 5 that is 4 spaces, for level 3 it is 8.
    const auto found = std::find_if(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.rfind(at, 0) == 0 && e.find(c.crossing) != std::string::npos;
    });
    EXPECT_NE(found, errors.end()) << testing::PrintToString(errors);
    errors.clear();
    // A fresh cache reads the files without the results of the failed load. Together with the
    // failure above, this pins the limit to one level: 4 loads and 5 does not, or 2 and 3 for the
    // large leaf.
    EXPECT_NE(sf::SceneCache(scenes()).get("prefabs/level" + std::to_string(c.crossing_level - 1) + ".yaml", errors),
              nullptr)
        << "the level below is within the limits: " << testing::PrintToString(errors);
  }
}

// ---------------------------------------------------------------- build order and checks

TEST_F(Content, TheBuildOrderListsScenesInOrder) {
  // Mixes an entry in braces with one in block form, and puts a comment ahead, to show that the
  // spelling does not affect the result.
  write("build.yaml", "# boot first\nscenes:\n  - {name: Boot, file: boot.yaml}\n  - name: Menu\n    file: menu.yaml\n");
  write("boot.yaml", "objects: []\n");
  write("menu.yaml", kMenu);
  std::vector<std::string> errors;
  auto order = sf::read_build_order(dir, errors);
  ASSERT_TRUE(order) << testing::PrintToString(errors);
  ASSERT_EQ(order->size(), 2u);
  EXPECT_EQ((*order)[0].name, "Boot");
  EXPECT_EQ((*order)[0].file, "boot.yaml");
  EXPECT_EQ((*order)[1].name, "Menu");
  EXPECT_EQ((*order)[1].file, "menu.yaml");
  // An entry read from a file names that file and leaves its build member empty.
  EXPECT_FALSE((*order)[1].build);

  std::ostringstream out;
  // A scene with an empty object list counts as good, so both entries pass and the result is 0.
  EXPECT_EQ(sf::check_build(dir, out), 0);
  EXPECT_EQ(out.str(), "all 2 scenes are good\n");
}

TEST_F(Content, BadBuildOrdersAreReportedWhole) {
  write("boot.yaml", "objects: []\n");
  const std::string file = (scenes() / "build.yaml").string();
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> errors;  // after the file name
  };
  const Case cases[] = {
      {"missing file", "scenes:\n  - {name: Boot, file: boot.yaml}\n  - {name: Menu, file: menu.yaml}\n",
       {":3:24: no scene file 'menu.yaml' in " + scenes().string()}},
      {"name twice", "scenes:\n  - {name: Boot, file: boot.yaml}\n  - {name: Boot, file: boot.yaml}\n",
       {":3:12: scene 'Boot' is listed twice"}},
      {"unknown and duplicate keys", "scenes:\n  - {name: Boot, file: boot.yaml, file: x, index: 0}\n",
       {":2:35: duplicate key 'file'", ":2:44: unknown key 'index'"}},
      {"missing parts", "scenes:\n  - {name: Boot}\n  - {file: boot.yaml}\n",
       {":2:5: a scene needs a file", ":3:5: a scene needs a name"}},
      {"no scenes", "scenes: []\n", {":1:9: 'scenes' is a list of {name, file}, the first one boots"}},
      {"not a map", "- boot.yaml\n", {":1:1: the build order is a map with 'scenes:'"}},
      {"malformed", "scenes: [\n", {":2:1: malformed YAML: end of sequence flow not found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("build.yaml", c.text);
    std::vector<std::string> errors;
    EXPECT_FALSE(sf::read_build_order(dir, errors));
    std::vector<std::string> expected;
    for (const std::string& e : c.errors) expected.push_back(file + e);
    EXPECT_EQ(errors, expected);
  }
  // Without a file there is no place to point to, so this message carries no line or column.
  fs::remove(scenes() / "build.yaml");
  std::vector<std::string> errors;
  EXPECT_FALSE(sf::read_build_order(dir, errors));
  EXPECT_EQ(errors, std::vector<std::string>{file + ": cannot be read"});
}

TEST_F(Content, TheSceneCheckPrintsEveryErrorOfEveryScene) {
  // The bad file is listed under two names on purpose. Its errors are printed once per scene that
  // uses it, and both scenes count, which gives "2 of 3". The result is 1 all the same, so it is a
  // verdict and not the number of bad scenes.
  write("build.yaml",
        "scenes:\n  - {name: Menu, file: menu.yaml}\n  - {name: Level, file: level.yaml}\n  - {name: Again, file: "
        "level.yaml}\n");
  write("menu.yaml", kMenu);
  write("level.yaml", kBroken);
  std::ostringstream out;
  EXPECT_EQ(sf::check_build(dir, out), 1);
  const std::string level = (scenes() / "level.yaml").string();
  const std::string errors = level + ":5:16: field 'count' of 'TestWidget' needs an int, got 'lots'\n" + level +
                             ":6:17: no object at '/Nowhere' in this file\n";
  EXPECT_EQ(out.str(), errors + errors + "2 of 3 scenes have errors\n");
  EXPECT_EQ(sf::check_file(scenes() / "menu.yaml"), std::vector<std::string>{});

  // The build order itself is wrong here, a map where a list belongs. The check then has no scenes
  // to go through and must fail with a message rather than report success for none.
  write("build.yaml", "scenes: {}\n");
  std::ostringstream bad_order;
  EXPECT_EQ(sf::check_build(dir, bad_order), 1);
  EXPECT_NE(bad_order.str().find("no scene checked"), std::string::npos);
}

}  // namespace
