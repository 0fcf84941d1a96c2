// The vehicle controller's globals as console statics: `vehicle.preset`, `vehicle.override`,
// `vehicle.inputmode`, `vehicle.camera` (the active player camera's rig, whose `.target`,
// `.distance` and `.height` read and write as fields) and `vehicle.walk` (walking input).
#include <algorithm>
#include <optional>

#include "engine/components/input_sources.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "vehicle/car_camera.h"
#include "vehicle/presets.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle {
namespace {

// Only a name for the statics: abstract, so no scene can place one.
class VehicleGlobals : public engine::Component {
  virtual void statics_only() = 0;
};

// What the console last asked for on foot (the input keeps no reading of one source).
engine::Vec3& console_walk() {
  static engine::Vec3 held;
  return held;
}

engine::StaticInfo int_static(std::string name, int lo, int hi, std::function<int()> get, std::function<void(int)> set) {
  engine::StaticInfo s;
  s.name = std::move(name);
  s.kind = engine::Kind::integer;
  s.get = [get] { return engine::Value(get()); };
  // Out of range is clamped: the settings never hold a mode or preset the controller lacks. A
  // number no int holds (NaN, 1e10, 2.5) changes nothing.
  s.set = [lo, hi, set](const engine::Value& v) {
    if (std::optional<int> i = v.whole_int()) set(std::clamp(*i, lo, hi));
  };
  return s;
}

const engine::Registration<VehicleGlobals> globals_type("vehicle", [](auto&) {
  engine::TypeInfo& info = engine::type_of<VehicleGlobals>();
  info.statics.push_back(int_static(
      "preset", 0, preset_count - 1, [] { return settings().behaviour_preset; },
      [](int v) { settings().behaviour_preset = v; }));
  engine::StaticInfo over;
  over.name = "override";
  over.kind = engine::Kind::boolean;
  over.get = [] { return engine::Value(settings().behaviour_override); };
  over.set = [](const engine::Value& v) { settings().behaviour_override = v.is<bool>() && v.as<bool>(); };
  info.statics.push_back(std::move(over));
  info.statics.push_back(int_static(
      "inputmode", 0, 2, [] { return static_cast<int>(settings().input_mode); },
      [](int v) { settings().input_mode = static_cast<InputMode>(v); }));
  engine::StaticInfo cam;
  cam.name = "camera";
  cam.kind = engine::Kind::component;
  cam.component_type = &engine::type_of<CarCamera>();
  cam.get = [] {
    engine::World* w = engine::World::current();
    CarCamera* rig = w ? active_camera_rig(*w) : nullptr;
    return engine::Value(engine::ComponentHandle{rig ? rig->id() : engine::Id{}});
  };
  cam.set = [](const engine::Value&) {};  // which rig is active follows the cameras themselves
  info.statics.push_back(std::move(cam));
  // Walking from the console, as `drive` drives: (strafe, forward, run 0|1), held until changed.
  engine::StaticInfo walk;
  walk.name = "walk";
  walk.kind = engine::Kind::vector;
  walk.get = [] { return engine::Value(console_walk()); };
  walk.set = [](const engine::Value& v) {
    engine::World* w = engine::World::current();
    auto* p = v.get_if<engine::Vec3>();
    if (!w || !p) return;
    engine::WalkInput in;
    in.move = {std::clamp(p->x, -1.0f, 1.0f), std::clamp(p->y, -1.0f, 1.0f)};
    in.run = p->z > 0.5f;
    engine::input_sources(*w).set_walk(engine::InputSources::console, in);
    console_walk() = {in.move.x, in.move.y, in.run ? 1.0f : 0.0f};
  };
  info.statics.push_back(std::move(walk));
});

}  // namespace
}  // namespace vehicle
