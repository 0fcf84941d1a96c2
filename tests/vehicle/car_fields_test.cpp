// The Car's scene and console fields: its tuning as fields, and the values the wheels cannot take.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scenefile/scene_file.h"
#include "track_fixture.h"

namespace vehicle::test {
namespace {

using engine::Value;

class CarFields : public TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    ground();
  }
  // An unknown name fails the test but still returns a valid reference to an empty entry, so the
  // caller does not read through null. The entry is static because the reference outlives the
  // call.
  const engine::FieldInfo& field(const char* name) {
    const engine::FieldInfo* f = engine::type_of<Car>().field(name);
    EXPECT_TRUE(f) << name;
    static const engine::FieldInfo none;
    return f ? *f : none;
  }
};

TEST_F(CarFields, SuspensionAndCentreOfMassReachTheVehicle) {
  Car* c = car();
  // The vehicle is built first, so the new values have to reach one that is already running.
  run(0.2);
  field("suspension_travel").set(*c, Value(0.15));
  field("damping_compression").set(*c, Value(2.5));
  field("damping_relaxation").set(*c, Value(3.5));
  field("max_suspension_force").set(*c, Value(40000.0));
  field("centre_of_mass").set(*c, Value(engine::Vec3{0, 0.4f, 0.1f}));
  field("engine_force").set(*c, Value(6000.0));
  field("anti_roll").set(*c, Value(0.8));
  field("drive").set(*c, Value(std::string("all")));
  run(0.1);
  // Reading the tuning from the physics, and not from the car, shows that the values went all the
  // way through.
  const auto& t = world.system<engine::PhysicsScene>().bodies().tuning(c->vehicle());
  EXPECT_FLOAT_EQ(t.max_suspension_travel_m, 0.15f);
  EXPECT_FLOAT_EQ(t.damping_compression, 2.5f);
  EXPECT_FLOAT_EQ(t.damping_relaxation, 3.5f);
  EXPECT_FLOAT_EQ(t.max_suspension_force_n, 40000);
  EXPECT_EQ(t.centre_of_mass, (engine::Vec3{0, 0.4f, 0.1f}));
  EXPECT_FLOAT_EQ(t.max_engine_force_n, 6000);
  // The field is the complement of the stored roll influence: 0.8 is stored as 1 - 0.8 = 0.2 and
  // reads back as 0.8. The float subtraction rounds, hence the tolerance.
  EXPECT_NEAR(t.roll_influence, 0.2f, 1e-6f);
  EXPECT_EQ(t.drive, engine::physics::VehicleTuning::Drive::all);
  // The field takes and returns text although the tuning holds an enum value.
  EXPECT_EQ(field("drive").get(*c), Value(std::string("all")));
  EXPECT_NEAR(field("anti_roll").get(*c).number(), 0.8, 1e-6);
}

TEST_F(CarFields, ValuesTheWheelsDivideByAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double bad, good;
  };
  // The pairs probe both sides of a limit. Zero is refused for radius, length, stiffness and
  // maximum force, but accepted for travel and compression damping. NaN and infinity need cases of
  // their own, since NaN fails every ordered comparison and infinity passes a plain "above 0".
  for (Case c : {Case{"wheel_radius", 0, 0.3}, Case{"wheel_radius", -0.3, 0.3}, Case{"suspension_length", 0, 0.2},
                 Case{"suspension_stiffness", 0, 30}, Case{"suspension_travel", -0.1, 0},
                 Case{"damping_compression", -1, 0}, Case{"damping_relaxation", nan, 4},
                 Case{"max_suspension_force", 0, 5000}, Case{"wheel_radius", inf, 0.3}}) {
    SCOPED_TRACE(c.name);
    // why_not() gives a reason in words, and an empty reason means the value is accepted. It needs
    // no car.
    EXPECT_FALSE(field(c.name).why_not(Value(c.bad)).empty()) << c.bad;
    EXPECT_TRUE(field(c.name).why_not(Value(c.good)).empty()) << c.good;
  }
  EXPECT_FALSE(field("drive").why_not(Value(std::string("sideways"))).empty());
}

