// The driving HUD: speedometer, minimap, guidance arrow, route line, the controls' looks and their
// pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/bodies/rigidbody.h"
#include "engine/components/render_data.h"
#include "engine/components/ui.h"
#include "engine/gen/picture_registry.h"
#include "game/hud/control_looks.h"
#include "game/hud/guidance_arrow.h"
#include "game/hud/hud_pictures.h"
#include "game/hud/minimap.h"
#include "game/hud/mission_target.h"
#include "game/hud/route_line.h"
#include "game/hud/speedometer.h"
#include "game_world.h"
#include "vehicle/touch_controls.h"
#include "vehicle/vehicle_settings.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Tolerance for positions and directions of about unit size; angles in degrees and offsets in
// canvas units use the wider 1e-3.
constexpr float kEps = 1e-4f;

// The needle sweeps 270 degrees, from -135 at rest to 135 at the maximum. The band is a full
// circle's fill that starts 45 degrees in, so its share is (45 + 270 * kmh / max) / 360: 120 of
// 240 gives (45 + 135) / 360 = 0.5.
TEST(Speedometer, SpeedTurnsTheNeedleFillsTheBandAndPrintsWholeKmh) {
  struct Case {
    float kmh, max, angle, fill;
    const char* label;
  };
  // Needle and band are clamped to the dial, while the label is not clamped at the top: 300 pins
  // the needle but still prints 300. Labels round to the nearest whole number, so 87.4 prints 87
  // and 87.6 prints 88. Negative and NaN speeds read as 0, and a maximum of 0 must not lead to a
  // division by it.
  const Case cases[] = {
      {0, 240, -135, 45.0f / 360, "0"},       {120, 240, 0, 0.5f, "120"},
      {240, 240, 135, 315.0f / 360, "240"},   {300, 240, 135, 315.0f / 360, "300"},  // pinned, still says it
      {-5, 240, -135, 45.0f / 360, "0"},      {87.4f, 240, -135 + 270 * 87.4f / 240, (45 + 270 * 87.4f / 240) / 360, "87"},
      {87.6f, 240, -135 + 270 * 87.6f / 240, (45 + 270 * 87.6f / 240) / 360, "88"},
      {0.4f, 240, -135 + 270 * 0.4f / 240, (45 + 270 * 0.4f / 240) / 360, "0"},
      {NAN, 240, -135, 45.0f / 360, "0"},     {50, 0, -135, 45.0f / 360, "50"},  // no range: needle at rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    EXPECT_NEAR(hud::needle_angle(c.kmh, c.max), c.angle, 1e-3f);
    EXPECT_NEAR(hud::band_fill(c.kmh, c.max), c.fill, 1e-5f);
    EXPECT_EQ(hud::speed_label(c.kmh), c.label);
  }
}

// Angle 0 is straight up and positive angles turn right, so x is radius * sin and y is -radius *
// cos. At -135 with radius 10 that gives about (-7.1, 7.1), the lower left where the needle rests.
TEST(Speedometer, DialPointsRunClockwiseFromTheTop) {
  // Screen y grows downwards.
  Vec2 up = hud::dial_point(0, 10), right = hud::dial_point(90, 10), rest = hud::dial_point(-135, 10);
  EXPECT_NEAR(up.x, 0, kEps);
  EXPECT_NEAR(up.y, -10, kEps);
  EXPECT_NEAR(right.x, 10, kEps);
  EXPECT_NEAR(right.y, 0, kEps);
  EXPECT_LT(rest.x, 0);  // lower left
  EXPECT_GT(rest.y, 0);
}

class SpeedometerScene : public GameWorld {};

