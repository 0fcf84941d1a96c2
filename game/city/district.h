#pragma once
// CityDistrict: fills an area of the city with the buildings, trees and props of its style when the
// scene starts, on every lot that is clear of the road network and its pavements:
//   downtown     towers and office blocks, tall and close
//   midtown      the same, three to eight floors
//   residential  houses with gardens, trees and a few low apartment blocks
//   industrial   warehouses, yards with containers
//   harbour      warehouses, container stacks and cranes along the quay
//   park         trees, benches and lawns (the park's landmarks are placed in its scene file)
// Every building has a collider; the same seed builds the same district on every run.
#include <string>

#include "engine/core/reflect.h"

namespace city {

class CityDistrict : public engine::Component {
 public:
  std::string network = "city";
  std::string style = "downtown";
  engine::Vec3 area_min;  // x and z of the area's corners (y unused)
  engine::Vec3 area_max;
  int seed = 1;
  float lot = 0;  // lot size in metres; 0 picks the style's own

  int buildings() const { return buildings_; }

  void on_created() override;

 private:
  int buildings_ = 0;
};

}  // namespace city