TEST_F(CarFields, SceneFilesNameTheLineAndColumnOfARefusedValue) {
  const char* text =
      "objects:\n"
      "  - name: Car\n"
      "    components:\n"
      "      - type: Car\n"
      "        wheel_radius: 0\n"
      "        suspension_stiffness: -35\n"
      "        suspension_travel: 0.2\n";
  std::vector<std::string> errors;
  EXPECT_FALSE(engine::scenefile::parse(text, "cars.yaml", errors));
  // Both bad values are reported in one pass, and the good travel value on the next line adds no
  // third error.
  ASSERT_EQ(errors.size(), 2u);
  // The column is that of the value: 8 spaces, 13 characters of "wheel_radius:" and one space put
  // the 0 at column 23. Matching from position 0 leaves the rest of the message free.
  EXPECT_EQ(errors[0].rfind("cars.yaml:5:23: field 'wheel_radius' of 'Car' must be above 0", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("cars.yaml:6:31: field 'suspension_stiffness' of 'Car' must be above 0", 0), 0u)
      << errors[1];
}

// Code may still set a bad value straight into the tuning: the physics refuses it, says so once,
// and the car builds as soon as the value is mended.
TEST_F(CarFields, ATuningTheWheelsCannotUseBuildsNoVehicleUntilMended) {
  engine::log::set_echo(false);
  // Emptying the capture keeps warnings from earlier tests out of the count below.
  engine::log::clear_capture();
  Car* c = car();
  run(0.1);
  c->tuning.wheel_radius_m = 0;
  c->object().set_active(false);  // comes back on a new body: the vehicle is built anew
  run(0.1);
  c->object().set_active(true);
  // Half a second is many steps with the same bad radius, so a count of exactly one shows that the
  // warning is not repeated.
  run(0.5);
  EXPECT_FALSE(c->drivable());
  std::size_t warnings = 0;
  for (const std::string& line : engine::log::captured()) warnings += line.find("wheel radius") != std::string::npos;
  EXPECT_EQ(warnings, 1u);
  // The radius is mended without switching the object off and on, so the car must retry the build
  // by itself.
  c->tuning.wheel_radius_m = 0.34f;
  run(0.1);
  EXPECT_TRUE(c->drivable());
  // A running car keeps its last good tuning, and its pose stays a number.
  c->tuning.wheel_radius_m = 0;
  c->tuning.suspension_stiffness = std::numeric_limits<float>::quiet_NaN();
  drive(1);
  run(0.5);
  const auto& t = world.system<engine::PhysicsScene>().bodies().tuning(c->vehicle());
  // Both values come from the last accepted tuning: 35 is the stiffness the car started with and
  // 0.34 the mended radius.
  EXPECT_FLOAT_EQ(t.suspension_stiffness, 35);
  EXPECT_FLOAT_EQ(t.wheel_radius_m, 0.34f);
  // A NaN taken into the suspension would spread to the forces and from there to the pose.
  EXPECT_TRUE(std::isfinite(c->object().position().y));
  // Echo is a global switch, so it is turned on again for the tests that follow.
  engine::log::set_echo(true);
}

TEST_F(CarFields, ConsoleIntStaticsIgnoreNumbersNoIntHolds) {
  const engine::TypeInfo* globals = engine::TypeRegistry::get().find("vehicle");
  ASSERT_TRUE(globals);
  const engine::StaticInfo* preset = globals->static_field("preset");
  const engine::StaticInfo* mode = globals->static_field("inputmode");
  ASSERT_TRUE(preset && mode);
  // Starting from 1 makes an ignored value visible: a bad one that was turned into 0 would change
  // it.
  preset->set(Value(1));
  // NaN and the two huge values have no int equivalent, and converting them is undefined in C++,
  // so they must be caught while still doubles. 0.5 would convert, but would lose its fraction.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), 1e10, -1e300, 0.5}) {
    preset->set(Value(bad));
    mode->set(Value(bad));
    EXPECT_EQ(settings().behaviour_preset, 1) << bad;
    // The test gives the input mode no good value, so touch_buttons is simply what it started
    // with.
    EXPECT_EQ(settings().input_mode, InputMode::touch_buttons) << bad;
  }
  preset->set(Value(7));
  EXPECT_EQ(settings().behaviour_preset, drift_preset) << "a whole number out of range is clamped";
}

}  // namespace
}  // namespace vehicle::test
