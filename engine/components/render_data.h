#pragma once
// What the 3D renderer draws, as scene data: mesh renderers and lights. No graphics code here; the
// window layer reads these every frame to fill its render scene.
#include <string>
#include <vector>

#include "engine/components/roster.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  std::string mesh = "box";  // a generated mesh name: "box", "car.sedan.red", ...
  Color color;               // multiplies the mesh's own colours
  std::string picture;       // optional generated picture laid over it
  bool cast_shadows = true;
  bool receive_shadows = true;

  // The enabled mesh renderers on active objects of a world, in no particular order.
  static const std::vector<MeshRenderer*>& enabled_in(const World& world);
  ~MeshRenderer() override;
  void on_enable() override;
  void on_disable() override;
  RosterEntry roster_entry;
};

class Light : public Component {
 public:
  std::string kind = "directional";  // "directional" (along the object's +Z) or "point"
  Color color;
  float intensity = 1;
  float range = 10;  // point lights, metres
  bool shadows = true;

  bool directional() const { return kind == "directional"; }
  // The sun: the first enabled directional light on an active object, in hierarchy order.
  static Light* sun(World& world);
  ~Light() override;
  void on_enable() override;
  void on_disable() override;
  RosterEntry roster_entry;
};

}  // namespace engine