TEST_F(SpeedometerScene, DialRestsAtZeroWithoutACarAndFollowsACarsSpeed) {
  Speedometer* meter = nullptr;
  engine::GameObject* tip = nullptr;
  engine::Text* label = nullptr;
  engine::Image* band = nullptr;
  build([&](engine::World&) {
    engine::GameObject* canvas = object("Hud");
    canvas->add<engine::Canvas>();
    engine::GameObject* dial = object("Dial", canvas);
    dial->add<engine::RectTransform>()->size = {200, 200, 0};
    band = object("Band", dial)->add<engine::Image>();
    tip = object("Tip", dial);
    tip->add<engine::RectTransform>()->anchored_position = {0, 0, 0};
    label = object("Speed", dial)->add<engine::Text>();
    // A stale number, so the "0" expected after the first frame proves that the component writes
    // the label even with no car set.
    label->text = "88";
    // On the canvas, not the dial: the tip's circle comes from the dial it sits in.
    meter = canvas->add<Speedometer>();
    meter->band = band;
    meter->tip = tip;
    meter->label = label;
  });
  frames(1);
  EXPECT_EQ(meter->shown_speed(), 0);
  EXPECT_EQ(label->text, "0");
  EXPECT_NEAR(band->fill_amount, 45.0f / 360, 1e-5f);
  // The dial is 200 wide and tip_radius is a share of that width, so the tip's circle scales with
  // the dial.
  Vec2 want = hud::dial_point(-135, 200 * meter->tip_radius);
  EXPECT_NEAR(tip->get<engine::RectTransform>()->anchored_position.x, want.x, 1e-3f);
  EXPECT_NEAR(tip->get<engine::RectTransform>()->anchored_position.y, want.y, 1e-3f);

  // A car doing 90 km/h: the number, the band and the tip follow it.
  engine::GameObject* ground = object("Ground");
  // The box is 1 high and centred at -0.5, which puts the ground's surface at y = 0, just under
  // the car.
  ground->local().position = {0, -0.5f, 0};
  ground->add<engine::BoxCollider>()->size = {400, 1, 400};
  engine::GameObject* c = object("Car");
  c->local().position = {0, 0.05f, 0};
  c->add<engine::Rigidbody>()->mass = 1200;
  auto* box = c->add<engine::BoxCollider>();
  box->center = {0, 0.85f, 0};
  box->size = {1.8f, 0.8f, 4.2f};
  auto* car = c->add<vehicle::Car>();
  car->set_enabled(false);  // rolls on without the player's input
  meter->car = car;
  frames(2);
  // 25 m/s * 3.6 = 90 km/h. The check allows 3 either way because the physics step may change the
  // speed before the meter reads it; the label, band and tip are then compared with the speed
  // shown, not with 90.
  c->get<engine::Rigidbody>()->set_velocity({0, 0, 25});
  frames(1);
  EXPECT_NEAR(meter->shown_speed(), 90, 3);
  EXPECT_EQ(label->text, hud::speed_label(meter->shown_speed()));
  EXPECT_NEAR(band->fill_amount, hud::band_fill(meter->shown_speed(), 240), 1e-5f);
  Vec2 moving = hud::dial_point(hud::needle_angle(meter->shown_speed(), 240), 200 * meter->tip_radius);
  EXPECT_NEAR(tip->get<engine::RectTransform>()->anchored_position.x, moving.x, 1e-3f);
  EXPECT_LT(moving.x, 0);  // 90 of 240: still left of the top
}

// With the margin of 10, x runs from -10 to 110, which is 120 wide, and z from -10 to 50, only 60.
// The shorter side grows to 120 about its middle of 20, giving -40 to 80. Equal sides keep the map
// from being stretched. An empty network still gets a view with a width above zero, so dividing by
// it stays defined.
TEST(Minimap, FitsASquareRoundTheRoadsWithItsMargin) {
  hud::MapView v = hud::fit_view({{{0, 0}, {100, 0}}, {{100, 0}, {100, 40}}}, 10);
  EXPECT_NEAR(v.lo.x, -10, kEps);
  EXPECT_NEAR(v.hi.x, 110, kEps);
  // The narrow side widens to a square about its middle.
  EXPECT_NEAR(v.hi.y - v.lo.y, 120, kEps);
  EXPECT_NEAR((v.hi.y + v.lo.y) / 2, 20, kEps);
  hud::MapView none = hud::fit_view({}, 10);
  EXPECT_GT(none.hi.x - none.lo.x, 0);
}

