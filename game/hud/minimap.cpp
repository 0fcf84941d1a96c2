/*
 * Draws the roads once into a named picture and then moves marker icons over it each frame.
 * set_roads() fits a square view round the roads, and that same view serves both draw_roads() and
 * the markers, which is what keeps them aligned. In on_late() the shown objects take numbered icon
 * slots in drawing order; icons are created when first needed, reused on later frames and hidden
 * when left over. Roads come from code through set_roads() or, failing that, from scene objects in
 * on_start().
 */
#include "game/hud/minimap.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/base/hash.h"
#include "engine/gen/picture_registry.h"
#include "game/decor/line_strip.h"
#include "game/hud/hud_pictures.h"
#include "game/hud/map_marker.h"
#include "vehicle/car.h"
#include "vehicle/character_controller.h"

namespace hud {

using engine::Vec2;
using engine::Vec3;

MapView fit_view(const std::vector<Polyline>& roads, float margin) {
  // The bounds start inside out so that the first point sets both; if they are still crossed after
  // the loop, there was no point at all.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const Polyline& road : roads)
    for (Vec2 p : road) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  if (lo.x > hi.x) return {{-50, -50}, {50, 50}};  // no roads: a square round the origin
  // The longer side decides, so the view is square and both axes share a scale: roads spanning 200
  // by 80 with a margin of 20 give a half side of 120. The minimum of 1 keeps a lone point from
  // making an empty view.
  float half = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f}) * 0.5f + std::max(margin, 0.0f);
  Vec2 c{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
  return {{c.x - half, c.y - half}, {c.x + half, c.y + half}};
}

MapPoint project(const MapView& view, Vec3 world, float inset) {
  float w = std::max(view.hi.x - view.lo.x, 1e-3f), h = std::max(view.hi.y - view.lo.y, 1e-3f);
  // The view's y holds world z, and v is flipped because picture rows run downwards: the largest z
  // is at the top.
  Vec2 uv{(world.x - view.lo.x) / w, 1 - (world.z - view.lo.y) / h};
  inset = std::clamp(inset, 0.0f, 0.49f);
  float half = 0.5f - inset;
  Vec2 d{uv.x - 0.5f, uv.y - 0.5f};
  // The larger of the two offsets measures distance to a square border, not a round one.
  float reach = std::max(std::abs(d.x), std::abs(d.y));
  // A position that is not finite has no direction to clip along, so it goes to the centre, marked
  // as clipped.
  if (!std::isfinite(reach)) return {{0.5f, 0.5f}, true};
  if (reach <= half) return {uv, false};
  // Along the line from the centre, so the marker still points the right way.
  float k = half / reach;
  // With an inset of 0.05, half is 0.45; an offset of (0.9, 0.3) is scaled by 0.5 and lands at
  // (0.95, 0.65).
  return {{0.5f + d.x * k, 0.5f + d.y * k}, true};
}

int heading_frame(Vec3 forward) {
  if (std::abs(forward.x) < 1e-6f && std::abs(forward.z) < 1e-6f) return 0;
  float deg = std::atan2(forward.x, forward.z) * 180.0f / 3.14159265358979f;  // clockwise from north
  int f = static_cast<int>(std::lround(deg / (360.0f / kHeadingFrames)));
  // atan2 gives negative angles towards -x, and % keeps the sign: due west is -90 degrees, frame
  // -4, brought round to 12.
  return ((f % kHeadingFrames) + kHeadingFrames) % kHeadingFrames;
}

