// The scene check refuses a scene that leaves a required reference unassigned; loading does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/scenefile/scene_file.h"

namespace sf = engine::scenefile;
namespace fs = std::filesystem;

namespace {

// Covers the two shapes a required field takes here, a single reference and a list, next to a
// reference that may stay empty. No case sets optional_light, so an error naming it would fail
// each comparison below.
class NeedsWiring : public engine::Component {
 public:
  engine::Ref<engine::GameObject> door;
  std::vector<engine::Ref<engine::GameObject>> wheels;
  engine::Ref<engine::GameObject> optional_light;
};
const engine::Registration<NeedsWiring> needs_wiring_type("TestNeedsWiring", [](auto& t) {
  t.field("door", &NeedsWiring::door).required();
  t.field("wheels", &NeedsWiring::wheels).required();
  t.field("optional_light", &NeedsWiring::optional_light);
});

// A type that inherits the required fields of its base.
class NeedsWiringToo : public NeedsWiring {};
const engine::Registration<NeedsWiringToo> needs_wiring_too_type("TestNeedsWiringToo",
                                                                 [](auto& t) { t.template base<NeedsWiring>(); });

TEST(RequiredFields, TheSceneCheckNamesEveryUnassignedOne) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("cd_required_{}", getpid());
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the check opens it.
  auto write = [&](const std::string& file, const std::string& text) { std::ofstream(dir / "scenes" / file) << text; };
  const std::string head = "objects:\n  - name: A\n  - name: B\n  - name: Holder\n    components:\n";
  struct Case {
    const char* what;
    std::string component;
    std::vector<std::string> missing;
  };
  // The missing fields stand in registration order, door before wheels, because the vectors are
  // compared element by element. A list counts as unassigned when it is empty, and also when one
  // entry is null, as in [/A, ~].
  const Case cases[] = {
      {"all wired", "      - {type: TestNeedsWiring, door: /A, wheels: [/A, /B]}\n", {}},
      {"nothing given", "      - {type: TestNeedsWiring}\n", {"door", "wheels"}},
      {"null reference", "      - {type: TestNeedsWiring, door: ~, wheels: [/A]}\n", {"door"}},
      {"empty list", "      - {type: TestNeedsWiring, door: /A, wheels: []}\n", {"wheels"}},
      {"empty entry", "      - {type: TestNeedsWiring, door: /A, wheels: [/A, ~]}\n", {"wheels"}},
      {"inherited", "      - {type: TestNeedsWiringToo, wheels: [/B]}\n", {"door"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("build.yaml", "scenes:\n  - {name: Level, file: level.yaml}\n");
    write("level.yaml", head + c.component);
    std::vector<std::string> expected;
    // The message names the component's own type, not the base that registered the field: the
    // inherited case expects TestNeedsWiringToo for door.
    const std::string type = c.component.find("Too") != std::string::npos ? "TestNeedsWiringToo" : "TestNeedsWiring";
    for (const std::string& field : c.missing)
      expected.push_back((dir / "scenes" / "level.yaml").string() + ": " + type + " on /Holder needs '" + field +
                         "' assigned");
    EXPECT_EQ(sf::check_file(dir / "scenes" / "level.yaml"), expected);
    std::ostringstream out;
    // The result is 1 for a failing build, not a count: the case that lacks both door and wheels
    // also expects 1.
    EXPECT_EQ(sf::check_build(dir, out), c.missing.empty() ? 0 : 1) << out.str();

    // A load still builds it: the check is where a missing wire is caught.
    engine::World world;
    std::vector<std::string> errors;
    EXPECT_TRUE(sf::load_into(world, head + c.component, "level.yaml", errors));
  }
  fs::remove_all(dir);
}

}  // namespace