// World x maps to the right and world z upwards, so v is 1 - z / 100 in this view. A marker past
// the inset slides along the line from the centre until it is 0.45 away on its longer axis. For
// (-50, 200) the offset from the centre is (-1, -1.5); scaled by 0.45 / 1.5 = 0.3 it becomes
// (-0.3, -0.45), which lands on (0.2, 0.05).
TEST(Minimap, ProjectsNorthUpAndHoldsFarMarkersAtTheEdgeTowardsThem) {
  hud::MapView v{{0, 0}, {100, 100}};
  struct Case {
    Vec3 world;
    Vec2 uv;
    bool clipped;
  };
  const Case cases[] = {
      {{50, 0, 50}, {0.5f, 0.5f}, false},
      {{0, 5, 100}, {0, 0}, true},        // the north-west corner lies past the inset
      {{90, 0, 10}, {0.9f, 0.9f}, false},  // east and south: right and down
      {{250, 0, 50}, {0.95f, 0.5f}, true},  // far east: on the right edge, level with the centre
      {{-50, 0, 150}, {0.05f, 0.05f}, true},  // far north-west on the diagonal: the corner
      {{-50, 0, 200}, {0.2f, 0.05f}, true},   // steeper: the top edge
      {{50, 0, -950}, {0.5f, 0.95f}, true},
      {{200, 0, 0}, {0.95f, 0.5f + 0.5f * 0.45f / 1.5f}, true},  // the line from the centre keeps its slope
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.z);
    hud::MapPoint p = hud::project(v, c.world, 0.05f);
    // The corner row lists its raw map position, (0, 0), instead of the clipped one, so it is
    // checked here against the inset corner.
    if (c.clipped && c.uv.x == 0) {
      EXPECT_TRUE(p.clipped);
      EXPECT_NEAR(p.uv.x, 0.05f, kEps);
      EXPECT_NEAR(p.uv.y, 0.05f, kEps);
      continue;
    }
    EXPECT_NEAR(p.uv.x, c.uv.x, kEps);
    EXPECT_NEAR(p.uv.y, c.uv.y, kEps);
    EXPECT_EQ(p.clipped, c.clipped);
  }
  // Nonsense positions land in the middle, flagged, instead of off the screen.
  hud::MapPoint bad = hud::project(v, {INFINITY, 0, 0}, 0.05f);
  EXPECT_TRUE(bad.clipped);
  EXPECT_TRUE(std::isfinite(bad.uv.x));
}

// Sixteen frames cover the circle in steps of 22.5 degrees, rounded to the nearest: east is 90 /
// 22.5 = 4. The heading (-0.2, 1) is about 11.3 degrees west of north, just over half a step, so
// it takes frame 15 and not 0. Height is ignored, and a forward vector pointing straight up has no
// heading and falls back to frame 0.
TEST(Minimap, PlayerArrowFrameFollowsTheHeadingClockwiseFromNorth) {
  struct Case {
    Vec3 forward;
    int frame;
  };
  const Case cases[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 4}, {{0, 0, -1}, 8}, {{-1, 0, 0}, 12},
                        {{1, 0, 1}, 2}, {{-0.2f, 0, 1}, 15}, {{0, 1, 0}, 0}, {{0.1f, -0.5f, 1}, 0}};
  for (const Case& c : cases) EXPECT_EQ(hud::heading_frame(c.forward), c.frame) << c.forward.x << "," << c.forward.z;
}

TEST(Minimap, RoadsAreDrawnWhereTheyRunAndNowhereElse) {
  hud::MapView v{{0, 0}, {100, 100}};
  hud::RoadStyle style;
  style.road_width = 10;
  // One road along x at z = 50 (the middle row), from x = 20 to 80.
  engine::gen::Image img = hud::draw_roads({{{20, 50}, {80, 50}}}, v, 100, style);
  ASSERT_EQ(img.width, 100);
  // Sums red, green and blue, so the range is 0 to 765: a road must come out nearly white and the
  // ground dark.
  auto brightness = [&](int x, int y) { return img.pixel(x, y)[0] + img.pixel(x, y)[1] + img.pixel(x, y)[2]; };
  EXPECT_GT(brightness(50, 50), 600);  // on the road
  EXPECT_GT(brightness(21, 50), 600);
  EXPECT_LT(brightness(50, 20), 200);  // the ground
  // Pixel 95 lies 15 past the end at x = 80, further than half the road's width, so a rounded road
  // end would not reach it either.
  EXPECT_LT(brightness(95, 50), 200);  // past the road's end
  EXPECT_GT(img.pixel(50, 20)[3], 150);  // the ground is not see-through
}

class MinimapScene : public GameWorld {};

