/*
 * Walks a grid of square lots over the area and hands those it can place to the builder for the
 * district's style. A lot has to keep clear of the colliders already in the scene, the lots placed
 * before it and the roads with their pavements. Its look comes from a hash of its grid position
 * and the seed, which the builders cut into sizes, colours and variants. They share one running
 * count, which numbers the object names and goes up by one per filled lot, park lots included.
 */
#include "game/city/district.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/bodies/rigidbody.h"
#include "game/city/city_parts.h"
#include "roads/network_library.h"

namespace city {

namespace {

using engine::GameObject;

// The list must not be empty, since the index is the hash modulo its size.
const char* pick(uint32_t h, std::initializer_list<const char*> names) {
  return names.begin()[h % names.size()];
}

struct Lot {
  Vec3 centre;
  float size;
  uint32_t h;
  float facing;  // yaw towards the nearest road
};

// The yaw that turns a building's door (+Z) towards the nearest road.
float facing_road(const roads::RoadNetwork& net, Vec3 p) {
  roads::LanePosition near = net.nearest_lane(p);
  if (near.lane < 0) return 0;
  Vec3 on = net.lanes()[near.lane].point_at(near.along);
  // An offset of (10, 0, 4) to the road gives yaw 90 and (-3, 0, -8) gives 180; when both parts
  // are equally long the z axis wins.
  Vec3 d{on.x - p.x, 0, on.z - p.z};
  // Square to the grid: the nearest of the four axis directions.
  if (std::fabs(d.x) > std::fabs(d.z)) return d.x > 0 ? 90 : -90;
  return d.z > 0 ? 0 : 180;
}

void downtown(engine::World& w, GameObject& root, const Lot& l, int& count, bool tall) {
  // The footprint is 4 to 7 m smaller than the lot, so a 26 m lot carries a tower 19 to 22 m wide.
  float fp = l.size - 4 - static_cast<float>(l.h % 4);
  int floors = tall ? 8 + static_cast<int>(l.h % 23) : 3 + static_cast<int>(l.h % 6);
  const char* colour = pick(l.h >> 5, {"gray", "silver", "cream", "beige", "teal", "blue", "white", "b0a89a"});
  Prop p{"Tower" + std::to_string(count), "building." + std::to_string(static_cast<int>(fp)) + "x" +
                                               std::to_string(static_cast<int>(fp)) + "." + std::to_string(floors) + "." + colour,
         l.centre, l.facing};
  // The collider allows 3.2 m a floor. The tall style has 8 to 30 floors, so its highest box is 96
  // m.
  p.collider = Vec3{fp, 3.2f * static_cast<float>(floors), fp};
  place(w, root, p);
  ++count;
}

void residential(engine::World& w, GameObject& root, const Lot& l, int& count, const roads::RoadNetwork& net) {
  if (l.h % 7 == 0) {  // a low apartment block now and then
    Prop p{"Flats" + std::to_string(count), std::string("building.16x14.4.") + pick(l.h >> 3, {"cream", "beige", "pink"}),
           l.centre, l.facing};
    // Four floors at the same 3.2 m as the towers; the box matches the 16 by 14 footprint in the
    // mesh name.
    p.collider = Vec3{16, 12.8f, 14};
    place(w, root, p);
  } else {
    int floors = 1 + static_cast<int>(l.h % 2);
    const char* wall = pick(l.h >> 4, {"cream", "white", "beige", "f2c9a0", "c9dbe8", "e8d28c"});
    const char* roof = pick(l.h >> 8, {"brown", "7a2e22", "gray", "4a4f5a"});
    Prop p{"House" + std::to_string(count), std::string("house.10x8.") + std::to_string(floors) + "." + wall + "." + roof,
           l.centre, l.facing};
    // One floor gives a box 5 m high, two floors one of 8 m.
    p.collider = Vec3{10, 3.0f * static_cast<float>(floors) + 2, 8};
    place(w, root, p);
  }
  // The count goes up before the tree is made, so House5 has Tree6 in its garden.
  ++count;
  // A tree in the garden behind it, where there is room.
  float back = l.facing * 0.01745329f;
  // Yaw f faces (sin f, cos f), so the negated pair points behind the house. On a 16 m lot the
  // tree stands about 6.1 m back from the centre.
  Vec3 garden = l.centre + Vec3{-std::sin(back), 0, -std::cos(back)} * (l.size * 0.38f);
  // The same 0.5 serves as stop value and limit: an early return is below 0.5 and fails the test
  // just as the full search would.
  if (clearance(net, garden - Vec3{2, 0, 2}, garden + Vec3{2, 0, 2}, 0.5f) > 0.5f) {
    Prop t{"Tree" + std::to_string(count), "tree", garden, static_cast<float>(l.h % 360)};
    t.collider = Vec3{0.5f, 3, 0.5f};
    place(w, root, t);
  }
}

void industrial(engine::World& w, GameObject& root, const Lot& l, int& count, bool harbour) {
  uint32_t kind = l.h % 5;
  // Cranes stand on the quay only, and not on every lot of it.
  if (harbour && l.centre.z > -135 && l.h % 3 == 0) {
    // The extra half turn points the crane's +Z away from the nearest road. The crane prop itself
    // gets no collider; the four legs below carry them.
    Prop crane{"Crane" + std::to_string(count), "crane", l.centre, l.facing + 180};
    for (float x : {-4.0f, 4.0f})
      for (float z : {-4.0f, 4.0f}) {
        // `solid` centres its box, so a 12 m leg at y 6 reaches the ground. The offsets are not
        // turned with the crane, which makes no difference because the facing is a multiple of 90
        // degrees and the legs form a square.
        GameObject* leg = solid(w, root, "CraneLeg", l.centre + Vec3{x, 6, z}, {0.8f, 12, 0.8f}, 0);
        (void)leg;
      }
    place(w, root, crane);
  } else if (kind <= 2) {
    // A 30 m lot gives a warehouse of 24 by 22 m, and the collider is made a metre higher than the
    // height in the mesh name.
    float wd = l.size - 6, dp = l.size - 8;
    const char* colour = pick(l.h >> 6, {"gray", "silver", "8a9aa8", "b0a080", "6d7f70"});
    float h = 7 + static_cast<float>(l.h % 5);
    Prop p{"Warehouse" + std::to_string(count),
           "warehouse." + std::to_string(static_cast<int>(wd)) + "x" + std::to_string(static_cast<int>(dp)) + "x" +
               std::to_string(static_cast<int>(h)) + "." + colour,
           l.centre, l.facing};
    p.collider = Vec3{wd, h + 1, dp};
    place(w, root, p);
  } else {
    // A yard of containers, stacked two high here and there.
    const char* colours[] = {"red", "blue", "green", "orange", "teal", "gray"};
    // Four stacks stand 3 m apart, from x -4.5 to 4.5. Bit i of the hash decides whether stack i
    // has a second container, whose base is at 2.6 m, the height of the one below.
    for (int i = 0; i < 4; ++i) {
      for (int level = 0; level < 1 + static_cast<int>((l.h >> i) % 2); ++level) {
        Vec3 at = l.centre + Vec3{-4.5f + 3 * static_cast<float>(i), 2.6f * static_cast<float>(level), 0};
        Prop c{"Container" + std::to_string(count) + "_" + std::to_string(i) + "_" + std::to_string(level),
               std::string("container.") + colours[hash(l.h, i, level) % 6], at, 0};
        c.collider = Vec3{2.4f, 2.6f, 6};
        place(w, root, c);
      }
    }
  }
  ++count;
}

void park(engine::World& w, GameObject& root, const Lot& l, int& count) {
  // A few trees per lot, scattered, and a bench on some.
  for (int i = 0; i < 3; ++i) {
    uint32_t h = hash(l.h, i);
    // Two different parts of the hash give the x and z offsets, from -0.5 up to 0.49 of 80% of the
    // lot. On a 14 m lot that is at most 5.6 m from the centre, so the trunks stay inside it.
    Vec3 at = l.centre + Vec3{(static_cast<float>(h % 100) / 100 - 0.5f) * l.size * 0.8f, 0,
                              (static_cast<float>((h >> 8) % 100) / 100 - 0.5f) * l.size * 0.8f};
    Prop t{"Tree" + std::to_string(count) + "_" + std::to_string(i), "tree", at, static_cast<float>(h % 360)};
    t.collider = Vec3{0.5f, 3, 0.5f};
    place(w, root, t);
  }
  if (l.h % 3 == 0) place(w, root, {"Bench" + std::to_string(count), "bench", l.centre, l.facing});
  ++count;
}

}  // namespace

void CityDistrict::on_created() {
  auto net = roads::network(network);
  if (!net) return;
  engine::World& w = object().world();
  float size = lot > 0 ? lot
               : style == "downtown"    ? 26
               : style == "midtown"     ? 22
               : style == "residential" ? 16
               : style == "park"        ? 14
                                        : 30;
  // What the scene file already placed here (landmarks, an arena, a pond) keeps its ground: the
  // boxes of the colliders on and under the district's children.
  std::vector<std::pair<Vec3, Vec3>> taken;
  // The walk ends before the first lot is built, so it meets no building of this district; those
  // are added to `taken` lot by lot further down.
  std::vector<GameObject*> below(object().children().begin(), object().children().end());
  while (!below.empty()) {
    GameObject* o = below.back();
    below.pop_back();
    for (GameObject* c : o->children()) below.push_back(c);
    if (auto* box = o->get<engine::BoxCollider>()) {
      Vec3 c = o->position() + box->center;
      // Half the box's ground size plus a 2 m margin on every side; height plays no part.
      Vec3 half = Vec3{std::fabs(box->size.x), 0, std::fabs(box->size.z)} * 0.5f + Vec3{2, 0, 2};
      float yaw = std::fabs(o->rotation().euler_deg().y);
      // Boxes are kept aligned to the axes. A yaw within 45 degrees of a quarter turn swaps the
      // two sides, so a 10 by 4 m box at yaw 80 is taken as 4 by 10.
      if (std::fabs(yaw - 90) < 45) half = {half.z, 0, half.x};
      taken.push_back({c - half, c + half});
    }
  }
  // The comparisons are strict, so two rectangles that merely share an edge do not clash.
  auto free = [&](Vec3 a, Vec3 b) {
    for (auto& [tlo, thi] : taken)
      if (a.x < thi.x && b.x > tlo.x && a.z < thi.z && b.z > tlo.z) return false;
    return true;
  };
  Vec3 lo{std::min(area_min.x, area_max.x), 0, std::min(area_min.z, area_max.z)};
  Vec3 hi{std::max(area_min.x, area_max.x), 0, std::max(area_min.z, area_max.z)};
  // Grid centres are used only where a whole lot fits: 100 m with 30 m lots gives centres at 15,
  // 45 and 75 m, and the last 10 m stay empty. `size` is above 0 here, or the loops would not
  // advance.
  for (float z = lo.z + size / 2; z <= hi.z - size / 2; z += size) {
    for (float x = lo.x + size / 2; x <= hi.x - size / 2; x += size) {
      // The lot grid does not follow the streets: a lot that touches a pavement is tried again a
      // little to each side before it is left empty. Lots placed keep their ground too.
      Vec3 half{size / 2, 0, size / 2};
      // A 30 m lot is shifted by 9 m. The shift is not checked against the area, so a lot may
      // reach past its edge by that much.
      const float q = size * 0.3f;
      const Vec3 nudges[] = {{0, 0, 0}, {q, 0, 0}, {-q, 0, 0}, {0, 0, q}, {0, 0, -q}};
      std::optional<Vec3> spot;
      for (Vec3 n : nudges) {
        Vec3 at = Vec3{x, 0, z} + n;
        if (free(at - half, at + half) && clearance(*net, at - half, at + half, 0.5f) >= 0.5f) {
          spot = at;
          break;
        }
      }
      if (!spot) continue;
      Vec3 c = *spot;
      // The lot is recorded 0.1 m smaller on each side, so that rounding does not make a neighbour
      // sharing its edge look blocked.
      taken.push_back({c - half + Vec3{0.1f, 0, 0.1f}, c + half - Vec3{0.1f, 0, 0.1f}});
      // The hash uses the grid position, not the shifted one, so a lot keeps its look whichever
      // nudge it ends up with.
      Lot l{c, size, hash(static_cast<uint32_t>(std::lround(x)) + static_cast<uint32_t>(seed) * 7919u,
                          static_cast<uint32_t>(std::lround(z))),
            0};
      l.facing = facing_road(*net, c);
      // Midtown shares the downtown builder with the lower floor range. A style that matches no
      // name here is built as a park.
      if (style == "downtown" || style == "midtown") downtown(w, object(), l, buildings_, style == "downtown");
      else if (style == "residential") residential(w, object(), l, buildings_, *net);
      else if (style == "industrial") industrial(w, object(), l, buildings_, false);
      else if (style == "harbour") industrial(w, object(), l, buildings_, true);
      else park(w, object(), l, buildings_);
    }
  }
}

namespace {
const engine::Registration<CityDistrict> district_type("CityDistrict", [](auto& t) {
  t.field("network", &CityDistrict::network);
  t.field("style", &CityDistrict::style);
  t.field("area_min", &CityDistrict::area_min);
  t.field("area_max", &CityDistrict::area_max);
  t.field("seed", &CityDistrict::seed);
  t.field("lot", &CityDistrict::lot);
  t.property("buildings", &CityDistrict::buildings);
});
}  // namespace

}  // namespace city
