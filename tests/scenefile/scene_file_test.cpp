/*
 * Loads scene YAML held in strings and compares either the world it builds or the exact list of
 * errors with what is expected. Good scenes go through load_into, then objects are looked up by
 * path, their components read and their events fired. Bad scenes must give the expected messages,
 * with line and column, and leave the world empty. Number cases run the same scene through two
 * YAML readers, which must agree on values and on errors. The tests keep their worlds and error
 * lists to themselves, but the log's echo and capture are global, so the test that uses them
 * clears the capture first and turns echo back on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/yaml_tree.h"
#include "test_types.h"

using engine::GameObject;
using engine::World;
using sftest::Target;
using sftest::Widget;
namespace sf = engine::scenefile;

namespace {

// Canvas comes first yet points at /Other and /Canvas/Sound, which are defined further down, so a
// path can only be resolved once the whole file is known. Many values sit on an edge: an int for a
// float, the lowest radius allowed, a quoted number in a word list, a position of two numbers.
constexpr const char* kGood = R"(# every kind of field, forward references and events
objects:
  - name: Canvas
    tag: UI
    position: [1, 2, 3]
    rotation: [0, 90, 0]
    scale: [2, 2, 2]
    components:
      - type: TestWidget
        flag: true
        count: -7
        speed: 3            # an int fits a float
        precise: 0.25
        radius: 0.05        # the low end of its range
        label: Hello world
        tint: [1, 0.5, 0]
        offset: [0, 1.5, -2]
        turn: [0, 0, 90]
        object: /Canvas/Sound
        target: /Other       # the first TestTarget there
        any: /Other:TestWidget
        objects: [/Other, /Canvas]
        targets: [/Other, /Canvas/Sound:TestTarget]
        numbers: [1, 2, 0x10]
        words: [a, "3", 'true']
        onClick:
          - {target: /Other, component: TestTarget, handler: count, arg: 3}
          - {target: /Other, component: TestTarget, handler: speed, arg: 2}
          - {target: /Other, component: TestTarget, handler: say, arg: go}
          - {target: /Other, component: TestTarget, handler: hit}
          - {target: /Canvas/Panel, handler: SetActive, arg: true}
    children:
      - name: Sound
        active: false
        components:
          - type: TestTarget
            name: sound
      - name: Panel
        active: false
  - name: Other
    position: [4, 5]       # flat: z = 0
    components:
      - type: TestWidget
        enabled: false
        tint: "#ff000080"
        object: ~
      - type: TestTarget
        name: other
)";

// The checks follow the order of the text: the objects and their transforms, the fields of the
// Canvas widget, the widget on Other, and last the events. Firing comes at the end because it
// changes the panel and the target's call list.
TEST(SceneFileGood, BuildsObjectsFieldsReferencesAndEvents) {
  World world;
  std::vector<std::string> errors;
  // A failed load ends the test here and prints the errors, since the lookups below mean nothing
  // without the objects.
  ASSERT_TRUE(sf::load_into(world, kGood, "good.yaml", errors)) << testing::PrintToString(errors);
  ASSERT_EQ(world.roots().size(), 2u);

  GameObject* canvas = world.find_path("/Canvas");
  GameObject* sound = world.find_path("/Canvas/Sound");
  GameObject* panel = world.find_path("/Canvas/Panel");
  GameObject* other = world.find_path("/Other");
  ASSERT_TRUE(canvas && sound && panel && other);
  EXPECT_EQ(canvas->tag(), "UI");
  // Other gives no tag and no scale, so this and the scale check below it pin the defaults:
  // "Untagged" and [1, 1, 1].
  EXPECT_EQ(other->tag(), "Untagged");
  EXPECT_EQ(canvas->local().position, (engine::Vec3{1, 2, 3}));
  EXPECT_EQ(canvas->local().rotation, engine::Quat::euler_deg({0, 90, 0}));
  EXPECT_EQ(canvas->local().scale, (engine::Vec3{2, 2, 2}));
  EXPECT_EQ(other->local().scale, (engine::Vec3{1, 1, 1}));
  EXPECT_EQ(other->local().position, (engine::Vec3{4, 5, 0}));
  EXPECT_TRUE(canvas->active_in_hierarchy());
  EXPECT_FALSE(sound->active_self());
  // Canvas is active, so it is the panel's own flag that keeps it inactive in the hierarchy. This
  // is the starting state that the SetActive binding must change.
  EXPECT_FALSE(panel->active_in_hierarchy());

  auto* w = canvas->get<Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->flag);
  EXPECT_EQ(w->count, -7);
  EXPECT_FLOAT_EQ(w->speed, 3.0f);
  EXPECT_DOUBLE_EQ(w->precise, 0.25);
  // 0.05 is the lowest radius allowed, so the range includes its ends; the bad cases show that 0
  // is refused.
  EXPECT_FLOAT_EQ(w->radius, 0.05f);
  EXPECT_EQ(w->label, "Hello world");
  // Three numbers make an opaque colour: the missing alpha becomes 1.
  EXPECT_EQ(w->tint, (engine::Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(w->offset, (engine::Vec3{0, 1.5f, -2}));
  EXPECT_EQ(w->turn, engine::Quat::euler_deg({0, 0, 90}));
  EXPECT_EQ(w->object.get(), sound);
  auto* other_target = other->get<Target>();
  auto* sound_target = sound->get<Target>();
  // /Other holds a TestWidget before its TestTarget. A path without a type therefore picks the
  // first component that fits the field, not the first on the object.
  EXPECT_EQ(w->target.get(), other_target);
  // This field accepts more than one component type, so the text names the one it wants with
  // ':TestWidget'.
  EXPECT_EQ(w->any.get(), other->get<Widget>());
  ASSERT_EQ(w->objects.size(), 2u);
  EXPECT_EQ(w->objects[0].get(), other);
  EXPECT_EQ(w->objects[1].get(), canvas);
  ASSERT_EQ(w->targets.size(), 2u);
  EXPECT_EQ(w->targets[0].get(), other_target);
  EXPECT_EQ(w->targets[1].get(), sound_target);
  // Hexadecimal is read as a number: 0x10 gives 16.
  EXPECT_EQ(w->numbers, (std::vector<int>{1, 2, 16}));
  // Quotes keep "3" and 'true' as text, without the quotes themselves. The same quoting makes a
  // value unfit for an int field, as a bad case below shows.
  EXPECT_EQ(w->words, (std::vector<std::string>{"a", "3", "true"}));
  EXPECT_TRUE(w->had_object_at_created) << "references are wired before on_created";
  EXPECT_TRUE(w->had_target_at_created);
  EXPECT_EQ(sound_target->name, "sound");

  auto* other_widget = other->get<Widget>();
  EXPECT_FALSE(other_widget->enabled());
  // "#ff000080" carries its alpha in the last two digits: 0x80 is 128, so alpha is 128 / 255,
  // about 0.502.
  EXPECT_EQ(other_widget->tint, (engine::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_FALSE(other_widget->object);

  // One fire runs the five bindings in the order they are listed. Four of them leave a record in
  // the target's call list and the fifth acts on the panel object itself.
  w->onClick.fire();
  // The argument 2 is written as an int but reaches the speed handler as a float, so the expected
  // text comes from to_string(2.0f), "2.000000". The hit entry has no argument.
  EXPECT_EQ(other_target->calls,
            (std::vector<std::string>{"count 3", "speed " + std::to_string(2.0f), "say go", "hit"}));
  EXPECT_TRUE(panel->active_in_hierarchy()) << "SetActive true on the panel";
}

// B names only its type, its model and two fields of its own. What it leaves out must come from
// A's widget, while label and enabled must keep B's values.
TEST(SceneFileGood, AComponentLikeAnotherTakesItsFieldsReferencesAndEventsButKeepsItsOwn) {
  // The list in A holds /B, the object that will copy it, so the test can tell whether a copied
  // path still names the same object.
  constexpr const char* kLike = R"(objects:
  - name: A
    components:
      - type: TestWidget
        count: 4
        label: first
        object: /Panel
        objects: [/Panel, /B]
        onClick: [{target: /Panel, handler: SetActive, arg: true}]
  - name: B
    components:
      - {type: TestWidget, like: /A, label: second, enabled: false}
  - name: Panel
    active: false
)";
  World world;
  std::vector<std::string> errors;
  ASSERT_TRUE(sf::load_into(world, kLike, "like.yaml", errors)) << testing::PrintToString(errors);
  GameObject* panel = world.find_path("/Panel");
  auto* a = world.find_path("/A")->get<Widget>();
  auto* b = world.find_path("/B")->get<Widget>();
  ASSERT_TRUE(a && b && panel);
  EXPECT_EQ(b->count, 4);
  EXPECT_EQ(b->label, "second");
  // Guards against B's overrides being written through to the component it was modelled on.
  EXPECT_EQ(a->label, "first") << "the original keeps its own";
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(b->object.get(), panel);
  ASSERT_EQ(b->objects.size(), 2u);
  // Copied paths keep their meaning: entry 1 is /B in A's list, so B's widget ends up pointing at
  // its own object.
  EXPECT_EQ(b->objects[1].get(), world.find_path("/B"));
  // Only B's event is fired, and the panel starts inactive, so an active panel proves that the
  // binding itself was copied. B's widget is disabled, and firing its event by hand still runs the
  // binding.
  b->onClick.fire();
  EXPECT_TRUE(panel->active_self());
}

TEST(SceneFileGood, EmptyObjectListAndNullsAreFine) {
  World world;
  std::vector<std::string> errors;
  EXPECT_TRUE(sf::load_into(world, "objects: []\n", "empty.yaml", errors));
  // A key with nothing after it is a YAML null, and for components and children that means none.
  // This loads into the same world and error list as the line before, so the check below covers
  // both loads.
  EXPECT_TRUE(sf::load_into(world, "objects:\n  - name: A\n    components:\n    children:\n", "nulls.yaml", errors));
  EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
  EXPECT_NE(world.find_path("/A"), nullptr);
}

// The binding has no arg, so the handler receives whatever value the event is fired with. Such a
// value is known only at run time, which is why a bad one is logged and skipped instead of being
// refused at load.
TEST(SceneFileGood, AnEventsOwnArgumentReachesAnIntHandlerOnlyWhenItIsAWholeInt) {
  World world;
  std::vector<std::string> errors;
  ASSERT_TRUE(sf::load_into(world,
                            "objects:\n  - name: A\n    components:\n      - type: TestTarget\n"
                            "      - type: TestWidget\n        onClick: [{target: /A, component: TestTarget, handler: count}]\n",
                            "dynamic.yaml", errors))
      << testing::PrintToString(errors);
  GameObject* a = world.find_path("/A");
  // The refusals below are expected, so they are kept off the console. Clearing the capture makes
  // the count of four depend on this test alone.
  engine::log::set_echo(false);
  engine::log::clear_capture();
  // Four of the five values are refused: nan is no number, 1e10 and -3e9 lie outside a 32-bit int,
  // and 2.5 has a fraction. Only 4.0 converts exactly and gives "count 4".
  for (double d : {std::nan(""), 1e10, -3e9, 2.5, 4.0}) a->get<Widget>()->onClick.fire(engine::Value(d));
  a->get<Widget>()->onClick.fire();  // no value of its own: the handler gets 0, as before
  engine::log::set_echo(true);
  EXPECT_EQ(a->get<Target>()->calls, (std::vector<std::string>{"count 4", "count 0"}));
  // One log entry for each refused call; 4.0 and the fire without a value add none.
  ASSERT_EQ(engine::log::captured().size(), 4u);
  EXPECT_NE(engine::log::captured()[0].find("TestTarget.count needs a whole number an int holds, not nan"),
            std::string::npos)
      << engine::log::captured()[0];
}

// Covers three places where a derived type must count as its base: setting a field registered on
// the base, filling a base reference, and finding a component named TestBase in an event binding.
TEST(SceneFileGood, DerivedComponentFitsABaseReferenceAndItsHandlers) {
  World world;
  std::vector<std::string> errors;
  ASSERT_TRUE(sf::load_into(world, R"(
objects:
  - name: H
    components:
      - type: TestHolder
        base: /D
      - type: TestWidget
        onClick: [{target: /D, component: TestBase, handler: ping}]
  - name: D
    components:
      - type: TestDerived
        level: 4
        extra: 5
)",
                            "derived.yaml", errors))
      << testing::PrintToString(errors);
  auto* d = world.find_path("/D")->get<sftest::Derived>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->level, 4) << "inherited field";
  EXPECT_EQ(d->extra, 5);
  EXPECT_EQ(world.find_path("/H")->get<sftest::Holder>()->base.get(), d);
  // The binding asks for TestBase, yet the only such component on /D is the derived one. Its level
  // going from the loaded 4 to 5 shows that ping reached that very object.
  world.find_path("/H")->get<Widget>()->onClick.fire();
  EXPECT_EQ(d->level, 5);
}

// The template points both inside itself, at /Car/Wheel, and outside, at /Road, because spawn must
// treat the two differently.
TEST(SceneFileGood, InactiveTemplateSpawnsWithItsReferencesRemapped) {
  World world;
  std::vector<std::string> errors;
  ASSERT_TRUE(sf::load_into(world, R"(
objects:
  - name: Car
    active: false
    components:
      - type: TestWidget
        object: /Car/Wheel
        target: /Car/Wheel
        objects: [/Road]
    children:
      - name: Wheel
        components: [{type: TestTarget}]
  - name: Road
)",
                            "template.yaml", errors))
      << testing::PrintToString(errors);
  GameObject* tmpl = world.find_path("/Car");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_FALSE(tmpl->active_in_hierarchy());
  // The reference to the wheel is already set in the file, so a false here means the creation step
  // has not run, not that the wiring is missing.
  EXPECT_FALSE(tmpl->get<Widget>()->had_object_at_created) << "a template's components are not created";

  // The copy has to be active before the checks, because components of an inactive object are not
  // yet created and had_object_at_created would still be false.
  GameObject* copy = world.spawn(*tmpl);
  copy->set_active(true);
  auto* w = copy->get<Widget>();
  GameObject* wheel = copy->child("Wheel");
  ASSERT_TRUE(w && wheel);
  EXPECT_EQ(w->object.get(), wheel) << "a reference inside the copy points into the copy";
  // A component reference is remapped as well as an object reference: it must give the TestTarget
  // on the copied wheel, not the one in the template.
  EXPECT_EQ(w->target.get(), wheel->get<Target>());
  EXPECT_EQ(w->objects[0].get(), world.find_path("/Road")) << "a reference outside stays";
  EXPECT_TRUE(w->had_object_at_created);
}

// ---------------------------------------------------------------- bad files

struct BadCase {
  const char* what;
  const char* text;
  // Compared whole, with file, line and column, so a change to the wording or to the position
  // reported breaks the case.
  const char* error;                 // the error expected
  // Stays null for a case with a single error. Only the file without an objects key uses it: the
  // wrong key is reported, and then the absence of the right one.
  const char* also = nullptr;        // and a second one that follows from the same fault
};

// Lines and columns count from 1. A fault in a key is reported at the key and a fault in a value
// at the value: 'speeed' after eight spaces is column 9, while in "      - type: Nope" the name
// starts at column 15. Inside a list it is the faulty item that counts, so the 9 in radii: [1, 9]
// is at column 48, not at the bracket in 44. When editing the text of a case, recount its
// position.
const BadCase kBadCases[] = {
    {"unknown type", "objects:\n  - name: A\n    components:\n      - type: Nope\n",
     "bad.yaml:4:15: unknown type 'Nope'"},
    {"unknown field", "objects:\n  - name: A\n    components:\n      - type: TestWidget\n        speeed: 3\n",
     "bad.yaml:5:9: 'TestWidget' has no field 'speeed'"},
    {"read-only field", "objects:\n  - name: A\n    components:\n      - {type: TestWidget, computed: 3}\n",
     "bad.yaml:4:38: field 'computed' of 'TestWidget' cannot be set (it is read-only)"},
    {"unknown handler",
     "objects:\n  - name: A\n    components:\n      - type: TestWidget\n        onClick:\n"
     "          - {target: /A, component: TestWidget, handler: nothing}\n",
     "bad.yaml:6:58: 'TestWidget' has no handler 'nothing'"},
    {"object handler that is not one",
     "objects:\n  - name: A\n    components:\n      - type: TestTarget\n      - type: TestWidget\n        onClick:\n"
     "          - {target: /A, handler: hit}\n",
     "bad.yaml:7:35: 'hit' is not an object handler (only SetActive is); add 'component: TestTarget'"},
    {"argument of the wrong kind",
     "objects:\n  - name: A\n    components:\n      - type: TestTarget\n      - type: TestWidget\n        onClick:\n"
     "          - {target: /A, component: TestTarget, handler: count, arg: 2.5}\n",
     "bad.yaml:7:70: the argument of handler 'count' of 'TestTarget' needs an int, got '2.5'"},
    {"argument for a handler without one",
     "objects:\n  - name: A\n    components:\n      - type: TestTarget\n      - type: TestWidget\n        onClick:\n"
     "          - {target: /A, component: TestTarget, handler: hit, arg: 1}\n",
     "bad.yaml:7:68: handler 'hit' of 'TestTarget' takes no argument"},
    {"SetActive with a number",
     "objects:\n  - name: A\n    components:\n      - type: TestWidget\n        onClick:\n"
     "          - {target: /A, handler: SetActive, arg: 1}\n",
     "bad.yaml:6:51: the argument of handler 'SetActive' needs a bool, got '1'"},
    {"unknown object path", "objects:\n  - name: A\n    components:\n      - {type: TestWidget, object: /A/Nope}\n",
     "bad.yaml:4:36: no object at '/A/Nope' in this file"},
    {"unknown event target",
     "objects:\n  - name: A\n    components:\n      - type: TestWidget\n        onClick: [{target: /B, handler: SetActive}]\n",
     "bad.yaml:5:28: no object at '/B' in this file"},
    {"path that is not one", "objects:\n  - name: A\n    components:\n      - {type: TestWidget, object: A}\n",
     "bad.yaml:4:36: field 'object' of 'TestWidget' needs an object path like /Parent/Child, got 'A'"},
    {"wrong component type at the path",
     "objects:\n  - name: A\n    components:\n      - {type: TestWidget, target: /B}\n  - name: B\n"
     "    components: [{type: TestWidget}]\n",
     "bad.yaml:4:36: no 'TestTarget' component at '/B' for field 'target'"},
    {"named component of a type that does not fit",
     "objects:\n  - name: A\n    components:\n      - {type: TestWidget, target: '/A:TestWidget'}\n",
     "bad.yaml:4:36: field 'target' needs a 'TestTarget', and 'TestWidget' is not one"},
    {"named component missing at the path",
     "objects:\n  - name: A\n    components:\n      - {type: TestWidget, any: '/A:TestTarget'}\n",
     "bad.yaml:4:33: no 'TestTarget' component at '/A' for field 'any'"},
    {"event component missing at the target",
     "objects:\n  - name: A\n    components:\n      - type: TestWidget\n"
     "        onClick: [{target: /A, component: TestTarget, handler: hit}]\n",
     "bad.yaml:5:43: no 'TestTarget' component at '/A'"},
    {"ambiguous path",
     "objects:\n  - name: A\n  - name: A\n  - name: B\n    components: [{type: TestWidget, object: /A}]\n",
     "bad.yaml:5:45: '/A' names more than one object; give them different names"},
    {"string for an int", "objects:\n  - name: A\n    components: [{type: TestWidget, count: many}]\n",
     "bad.yaml:3:44: field 'count' of 'TestWidget' needs an int, got 'many'"},
    {"quoted number for an int", "objects:\n  - name: A\n    components: [{type: TestWidget, count: \"3\"}]\n",
     "bad.yaml:3:44: field 'count' of 'TestWidget' needs an int, got '3'"},
    {"float for an int", "objects:\n  - name: A\n    components: [{type: TestWidget, count: 1.5}]\n",
     "bad.yaml:3:44: field 'count' of 'TestWidget' needs an int, got '1.5'"},
    {"int out of range", "objects:\n  - name: A\n    components: [{type: TestWidget, count: 3000000000}]\n",
     "bad.yaml:3:44: field 'count' of 'TestWidget' needs an int, '3000000000' is out of range"},
    {"list for a bool", "objects:\n  - name: A\n    components: [{type: TestWidget, flag: [1]}]\n",
     "bad.yaml:3:43: field 'flag' of 'TestWidget' needs a bool, got a list"},
    {"short vector", "objects:\n  - name: A\n    components: [{type: TestWidget, offset: [1]}]\n",
     "bad.yaml:3:45: field 'offset' of 'TestWidget' needs two or three numbers [x, y] or [x, y, z], got a list"},
    {"infinite float", "objects:\n  - name: A\n    components: [{type: TestWidget, speed: .inf}]\n",
     "bad.yaml:3:44: field 'speed' of 'TestWidget' needs a finite number, got '.inf'"},
    {"number outside the field's range", "objects:\n  - name: A\n    components: [{type: TestWidget, radius: 0}]\n",
     "bad.yaml:3:45: field 'radius' of 'TestWidget' must be from 0.05 to 5, not 0"},
    {"list item outside the field's range",
     "objects:\n  - name: A\n    components: [{type: TestWidget, radii: [1, 9]}]\n",
     "bad.yaml:3:48: field 'radii' of 'TestWidget' must be from 0.05 to 5, not 9"},
    {"bad colour", "objects:\n  - name: A\n    components: [{type: TestWidget, tint: \"#12\"}]\n",
     "bad.yaml:3:43: field 'tint' of 'TestWidget' needs a colour ([r, g, b, a], [r, g, b] or \"#rrggbb\"), got '#12'"},
    {"list element of the wrong kind", "objects:\n  - name: A\n    components: [{type: TestWidget, numbers: [1, x]}]\n",
     "bad.yaml:3:50: field 'numbers' of 'TestWidget' needs an int, got 'x'"},
    {"position of words", "objects:\n  - name: A\n    position: [a, 0, 0]\n",
     "bad.yaml:3:16: 'position' needs a number, got 'a'"},
    {"flat scale", "objects:\n  - name: A\n    scale: [2, 2]\n",
     "bad.yaml:3:12: 'scale' needs three numbers [x, y, z], got a list"},
    {"active not a bool", "objects:\n  - name: A\n    active: yes\n", "bad.yaml:3:13: 'active' needs a bool, got 'yes'"},
    {"duplicate key in an object", "objects:\n  - name: A\n    tag: X\n    tag: Y\n", "bad.yaml:4:5: duplicate key 'tag'"},
    {"duplicate key in a component",
     "objects:\n  - name: A\n    components:\n      - type: TestWidget\n        count: 1\n        count: 2\n",
     "bad.yaml:6:9: duplicate key 'count'"},
    {"unknown object key", "objects:\n  - name: A\n    colour: red\n",
     "bad.yaml:3:5: unknown object key 'colour' (name, tag, active, position, rotation, scale, components, children, "
     "prefab)"},
    {"object without a name", "objects:\n  - tag: X\n", "bad.yaml:2:5: an object needs a name"},
    {"name with a slash", "objects:\n  - name: A/B\n", "bad.yaml:2:11: an object's name cannot hold '/' (it separates paths)"},
    {"component without a type", "objects:\n  - name: A\n    components: [{count: 1}]\n",
     "bad.yaml:3:18: a component needs a type"},
    {"abstract type", "objects:\n  - name: A\n    components: [{type: TestAbstract}]\n",
     "bad.yaml:3:25: type 'TestAbstract' cannot be added to an object (it is only a base of other types)"},
    {"no objects key", "things: []\n", "bad.yaml:1:1: unknown key 'things' (a scene file has 'objects')",
     "bad.yaml:1:1: a scene file needs 'objects:'"},
    {"not a map", "- a\n- b\n", "bad.yaml:1:1: a scene file is a map with 'objects:', got a list"},
    {"empty file", "# nothing\n", "bad.yaml:1:1: the file is empty; a scene file starts with 'objects:'"},
    {"malformed YAML", "objects:\n  - name: A\n    components: [{type: TestWidget\n",
     "bad.yaml:4:1: malformed YAML: end of map flow not found"},
    {"bad indentation", "objects:\n  - name: A\n   tag: X\n", "bad.yaml:3:4: malformed YAML: end of sequence not found"},
    {"alias", "objects:\n  - &a {name: A}\n  - *a\n", "bad.yaml:3:5: aliases (*name) are not supported in scene files"},
    {"two documents", "objects: []\n---\nobjects: []\n", "bad.yaml:2:1: a scene file holds one YAML document"},
    {"like without the component",
     "objects:\n  - name: A\n  - name: B\n    components: [{type: TestWidget, like: /A}]\n",
     "bad.yaml:4:43: no 'TestWidget' component at '/A' to be like"},
    {"like of a like",
     "objects:\n  - name: A\n    components: [{type: TestWidget}]\n  - name: B\n    components: [{type: TestWidget, like: /A}]\n"
     "  - name: C\n    components: [{type: TestWidget, like: /B}]\n",
     "bad.yaml:7:43: the 'TestWidget' at '/B' is itself like another; name that one"},
    {"like of nothing", "objects:\n  - name: A\n    components: [{type: TestWidget, like: /Nope}]\n",
     "bad.yaml:3:43: no object at '/Nope' in this file"},
    {"binding without a handler",
     "objects:\n  - name: A\n    components:\n      - type: TestWidget\n        onClick: [{target: /A}]\n",
     "bad.yaml:5:19: an event binding needs a handler"},
};

// The whole error list is compared, so a follow-on error that nobody expected fails the case just
// as a missing one does.
TEST(SceneFileBad, EachFaultIsReportedWithItsPosition) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.what);
    World world;
    std::vector<std::string> errors;
    EXPECT_FALSE(sf::load_into(world, c.text, "bad.yaml", errors));
    std::vector<std::string> expected{c.error};
    if (c.also) expected.push_back(c.also);
    EXPECT_EQ(errors, expected);
    // Loading is all or nothing: even where most of the file is valid, no object may reach the
    // world once an error is found.
    EXPECT_TRUE(world.roots().empty()) << "nothing is built from a bad file";
  }
}

// Numbers past what their field holds are refused at their line and column by both readers (the
// quick one and yaml-cpp, which reads any file that is not plain), never read as 0 or infinity.
TEST(SceneFileNumbers, NumbersPastWhatTheFieldHoldsAreRefusedByBothReaders) {
  struct Case {
    const char* field;
    const char* text;
    const char* error;   // after "file:line:column: field 'F' of 'TestWidget' "; null when it reads
    double value = 0;    // what it reads as, when it does
  };
  // The value is 1e-401, far below the smallest double above zero, about 4.9e-324, but written
  // without an exponent. The cases keep a pointer into this string, so it must stay alive and
  // unchanged while they are used.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  // The limits depend on the field. 1e39 is too large for speed, whose float ends near 3.4e38, but
  // fits precise, a double. 1e-50 is below the smallest float, about 1.4e-45, while 1e-40 still
  // reads as a denormal. An int field calls its overflow out of range instead.
  const Case cases[] = {
      {"speed", "1e999", "needs a number a float holds, '1e999' is too large"},
      {"speed", "1e400", "needs a number a float holds, '1e400' is too large"},
      {"speed", "-1e999", "needs a number a float holds, '-1e999' is too large"},
      {"speed", "1e39", "needs a number a float holds, '1e39' is too large"},
      {"speed", "1e-999", "needs a number a float holds, '1e-999' is too small to tell from 0 (write 0)"},
      {"speed", "1e-50", "needs a number a float holds, '1e-50' is too small to tell from 0 (write 0)"},
      {"precise", tiny.c_str(),
       "needs a number a double holds, '0.00000000000000000000000000000000000000...' is too small to tell from 0 (write 0)"},
      {"speed", "0x1ffffffffffffffff", "needs a number a float holds, '0x1ffffffffffffffff' is too large"},
      {"speed", "1e-40", nullptr, 1e-40},  // a float's denormal
      {"speed", "0.001", nullptr, 0.001},
      {"speed", "2000000000000", nullptr, 2e12},  // past 2^40: read as written
      {"speed", "-100000000000000000000", nullptr, -1e20},  // past long long
      {"precise", "1e-310", nullptr, 1e-310},  // a double's denormal
      {"precise", "1e39", nullptr, 1e39},
      {"precise", "1e-999", "needs a number a double holds, '1e-999' is too small to tell from 0 (write 0)"},
      {"precise", "1e400", "needs a number a double holds, '1e400' is too large"},
      {"count", "2000000000000", "needs an int, '2000000000000' is out of range"},
      {"count", "0x10000000000000000", "needs an int, '0x10000000000000000' is out of range"},
      {"offset", "[0, 1e-999, 0]", "needs a number a float holds, '1e-999' is too small to tell from 0 (write 0)"},
  };
  for (const Case& c : cases) {
    const std::string key = c.field;
    // The component stands on one line so that the field's key begins at the same column in each
    // case, which the column sum below relies on.
    const std::string plain = "objects:\n  - name: A\n    components: [{type: TestWidget, " + key + ": " + c.text + "}]\n";
    // Non-ASCII text leaves the file to yaml-cpp.
    const std::string other = plain + "# caf\xc3\xa9\n";
    // The added comment changes nothing in the data, so both texts must give the same value or the
    // same error at the same position.
    for (const std::string& text : {plain, other}) {
      SCOPED_TRACE(text);
      std::vector<std::string> errors;
      World world;
      const bool loaded = sf::load_into(world, text, "n.yaml", errors);
      if (!c.error) {
        ASSERT_TRUE(loaded) << testing::PrintToString(errors);
        auto* w = world.find_path("/A")->get<Widget>();
        // Only speed and precise have cases that load; the ones for count and offset all expect an
        // error, so two fields are enough here.
        const double got = key == "precise" ? w->precise : w->speed;
        // The comparison is exact. A float field holds the nearest float, so the expected double
        // is rounded the same way first: 0.001 as a float, widened again, differs from 0.001 as a
        // double.
        EXPECT_EQ(got, key == "precise" ? c.value : static_cast<double>(static_cast<float>(c.value)));
        continue;
      }
      EXPECT_FALSE(loaded);
      // The key starts at column 37, followed by its own length and ": ". For count that is 37 + 5
      // + 2 = 44. The bad number in offset comes after "[0, ", four characters more: 37 + 6 + 2 +
      // 4 = 49.
      const int column = 37 + static_cast<int>(key.size()) + 2 + (key == "offset" ? 4 : 0);
      EXPECT_EQ(errors, (std::vector<std::string>{"n.yaml:3:" + std::to_string(column) + ": field '" + key +
                                                  "' of 'TestWidget' " + c.error}));
    }
  }
  // Proves what the loop takes for granted: the quick reader gives up on non-ASCII text. If it
  // learned to accept such text, the loop would test one reader twice, and this check would fail.
  engine::scenefile::detail::YamlDoc doc;
  EXPECT_FALSE(engine::scenefile::detail::parse_yaml_fast("a: 1\n# caf\xc3\xa9\n", doc))
      << "the second reading goes through yaml-cpp";
}

// Mixes faults in values, paths, handlers, types and keys, so that one kind found in a later pass
// than another would show up out of order.
TEST(SceneFileBad, EveryErrorOfAFileIsListedInOrder) {
  const char* text = R"(objects:
  - name: A
    components:
      - type: TestWidget
        count: nope
        target: /Missing
        onClick:
          - {target: /A, component: TestWidget, handler: fly}
      - type: Ghost
        anything: 1
  - name: B
    tag: X
    tag: Y
    children:
      - name: C
        components: [{type: TestWidget, speed: fast}]
)";
  std::vector<std::string> errors;
  // A file with errors gives a null result instead of a partly filled one. No world is needed to
  // find the bad path and the bad handler.
  EXPECT_EQ(sf::parse(text, "many.yaml", errors), nullptr);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "many.yaml:5:16: field 'count' of 'TestWidget' needs an int, got 'nope'",
                        "many.yaml:6:17: no object at '/Missing' in this file",
                        "many.yaml:8:58: 'TestWidget' has no handler 'fly'",
                        "many.yaml:9:15: unknown type 'Ghost'",
                        "many.yaml:13:5: duplicate key 'tag'",
                        "many.yaml:16:48: field 'speed' of 'TestWidget' needs a float, got 'fast'",
                    }));
}

}  // namespace