TEST_F(MinimapScene, MarkersSitOverTheMapAndGoWithTheirObjects) {
  Minimap* mm = nullptr;
  engine::GameObject *player = nullptr, *rival = nullptr, *goal = nullptr, *map = nullptr;
  build([&](engine::World&) {
    engine::GameObject* canvas = object("Canvas");
    canvas->add<engine::Canvas>();
    map = object("Map", canvas);
    map->add<engine::RectTransform>()->size = {200, 200, 0};
    auto* img = map->add<engine::Image>();
    player = object("Player");
    player->local().position = {10, 0, 0};
    player->local().rotation = engine::Quat::axis_angle({0, 1, 0}, 3.14159265f / 2);  // east
    rival = object("Rival");
    rival->local().position = {0, 0, 30};
    goal = object("Goal");
    goal->local().position = {5000, 0, 0};
    mm = canvas->add<Minimap>();
    mm->map = img;
    mm->player = player;
    mm->opponents = {rival};
    mm->target = goal;
    // Without a margin the square of roads below makes the view exactly 80 units wide, from -40 to
    // 40. A marker's anchor is then 0.5 plus its offset / 80.
    mm->margin = 0;
    mm->set_roads({{{-40, -40}, {40, -40}, {40, 40}, {-40, 40}, {-40, -40}}});
  });
  frames(1);
  EXPECT_EQ(map->get<engine::Image>()->picture, mm->map_picture());
  ASSERT_TRUE(engine::gen::registered_picture(mm->map_picture()));
  auto marker = [&](int i) { return map->child("Marker" + std::to_string(i)); };
  // Opponent first, then the target, the player last (drawn on top).
  ASSERT_TRUE(marker(0) && marker(1) && marker(2));
  EXPECT_EQ(marker(0)->get<engine::Image>()->picture, "hud.marker.opponent");
  // The rival is 30 north of the centre and north is up, so y gets smaller: 0.5 - 30 / 80 = 0.125.
  EXPECT_NEAR(marker(0)->get<engine::RectTransform>()->anchor_min.y, 0.5f - 30.0f / 80, kEps);
  EXPECT_EQ(marker(1)->get<engine::Image>()->picture, "hud.marker.target");
  // The goal at x = 5000 is far outside the view and is held at the right edge, edge_inset short
  // of the border.
  EXPECT_NEAR(marker(1)->get<engine::RectTransform>()->anchor_min.x, 1 - mm->edge_inset, kEps);
  // The suffix is the heading frame: the player was turned a quarter to the east, which is frame
  // 4.
  EXPECT_EQ(marker(2)->get<engine::Image>()->picture, "hud.marker.player.4");
  EXPECT_NEAR(marker(2)->get<engine::RectTransform>()->anchor_min.x, 0.5f + 10.0f / 80, kEps);

  // The opponent leaves: one marker fewer, the rest move up a slot.
  rival->set_active(false);
  goal->set_active(false);
  frames(1);
  EXPECT_EQ(marker(0)->get<engine::Image>()->picture, "hud.marker.player.4");
  // Slots that are no longer needed are switched off but stay as children of the map, ready for
  // use when markers come back.
  EXPECT_FALSE(marker(1)->active_self());
  EXPECT_FALSE(marker(2)->active_self());
}

// The children of a road object, in order, are the points of its line. Their x runs from 0 to 100
// and, with the margin of 5, the view from -5 to 105; z spans less and does not set the size.
TEST_F(MinimapScene, ScenePointsBuildTheRoadsAndAChangedNetworkGetsANewPicture) {
  Minimap* mm = nullptr;
  build([&](engine::World&) {
    engine::GameObject* canvas = object("Canvas");
    canvas->add<engine::Canvas>();
    engine::GameObject* map = object("Map", canvas);
    map->add<engine::RectTransform>();
    engine::GameObject* road = object("Road");
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{100, 0, 0}, Vec3{100, 0, 60}}) object("P", road)->local().position = p;
    mm = canvas->add<Minimap>();
    mm->map = map->add<engine::Image>();
    mm->roads = {road};
    mm->margin = 5;
  });
  frames(1);
  EXPECT_NEAR(mm->view().lo.x, -5, kEps);
  EXPECT_NEAR(mm->view().hi.x, 105, kEps);
  // Kept as a copy to compare with. Pictures are looked up by name, so new roads need a new name
  // for the image to stop showing the old ones. The name changes inside set_roads, before another
  // frame runs.
  std::string first = mm->map_picture();
  mm->set_roads({{{0, 0}, {10, 0}}});
  EXPECT_NE(mm->map_picture(), first);
}