namespace {

void blend(uint8_t* px, engine::Color c, float coverage) {
  float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  float da = px[3] / 255.0f;
  // Pixels hold colours not multiplied by alpha, hence the division by the resulting alpha below.
  float out_a = a + da * (1 - a);
  for (int i = 0; i < 3; ++i) {
    float src = (&c.r)[i], dst = px[i] / 255.0f;
    float v = out_a > 0 ? (src * a + dst * da * (1 - a)) / out_a : 0;
    px[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  }
  px[3] = static_cast<uint8_t>(std::lround(out_a * 255));
}

// A thick anti-aliased line with round ends, `half` pixels either side of a to b.
void stroke(engine::gen::Image& img, Vec2 a, Vec2 b, float half, engine::Color c) {
  // The box reaches one pixel past the line for its soft edge and is cut to the image, so a stroke
  // that leaves the picture writes nothing outside it.
  int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1)));
  int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1)));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1)));
  int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1)));
  Vec2 d = b - a;
  float dd = d.x * d.x + d.y * d.y;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      Vec2 ap = p - a;
      // The nearest point along the line, held between its ends, which makes them round. When a
      // and b coincide, t is 0 and the stroke becomes a dot.
      float t = dd > 0 ? std::clamp((ap.x * d.x + ap.y * d.y) / dd, 0.0f, 1.0f) : 0;
      Vec2 q = ap - d * t;
      float dist = std::sqrt(q.x * q.x + q.y * q.y);
      // Fades over one pixel: for a half width of 3, coverage is full up to 2.5, a half at 3 and
      // zero from 3.5.
      float coverage = std::clamp(half + 0.5f - dist, 0.0f, 1.0f);
      // Strokes of one colour meet without doubling up at joints: keep the stronger coverage.
      if (coverage > 0) {
        uint8_t* px = img.pixel(x, y);
        engine::Color under{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
        // The tolerance absorbs the rounding to 8 bits when a stored colour is read back.
        bool same = std::abs(under.r - c.r) < 0.02f && std::abs(under.g - c.g) < 0.02f && std::abs(under.b - c.b) < 0.02f;
        if (same && under.a >= c.a * coverage - 0.01f) continue;
        blend(px, c, coverage);
      }
    }
}

}  // namespace

engine::gen::Image draw_roads(const std::vector<Polyline>& roads, const MapView& view, int size, const RoadStyle& style) {
  size = std::clamp(size, 16, 1024);
  engine::gen::Image img = engine::gen::Image::blank(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) blend(img.pixel(x, y), style.ground, 1);
  // Taking the scale from the width alone relies on the view being square, as fit_view() makes it.
  float px_per_m = static_cast<float>(size) / std::max(view.hi.x - view.lo.x, 1e-3f);
  auto to_px = [&](Vec2 p) {
    MapPoint m = project(view, {p.x, 0, p.y}, 0);
    return Vec2{m.uv.x * static_cast<float>(size), m.uv.y * static_cast<float>(size)};
  };
  // Never under one pixel to either side, so narrow roads stay visible on a large map.
  float half = std::max(style.road_width * 0.5f * px_per_m, 1.0f);
  // Dark kerbs under all roads first, so crossings join cleanly.
  for (engine::Color c : {style.edge, style.road}) {
    float h = c == style.edge ? half + 1.2f : half;
    for (const Polyline& road : roads) {
      // The segment loop does nothing for a single point, so that road is drawn as a dot.
      if (road.size() == 1) stroke(img, to_px(road[0]), to_px(road[0]), h, c);
      for (std::size_t i = 0; i + 1 < road.size(); ++i) stroke(img, to_px(road[i]), to_px(road[i + 1]), h, c);
    }
  }
  return img;
}

}  // namespace hud

void Minimap::set_roads(std::vector<hud::Polyline> polylines) {
  polylines_ = std::move(polylines);
  // Must come before the drawing below; place() also reads this view for the markers.
  view_ = hud::fit_view(polylines_, margin);
  hud::RoadStyle style;
  style.road_width = road_width;
  // Named by what it shows: the picture caches keep a name's first picture for good.
  std::uint64_t key = engine::kFnvSeed;
  auto mix = [&key](float v) { key = engine::fnv1a(&v, sizeof v, key); };
  for (const hud::Polyline& road : polylines_) {
    for (engine::Vec2 p : road) mix(p.x), mix(p.y);
    // Marks the end of a road, so the same points split differently into roads get another key.
    mix(1e30f);
  }
  mix(margin), mix(road_width), mix(static_cast<float>(picture_size));
  picture_ = fmt::format("map.roads.{:016x}", key);
  // The name says everything the picture shows, so a map drawn once (the same city loaded again)
  // is not drawn again.
  static std::unordered_set<std::string> drawn;
  if (drawn.insert(picture_).second)
    engine::gen::put_picture(picture_, hud::draw_roads(polylines_, view_, picture_size, style));
  if (engine::Image* m = map.get()) m->picture = picture_;
}

void Minimap::on_start() {
  if (!polylines_.empty()) return;  // code set them before the first frame
  std::vector<hud::Polyline> from_scene;
  for (const auto& r : roads) {
    engine::GameObject* track = r.get();
    if (!track) continue;
    hud::Polyline line;
    // Ground coordinates: world z becomes the polyline's y, as project() expects.
    for (engine::Vec3 p : decor::child_positions(*track)) line.push_back({p.x, p.z});
    // Two points are not closed, since the way back would only retrace the same segment.
    if (closed_roads && line.size() > 2) line.push_back(line.front());
    if (!line.empty()) from_scene.push_back(std::move(line));
  }
  set_roads(std::move(from_scene));
}