// The turn is about the vertical axis alone, so the nose stays level however high the target is.
// In the last case the offset (3, 40, 4) loses its height and becomes (0.6, 0, 0.8).
TEST(GuidanceArrow, PointsItsNoseAtTheTargetOnTheGround) {
  struct Case {
    Vec3 from, to;
  };
  const Case cases[] = {{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 5, -10}},
                        {{3, 1, 3}, {-7, 0, 3}}, {{0, 0, 0}, {-4, 0, -3}}, {{10, 0, 10}, {13, 40, 14}}};
  for (const Case& c : cases) {
    Vec3 nose = hud::yaw_towards(c.from, c.to).rotate({0, 0, 1});
    Vec3 want = Vec3{c.to.x - c.from.x, 0, c.to.z - c.from.z}.normalized();
    EXPECT_NEAR(nose.x, want.x, kEps);
    EXPECT_NEAR(nose.y, 0, kEps);
    EXPECT_NEAR(nose.z, want.z, kEps);
  }
  // The target is right above the start, so there is no direction on the ground and the result is
  // no turn at all, not a NaN from normalizing a zero vector.
  engine::Quat same = hud::yaw_towards({1, 0, 1}, {1, 9, 1});
  EXPECT_EQ(same, engine::Quat{});
}

class ArrowScene : public GameWorld {};

TEST_F(ArrowScene, FloatsOverTheCarTowardsTheTargetAndGoesOnArrival) {
  GuidanceArrow* arrow = nullptr;
  engine::GameObject *car = nullptr, *goal = nullptr;
  build([&](engine::World&) {
    car = object("Car");
    car->local().position = {5, 0, 5};
    goal = object("Goal");
    goal->local().position = {5, 0, -95};
    engine::GameObject* a = object("Arrow");
    a->add<engine::MeshRenderer>()->mesh = "arrow";
    arrow = a->add<GuidanceArrow>();
    arrow->car = car;
    arrow->target = goal;
    // With bob at 0 the arrow's y can be compared with height directly, whatever the time of the
    // frame.
    arrow->bob = 0;
  });
  frames(1);
  EXPECT_TRUE(arrow->showing());
  EXPECT_TRUE(arrow->object().get<engine::MeshRenderer>()->enabled());
  EXPECT_NEAR(arrow->object().position().y, arrow->height, kEps);
  EXPECT_NEAR(arrow->object().forward().z, -1, kEps);
  // The goal is at z = -95, so the car is now 5 away from it; it started 100 away.
  car->local().position = {5, 0, -90};  // within arrive_distance
  frames(1);
  EXPECT_FALSE(arrow->showing());
  EXPECT_FALSE(arrow->object().get<engine::MeshRenderer>()->enabled());
  // Arrival is judged anew as the car moves: once it is far away again, the arrow returns. A
  // target that is switched off hides it at any distance.
  car->local().position = {5, 0, 5};
  frames(1);
  EXPECT_TRUE(arrow->showing());
  goal->set_active(false);
  frames(1);
  EXPECT_FALSE(arrow->showing());
}

// Progress is the index of the first route point still ahead, from 0 up to the route's size, which
// means finished. At (-1, 19) the car is nearest to the second leg, so point 2 is still ahead. At
// (1, 19) it is 1 unit from both legs and counts as on the last one, so the answer is 3.
TEST(RouteLine, ProgressDropsPassedPointsForGoodAndTheBandStartsAtTheCar) {
  std::vector<Vec3> route{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {10, 0, 20}};
  // A drive along the route: where the car is, and the first point still ahead after it.
  struct Step {
    Vec3 car;
    std::size_t first;
  };
  const Step drive[] = {{{0, 0, -5}, 0}, {{0, 0, 4}, 1},  {{0, 0, 11}, 2}, {{-1, 0, 19}, 2}, {{1, 0, 19}, 3},
                        {{8, 0, 21}, 3}, {{12, 0, 20}, 4}, {{0, 0, 1}, 4}};  // back at the start: still done
  std::size_t done = 0;
  for (const Step& s : drive) {
    SCOPED_TRACE(testing::Message() << s.car.x << "," << s.car.z);
    // The last answer goes into the next call, and that is what keeps passed points dropped: the
    // final step is back near the start and still returns 4.
    done = hud::route_progress(route, s.car, done);
    EXPECT_EQ(done, s.first);
    std::vector<Vec3> ahead = hud::route_ahead(route, s.car, done);
    if (done == route.size()) {
      EXPECT_TRUE(ahead.empty());
      continue;
    }
    // The line ahead is the car's own position followed by the points left: with 1 of 4 points
    // passed, 1 + 4 - 1 = 4.
    ASSERT_EQ(ahead.size(), 1 + route.size() - done);
    EXPECT_EQ(ahead[0].x, s.car.x);
    EXPECT_EQ(ahead[0].z, s.car.z);
    EXPECT_EQ(ahead[1], route[done]);
    EXPECT_EQ(ahead.back(), route.back());
  }
  // A car far off beside the route is headed for its nearest point, not dropped past it.
  EXPECT_EQ(hud::route_progress(route, {-50, 0, 10}, 0), 1u);
  EXPECT_EQ(hud::route_progress({}, {1, 2, 3}, 0), 0u);
  EXPECT_TRUE(hud::route_ahead({}, {1, 2, 3}, 0).empty());
}

class RouteScene : public GameWorld {};