// Finds the slot's icon by name under the map, or makes it on first use; null without a map. New
// icons do not take touches, which leaves them to whatever lies below.
engine::GameObject* Minimap::icon(int slot) {
  engine::Image* m = map.get();
  if (!m) return nullptr;
  std::string name = "Marker" + std::to_string(slot);
  engine::GameObject* o = m->object().child(name);
  if (!o) {
    o = object().world().create_object(name, &m->object());
    o->add<engine::RectTransform>();
    o->add<engine::Image>()->raycast_target = false;
  }
  return o;
}

void Minimap::place(int slot, const engine::GameObject& source, const std::string& picture) {
  engine::GameObject* o = icon(slot);
  if (!o) return;
  // A slot may have been hidden on an earlier frame, and may stand for a different object now, so
  // everything about the icon is set again below.
  if (!o->active_self()) o->set_active(true);
  hud::MapPoint p = hud::project(view_, source.position(), edge_inset);
  auto* rt = o->get<engine::RectTransform>();
  // Both anchors sit on the projected point, so the icon keeps its place when the map is resized.
  rt->anchor_min = rt->anchor_max = {p.uv.x, p.uv.y, 0};
  rt->pivot = {0.5f, 0.5f, 0};
  rt->anchored_position = {};
  // Clipped markers shrink a little: "that way", not "here".
  float s = p.clipped ? marker_size * 0.75f : marker_size;
  rt->size = {s, s, 0};
  o->get<engine::Image>()->picture = picture;
}

void Minimap::on_late() {
  int slot = 0;
  auto show = [&](const engine::Ref<engine::GameObject>& ref, const std::string& picture) {
    engine::GameObject* g = ref.get();
    if (g && g->active_in_hierarchy()) place(slot++, *g, picture);
  };
  // Drawn in this order, so the player's arrow is on top.
  engine::GameObject* me = player.get();
  if (!me)
    if (vehicle::Car* c = vehicle::player_car(object().world())) me = &c->object();
  // On foot the arrow is the walker's.
  if (!me)
    if (vehicle::CharacterController* w = vehicle::active_walker(object().world())) me = &w->object();
  // place(slot++) hands out slots in order, and inactive objects use none, so the numbers have no
  // gaps.
  for (const auto& o : opponents) show(o, "hud.marker.opponent");
  if (!opponent_tag.empty())
    for (engine::Component* c : object().world().find_all(engine::type_of<vehicle::Car>()))
      if (engine::GameObject& car = c->object(); &car != me && car.tag() == opponent_tag) place(slot++, car, "hud.marker.opponent");
  for (const auto& p : police) show(p, "hud.marker.police");
  show(target, "hud.marker.target");
  for (engine::Component* c : object().world().find_all(engine::type_of<MapMarker>()))
    if (c->enabled())
      if (const engine::GameObject* at = static_cast<MapMarker*>(c)->shown_at())
        place(slot++, *at, static_cast<MapMarker*>(c)->picture);
  if (me && me->active_in_hierarchy()) place(slot++, *me, "hud.marker.player." + std::to_string(hud::heading_frame(me->forward())));
  // Hides the icons from slot upwards: if six were shown last frame and four now, Marker4 and
  // Marker5 go. Children of the map whose names start with "Marker" are treated as icons, so other
  // objects there need different names.
  if (engine::Image* m = map.get())
    for (engine::GameObject* c : m->object().children())
      if (c->name().rfind("Marker", 0) == 0 && std::atoi(c->name().c_str() + 6) >= slot && c->active_self())
        c->set_active(false);
}

namespace {
const engine::Registration<Minimap> minimap_type("Minimap", [](auto& t) {
  t.field("map", &Minimap::map);
  t.field("roads", &Minimap::roads);
  t.field("closed_roads", &Minimap::closed_roads);
  t.field("player", &Minimap::player);
  t.field("opponents", &Minimap::opponents);
  t.field("opponent_tag", &Minimap::opponent_tag);
  t.field("police", &Minimap::police);
  t.field("target", &Minimap::target);
  t.field("margin", &Minimap::margin);
  t.field("road_width", &Minimap::road_width);
  t.field("marker_size", &Minimap::marker_size);
  t.field("edge_inset", &Minimap::edge_inset);
  t.field("picture_size", &Minimap::picture_size);
  t.property("road_count", &Minimap::road_count);
});
}  // namespace