TEST_F(RouteScene, BandFollowsTheRouteFromCodeAndClears) {
  RouteLine* line = nullptr;
  build([&](engine::World&) { line = object("Route")->add<RouteLine>(); });
  line->set_route({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  frames(1);
  // Three points make two segments. No car is set here, so the band begins at the route's first
  // point.
  EXPECT_EQ(line->segments_shown(), 2);
  engine::GameObject* holder = line->object().child("Line");
  ASSERT_TRUE(holder);
  // The second segment runs from (0, 10) to (10, 10). Its bar sits at the middle, x = 5, is
  // stretched along its own z to the length of 10, and is turned so that its z faces along x.
  engine::GameObject* bar = holder->child("Bar1");
  ASSERT_TRUE(bar && bar->active_self());
  EXPECT_NEAR(bar->position().x, 5, kEps);
  EXPECT_NEAR(bar->position().y, line->lift, kEps);
  EXPECT_NEAR(bar->local().scale.z, 10, kEps);
  EXPECT_NEAR(bar->forward().x, 1, kEps);
  line->clear_route();
  frames(1);
  EXPECT_EQ(line->segments_shown(), 0);
  // Clearing switches the bars off and leaves them under the holder, so the check goes through the
  // children and does not expect an empty list.
  for (engine::GameObject* c : holder->children()) EXPECT_FALSE(c->active_self()) << c->name();
}

class MissionTargetScene : public GameWorld {};

// The mission picks the first active object in targets and hands it to the arrow and the route
// line, switching both on. With no active target, or when the mission itself is switched off, it
// switches both off again.
TEST_F(MissionTargetScene, ArrowLineAndMapFollowTheFirstActiveTargetAndLetGoWithoutOne) {
  MissionTarget* mission = nullptr;
  GuidanceArrow* arrow = nullptr;
  RouteLine* line = nullptr;
  engine::GameObject *car = nullptr, *first = nullptr, *second = nullptr;
  build([&](engine::World&) {
    car = object("Car");
    car->add<engine::Rigidbody>();
    car->add<vehicle::Car>();  // takes the player's input
    first = object("Checkpoint1");
    first->local().position = {0, 0, 80};
    second = object("Finish");
    second->local().position = {60, 0, 80};
    engine::GameObject* a = object("Arrow");
    a->add<engine::MeshRenderer>()->mesh = "arrow";
    arrow = a->add<GuidanceArrow>();
    a->set_active(false);  // the scene keeps it off until a mission wants it
    line = object("Route")->add<RouteLine>();
    line->object().set_active(false);
    mission = object("Mission")->add<MissionTarget>();
    mission->targets = {first, second};  // arrow and line found by their types
  });
  frames(2);
  EXPECT_EQ(mission->current(), first);
  EXPECT_TRUE(arrow->object().active_self());
  EXPECT_EQ(arrow->target.get(), first);
  // The test sets no car on the arrow; the mission finds the one that takes the player's input and
  // passes it on.
  EXPECT_EQ(arrow->car.get(), car);
  ASSERT_TRUE(line->object().active_self());
  ASSERT_FALSE(line->points().empty());
  // The route has to end exactly at the target; the points on the way are left open here.
  EXPECT_EQ(line->points().back(), first->position());

  first->set_active(false);  // passed: the next one takes over
  frames(2);
  EXPECT_EQ(arrow->target.get(), second);
  EXPECT_EQ(line->points().back(), second->position());

  second->set_active(false);
  frames(1);
  EXPECT_EQ(mission->current(), nullptr);
  EXPECT_FALSE(arrow->object().active_self());
  EXPECT_FALSE(line->object().active_self());

  second->set_active(true);  // a mission switched off mid-way lets go too
  frames(1);
  EXPECT_TRUE(arrow->object().active_self());
  // Once its object is off the mission gets no more updates, so letting go cannot depend on its
  // usual frame step. The route must be emptied too, not just hidden.
  mission->object().set_active(false);
  frames(1);
  EXPECT_FALSE(arrow->object().active_self());
  EXPECT_TRUE(line->points().empty());
}

class LookScene : public GameWorld {};

TEST_F(LookScene, PedalPictureSinksWhileHeldAndTheWheelTurnsWithItsDrag) {
  engine::Button* gas = nullptr;
  engine::Slider* drag = nullptr;
  engine::Image *pedal = nullptr, *wheel = nullptr;
  build([&](engine::World&) {
    engine::GameObject* canvas = object("Canvas");
    canvas->add<engine::Canvas>();
    engine::GameObject* g = object("Gas", canvas);
    g->add<engine::RectTransform>();
    pedal = g->add<engine::Image>();
    pedal->picture = "hud.pedal.gas";
    gas = g->add<engine::Button>();
    // PressedLook is given no picture names: it adds ".pressed" to the name the image already has
    // while the button is held, and puts the plain name back afterwards.
    g->add<PressedLook>();
    engine::GameObject* w = object("Wheel", canvas);
    w->add<engine::RectTransform>();
    wheel = w->add<engine::Image>();
    drag = w->add<engine::Slider>();
    w->add<WheelLook>()->wheel = drag;
  });
  frames(1);
  EXPECT_EQ(pedal->picture, "hud.pedal.gas");
  gas->begin_hold();
  frames(1);
  EXPECT_EQ(pedal->picture, "hud.pedal.gas.pressed");
  gas->end_hold();
  frames(1);
  EXPECT_EQ(pedal->picture, "hud.pedal.gas");

  // The drag value from 0 to 1 is spread over frames 0 to 8 and rounded: 0.6 * 8 = 4.8 gives frame
  // 5, and 0.56 * 8 = 4.48 gives frame 4. The middle value 0.5 is the straight wheel, frame 4.
  const std::pair<float, int> turns[] = {{0.5f, hud::kWheelFrames / 2}, {0, 0}, {1, hud::kWheelFrames - 1}, {0.6f, 5}, {0.56f, 4}};
  for (auto [value, frame] : turns) {
    drag->set_value(value);
    frames(1);
    EXPECT_EQ(wheel->picture, "hud.wheel." + std::to_string(frame)) << value;
  }
  // A NaN would be undefined when cast to an int, so it is mapped to the straight wheel.
  EXPECT_EQ(hud::wheel_frame(NAN), hud::kWheelFrames / 2);
}

TEST_F(LookScene, TiltPointerShowsTheSteeringTheControlsAskFor) {
  vehicle::DrivingControls* controls = nullptr;
  engine::RectTransform* pointer = nullptr;
  // The settings are shared by the whole program, so the mode set here has to be put back at the
  // end, or later tests would run with tilt steering.
  vehicle::settings().input_mode = vehicle::InputMode::tilt;
  build([&](engine::World&) {
    engine::GameObject* canvas = object("Controls");
    canvas->add<engine::Canvas>();
    controls = canvas->add<vehicle::DrivingControls>();
    engine::GameObject* track = object("Track", canvas);
    track->add<engine::RectTransform>();
    engine::GameObject* p = object("Pointer", track);
    pointer = p->add<engine::RectTransform>();
    auto* look = canvas->add<TiltLook>();
    look->controls = controls;
    look->pointer = p;
  });
  // Tilt is doubled, loses a dead zone of 0.06 and is stretched back to the full range by dividing
  // by 0.94. For 0.25 that is (0.5 - 0.06) / 0.94 = 0.468, and half of it added to the centre puts
  // the pointer at about 0.734. Tilts of -2 and 3 are held at the ends of the track.
  const std::pair<float, float> tilts[] = {{0, 0.5f}, {0.25f, 0.5f + 0.5f * (0.5f - 0.06f) / 0.94f}, {-2, 0}, {3, 1}};
  for (auto [tilt, x] : tilts) {
    engine::input_sources(world).tilt = tilt;
    frames(1);
    EXPECT_NEAR(pointer->anchor_min.x, x, 1e-4f) << tilt;
    // Equal anchors pin the pointer to one spot; if they differed, it would stretch with the
    // track.
    EXPECT_EQ(pointer->anchor_min.x, pointer->anchor_max.x);
  }
  engine::input_sources(world).tilt.reset();
  vehicle::settings() = vehicle::Settings{};
}

TEST(HudPictures, EveryNamedPictureIsDrawnAndPressedLooksDiffer) {
  std::vector<std::string> names = {"hud.dial", "hud.dial_arc", "hud.dial_tip", "hud.map_frame", "hud.marker.opponent",
                                    "hud.marker.police", "hud.marker.target", "hud.tilt.marker", "hud.tilt.track",
                                    "hud.marker.next"};
  for (const char* m : {"race", "driving", "pickup", "drift", "destruction", "narrow", "checkpoint", "police", "car"})
    names.push_back(std::string("hud.marker.offer.") + m);
  EXPECT_FALSE(engine::gen::registered_picture("hud.marker.offer.nowhere")) << "an unknown mission has no pin";
  EXPECT_NE(engine::gen::registered_picture("hud.marker.offer.race")->rgba,
            engine::gen::registered_picture("hud.marker.offer.police")->rgba);
  for (int i = 0; i < hud::kHeadingFrames; ++i) names.push_back("hud.marker.player." + std::to_string(i));
  for (int i = 0; i < hud::kWheelFrames; ++i) names.push_back("hud.wheel." + std::to_string(i));
  for (const char* control : {"hud.pedal.gas", "hud.pedal.brake", "hud.handbrake", "hud.arrow.left", "hud.arrow.right"}) {
    names.push_back(control);
    auto normal = engine::gen::registered_picture(control);
    auto pressed = engine::gen::registered_picture(std::string(control) + ".pressed");
    // An assert, because the next line reads through both pointers and a missing picture would
    // crash the run instead of failing the test.
    ASSERT_TRUE(normal && pressed) << control;
    EXPECT_NE(normal->rgba, pressed->rgba) << control;
  }
  for (const std::string& n : names) {
    auto img = engine::gen::registered_picture(n);
    ASSERT_TRUE(img) << n;
    ASSERT_GT(img->width, 0);
    int opaque = 0;
    // Pixels are four bytes with alpha last, so counting starts at byte 3 and moves on by 4. More
    // than 20 pixels that are over half opaque are enough to call a picture drawn.
    for (std::size_t i = 3; i < img->rgba.size(); i += 4) opaque += img->rgba[i] > 128;
    EXPECT_GT(opaque, 20) << n << " is blank";
  }
  // A suffix such as "@48" asks for a size in pixels; without one the picture has its own default
  // size, 192 high for the pedal.
  EXPECT_EQ(engine::gen::registered_picture("hud.dial@48")->width, 48);
  EXPECT_EQ(engine::gen::registered_picture("hud.pedal.gas")->height, 192);
  // Turned frames really turn: the leftmost and rightmost wheels differ.
  EXPECT_NE(engine::gen::registered_picture("hud.wheel.0")->rgba, engine::gen::registered_picture("hud.wheel.8")->rgba);
  // The wheel frames end at 8 and the player headings at 15, so the next number must find nothing.
  // Sizes that are too small, too large or not a number are refused as well, without falling back
  // to the default size.
  for (const char* bad : {"hud.nothing", "hud.wheel.9", "hud.marker.player.16", "hud.dial@8", "hud.dial@99999", "hud.dial@x"})
    EXPECT_FALSE(engine::gen::registered_picture(bad)) << bad;
}

}  // namespace
