// The renderer against a real GL context: shaders in both dialects, what a lit, shadowed scene
// looks like where it must, instancing's draw-call cost, and the UI layer's shapes and fills.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "art/car.h"
#include "engine/gen/image.h"
#include "engine/gen/mesh.h"
#include "engine/render/frame_compositor.h"
#include "engine/render/gl_util.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/window/screenshot.h"
#include "tests/window/gl_fixture.h"

using namespace engine;
using namespace engine::render;

namespace test_window {
namespace {

int brightness(const std::uint8_t* p) { return p[0] + p[1] + p[2]; }

std::optional<Picture> test_pictures(const std::string& name) {
  if (name == "quad4") {
    // Four flat quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    Picture p{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        std::uint8_t* o = &p.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4];
        bool right = x >= 32, bottom = y >= 32;
        o[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
        o[1] = (right && !bottom) || (right && bottom) ? 255 : 0;
        o[2] = (!right && bottom) || (right && bottom) ? 255 : 0;
        o[3] = 255;
      }
    return p;
  }
  if (name == "dot") {
    // Clear but for a white 8x8 square in the middle: a picture with a wide transparent margin.
    Picture p{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0)};
    for (int y = 28; y < 36; ++y)
      for (int x = 28; x < 36; ++x) std::fill_n(&p.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4], 4, 255);
    return p;
  }
  if (auto img = gen::image_by_name(name)) return Picture{img->width, img->height, img->rgba};
  return std::nullopt;
}

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void clear_to(float r, float g, float b) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST_F(GlTest, EveryShaderBuildsForDesktopAndPhones) {
  std::vector<ShaderSource> all = scene_shader_sources();
  for (auto& s : ui_shader_sources()) all.push_back(s);
  for (auto& s : compositor_shader_sources()) all.push_back(s);
  ASSERT_FALSE(all.empty());
  for (const ShaderSource& s : all)
    for (GlslDialect d : {GlslDialect::desktop_330, GlslDialect::es_300}) {
      GLuint p = build_program(s.name, s.vertex, s.fragment, d);
      EXPECT_NE(p, 0u) << s.name << (d == GlslDialect::es_300 ? " as GLSL ES 3.0" : " as GLSL 3.30");
      if (p) glDeleteProgram(p);
    }
}

// A red box on a grey ground under a sun from the -X side: sky above, the box in the middle, its
// shadow on the +X side darker than open ground.
struct SceneCase {
  RenderScene scene;
  Mat4 view_proj;
};

SceneCase box_scene(int w, int h) {
  SceneCase c;
  RenderScene& s = c.scene;
  s.view.eye = {0, 7, -12};
  s.view.rotation = look_rotation(Vec3{0, 1, 0} - s.view.eye);
  s.view.fov_y_deg = 50;
  SunLight sun;
  sun.direction = Vec3{1, -1.2f, 0}.normalized();
  sun.intensity = 1.1f;
  s.sun = sun;
  DrawItem ground{"plane.60", "", Mat4::pose({0, 0, 0}, {}, {1, 1, 1}), {0.6f, 0.6f, 0.6f, 1}, false};
  DrawItem box{"box", "", Mat4::pose({0, 1, 0}, {}, {2, 2, 2}), {0.9f, 0.1f, 0.1f, 1}, true};
  s.items = {ground, box};
  Vec3 fwd = s.view.rotation.rotate({0, 0, 1}), up = s.view.rotation.rotate({0, 1, 0});
  c.view_proj = Mat4::perspective(s.view.fov_y_deg * 3.14159265f / 180, static_cast<float>(w) / static_cast<float>(h),
                                  s.view.near_z, s.view.far_z) *
                Mat4::look_along(s.view.eye, fwd, up);
  return c;
}

std::pair<int, int> to_pixel(const Mat4& vp, Vec3 p, int w, int h) {
  Vec3 n = vp.transform_point(p);
  return {static_cast<int>((n.x * 0.5f + 0.5f) * static_cast<float>(w)), static_cast<int>((0.5f - n.y * 0.5f) * static_cast<float>(h))};
}

TEST_F(GlTest, SceneShowsSkyLitBoxAndItsShadow) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  SceneCase c = box_scene(w, h);
  clear_to(0, 0, 0);
  r.render(c.scene, w, h);
  Frame f = read_frame();
  if (std::getenv("CITYDRIVE_TEST_PNG")) engine::window::write_png("/tmp/render_box.png", f.width, f.height, f.rgba);

  const std::uint8_t* sky = f.at(w / 2, 2);
  EXPECT_GT(sky[2], sky[0]) << "sky is blue at the top";
  EXPECT_GT(sky[2], 150);

  auto [bx, by] = to_pixel(c.view_proj, {0, 1.2f, -1.0f}, w, h);  // front face of the box
  const std::uint8_t* boxp = f.at(bx, by);
  EXPECT_GT(boxp[0], 2 * boxp[1]) << "box face is red";

  auto [sx, sy] = to_pixel(c.view_proj, {1.6f, 0, 0}, w, h);   // in the shadow on +X
  auto [lx, ly] = to_pixel(c.view_proj, {-3.5f, 0, 0}, w, h);  // open ground on -X
  int shadowed = brightness(f.at(sx, sy)), lit = brightness(f.at(lx, ly));
  EXPECT_LT(shadowed * 10, lit * 8) << "shadow " << shadowed << " vs lit " << lit;

  // Drawn again from the kept shadow map: the shadow is still there.
  clear_to(0, 0, 0);
  r.render(c.scene, w, h);
  ASSERT_FALSE(r.shadow_redrawn());
  Frame again = read_frame();
  EXPECT_LT(brightness(again.at(sx, sy)) * 10, brightness(again.at(lx, ly)) * 8);

  // The same scene without the sun's shadows lights that spot like the open ground.
  c.scene.sun->shadows = false;
  clear_to(0, 0, 0);
  r.render(c.scene, w, h);
  Frame g = read_frame();
  EXPECT_GT(brightness(g.at(sx, sy)) * 10, lit * 9);
}

TEST(WaterMirror, ReflectionMatrixMirrorsAboutThePlaneAndObliqueNearClipsWhatIsUnder) {
  // A tilted plane through (1, 2, 3).
  Vec3 point{1, 2, 3}, normal = Vec3{0.3f, 1, -0.2f}.normalized();
  Mat4 r = Mat4::reflection(point, normal);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{5, 7, -2}, Vec3{1, 2, 3}, point + normal * 4}) {
    Vec3 q = r.transform_point(p);
    float before = dot(p - point, normal), after = dot(q - point, normal);
    EXPECT_NEAR(after, -before, 1e-4f);  // same distance, other side
    Vec3 along = (q - p) - normal * dot(q - p, normal);
    EXPECT_NEAR(along.length(), 0, 1e-4f);  // straight across
    Vec3 back = r.transform_point(q);
    EXPECT_NEAR((back - p).length(), 0, 1e-4f);
  }
  // The water at y = 1, a camera 5 m above it looking level: mirrored, it sits 3 m under the water.
  Mat4 mirror = Mat4::reflection({0, 1, 0}, {0, 1, 0});
  Vec3 eye{0, 6, 0};
  Vec3 mirrored_eye = mirror.transform_point(eye);
  EXPECT_NEAR(mirrored_eye.y, -4, 1e-5f);
  Mat4 view = Mat4::look_along(mirrored_eye, {0, 0, 1}, {0, 1, 0});
  Mat4 proj = Mat4::perspective(1.0f, 16.0f / 9, 0.3f, 500);
  const float world_plane[4] = {0, 1, 0, -1};
  float plane[4];
  view.transform_plane(world_plane, plane);
  // In view space the plane still holds the water's points.
  Vec3 on_water = view.transform_point({3, 1, 25});
  EXPECT_NEAR(plane[0] * on_water.x + plane[1] * on_water.y + plane[2] * on_water.z + plane[3], 0, 1e-3f);
  Mat4 clip = Mat4::oblique_near(proj, plane) * view;
  auto ndc_z = [&](Vec3 p) { return clip.transform_point(p).z; };
  EXPECT_NEAR(ndc_z({0, 1, 20}), -1, 1e-3f);                 // on the water: the near plane
  EXPECT_GT(ndc_z({0, 3, 20}), -1);                          // above it: kept
  EXPECT_LT(ndc_z({0, 3, 20}), 1);
  EXPECT_LT(ndc_z({0, 0.5f, 20}), -1);                       // under it: clipped
  // Depth still grows along each line of sight, so the depth test works as before.
  Vec3 dir = Vec3{0.1f, 0.3f, 1}.normalized();
  EXPECT_LT(ndc_z(mirrored_eye + dir * 20), ndc_z(mirrored_eye + dir * 40));
  EXPECT_LT(ndc_z(mirrored_eye + dir * 40), ndc_z(mirrored_eye + dir * 80));
  // The oblique matrix keeps where things land on the screen.
  Vec3 a = clip.transform_point({2, 3, 30}), b = (proj * view).transform_point({2, 3, 30});
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

// A dark water surface with a vivid sky: looking straight down it shows its own colour, towards
// the horizon it mirrors the sky; its ripples move with time.
TEST_F(GlTest, WaterShowsItsColourBelowAndMirrorsTheSkyAtAGrazingAngle) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  RenderScene s;
  s.environment.sky_horizon = {1, 0.2f, 0.9f, 1};  // a magenta horizon the water cannot have of its own
  s.environment.sky_zenith = {0.9f, 0.1f, 0.8f, 1};
  s.environment.fog_density = 0;
  s.items = {{"water.400x400", "", Mat4::pose({0, 0, 0}, {}, {1, 1, 1}), {0.02f, 0.15f, 0.2f, 1}, false}};
  auto look = [&](Vec3 eye, Vec3 at, double seconds) {
    s.view.eye = eye;
    s.view.rotation = look_rotation(at - eye);
    s.seconds = seconds;
    clear_to(0, 0, 0);
    r.render(s, w, h);
    return read_frame();
  };
  Frame down = look({0, 30, 0}, {0, 0, 0.01f}, 0);
  const std::uint8_t* below = down.at(w / 2, h / 2);
  EXPECT_GT(below[2], below[0]) << "looking down: the water's blue-green, not the sky";
  Frame grazing = look({0, 1.5f, 0}, {0, 1.2f, 60}, 0);
  if (std::getenv("CITYDRIVE_TEST_PNG")) engine::window::write_png("/tmp/render_water.png", grazing.width, grazing.height, grazing.rgba);
  // Averaged along a row just under the horizon, across the ripples.
  int red = 0, green = 0;
  for (int x = 0; x < w; ++x) red += grazing.at(x, h * 53 / 100)[0], green += grazing.at(x, h * 53 / 100)[1];
  EXPECT_GT(red, green + 60 * w) << "near the horizon: the magenta sky, mirrored";
  Frame later = look({0, 1.5f, 0}, {0, 1.2f, 60}, 1.7);
  EXPECT_NE(grazing.rgba, later.rgba) << "the ripples move";
  EXPECT_EQ(r.drawn_instances(), 1u);
  EXPECT_TRUE(r.reflection_drawn());

  // A red tower beyond the water shows upside down in it; without the mirror pass it does not.
  s.items.push_back({"box", "", Mat4::pose({0, 10, 70}, {}, {8, 20, 2}), {0.95f, 0.05f, 0.05f, 1}, true});
  SunLight sun;
  sun.direction = Vec3{0, -0.5f, 1}.normalized();  // lights the tower's face towards the camera
  sun.shadows = false;
  s.sun = sun;
  auto red_below_horizon = [&](const Frame& f) {
    int n = 0;
    for (int y = h / 2 + 30; y < h * 3 / 5; ++y)  // under the tower's foot
      for (int x = w / 2 - 20; x < w / 2 + 20; ++x) {
        const std::uint8_t* p = f.at(x, y);
        n += p[0] > 90 && p[0] > 2 * p[1] && p[0] > p[2] + 30;
      }
    return n;
  };
  Frame mirrored = look({0, 2, 0}, {0, 2, 60}, 0);
  if (std::getenv("CITYDRIVE_TEST_PNG")) engine::window::write_png("/tmp/render_water_tower.png", mirrored.width, mirrored.height, mirrored.rgba);
  EXPECT_TRUE(r.reflection_drawn());
  EXPECT_GT(red_below_horizon(mirrored), 200);
  r.set_reflection_scale(0);
  Frame sky_only = look({0, 2, 0}, {0, 2, 60}, 0);
  EXPECT_FALSE(r.reflection_drawn());
  EXPECT_LT(red_below_horizon(sky_only), 20);
  // Under the surface there is no mirror to draw.
  r.set_reflection_scale(0.5f);
  look({0, -1, 0}, {0, -1, 60}, 0);
  EXPECT_FALSE(r.reflection_drawn());
  EXPECT_FALSE(r.mesh_known("water.0x5"));
  EXPECT_FALSE(r.mesh_known("water.12"));
}

TEST_F(GlTest, ThousandsOfBoxesCostOneDrawPerPass) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  RenderScene s = box_scene(w, h).scene;
  s.items.clear();
  // A tight block of small boxes, all in view and in the sun's shadow box.
  for (int i = 0; i < 2000; ++i)
    // NOLINTNEXTLINE(bugprone-integer-division): i / 50 is the grid row
    s.items.push_back({"box", "", Mat4::pose({static_cast<float>(i % 50) * 0.2f - 5, 0.05f, static_cast<float>(i / 50) * 0.2f - 4}, {}, {0.1f, 0.1f, 0.1f}),
                       {0.8f, 0.8f, 0.8f, 1}, true});
  frame_stats().reset();
  r.render(s, w, h);
  // Sky, one shadow batch, one colour batch.
  EXPECT_EQ(frame_stats().draw_calls, 3);
  EXPECT_EQ(r.drawn_instances(), 2000u);
  EXPECT_EQ(frame_stats().triangles, 1 + 2 * 2000 * 12);

  // A still frame keeps its shadow map: the colour pass alone is drawn.
  frame_stats().reset();
  r.render(s, w, h);
  EXPECT_FALSE(r.shadow_redrawn());
  EXPECT_EQ(frame_stats().draw_calls, 2);
  // One box moving redraws it.
  s.items[7].model.m[12] += 0.05f;
  r.render(s, w, h);
  EXPECT_TRUE(r.shadow_redrawn());

  // Behind the camera and far from the sun's box: culled from both passes.
  for (auto& item : s.items) item.model.m[14] -= 400;
  frame_stats().reset();
  r.render(s, w, h);
  EXPECT_EQ(r.drawn_instances(), 0u);
  EXPECT_TRUE(r.shadow_redrawn()) << "the casters left: the map is cleared";
  EXPECT_EQ(frame_stats().draw_calls, 1);
  EXPECT_EQ(frame_stats().triangles, 1);
}

// The box of box_scene stands still while a small one drives past beside it: once the box has
// stood still a while, only the moving one is drawn into the shadow map each frame, over the
// still casters' kept map, so the box's shadow stays and the mover casts its own.
TEST_F(GlTest, StillCastersKeepTheirShadowMapWhileOthersMove) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  SceneCase c = box_scene(w, h);
  c.scene.items.push_back({"box", "", Mat4{}, {0.1f, 0.1f, 0.9f, 1}, true});
  const long long box_tris = static_cast<long long>(gen::mesh_by_name("box")->triangle_count());
  auto mover_at = [&](float z) { c.scene.items.back().model = Mat4::pose({-4, 0.5f, z}, {}, {1, 1, 1}); };
  int still_redraws = 0;
  for (int frame = 0; frame < 60; ++frame) {
    mover_at(-3 + 0.1f * static_cast<float>(frame));
    frame_stats().reset();
    clear_to(0, 0, 0);
    r.render(c.scene, w, h);
    EXPECT_TRUE(r.shadow_redrawn()) << frame;
    if (frame >= 40) {
      EXPECT_FALSE(r.still_shadow_redrawn()) << frame;
      // The sky, the ground, the two boxes and the mover's shadow only.
      EXPECT_EQ(frame_stats().triangles, 1 + 2 + 2 * box_tris + box_tris) << frame;
    }
    still_redraws += r.still_shadow_redrawn();
  }
  EXPECT_LE(still_redraws, 3) << "the box joined the still casters once it had stood still";
  Frame f = read_frame();
  auto [sx, sy] = to_pixel(c.view_proj, {1.6f, 0, 0}, w, h);   // the still box's shadow
  auto [lx, ly] = to_pixel(c.view_proj, {-3.5f, 0, -5}, w, h);  // open ground
  EXPECT_LT(brightness(f.at(sx, sy)) * 10, brightness(f.at(lx, ly)) * 8);
  // The mover's shadow falls on its +X side (the sun comes from -X) where it stands now.
  auto [mx, my] = to_pixel(c.view_proj, {-3.0f, 0, 2.9f}, w, h);
  EXPECT_LT(brightness(f.at(mx, my)) * 10, brightness(f.at(lx, ly)) * 8);

  // The box moved: the still casters are drawn again, and the shadow follows it.
  c.scene.items[1].model = Mat4::pose({0, 1, -6}, {}, {2, 2, 2});
  clear_to(0, 0, 0);
  r.render(c.scene, w, h);
  EXPECT_TRUE(r.still_shadow_redrawn());
  Frame moved = read_frame();
  EXPECT_GT(brightness(moved.at(sx, sy)) * 10, brightness(moved.at(lx, ly)) * 9) << "no shadow left where the box stood";
}

TEST_F(GlTest, CarsCastShadowsFromTheirBodyAndPlainWheels) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  RenderScene s = box_scene(w, h).scene;
  s.items = {{"car.taxi", "", Mat4::pose({0, 0, 0}, {}, {1, 1, 1}), {1, 1, 1, 1}, true}};
  frame_stats().reset();
  r.render(s, w, h);
  auto tris = [](const char* name) { return static_cast<long long>(gen::mesh_by_name(name)->triangle_count()); };
  art::CarLayout layout = art::car_layout(art::CarStyle::taxi);
  std::string drum = "cylinder." + std::to_string(layout.wheel_radius) + "x" + std::to_string(layout.wheel_width);
  long long shadow = tris("car_body.taxi") + 4 * static_cast<long long>(gen::mesh_by_name(drum)->triangle_count());
  EXPECT_LT(shadow, tris("car.taxi") / 2);
  EXPECT_EQ(frame_stats().triangles, 1 + tris("car.taxi") + shadow);
}

TEST_F(GlTest, FarBuildingsAreDrawnWithTheirFarMesh) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  RenderSettings settings;
  settings.far_mesh_distance = 100;
  settings.distant_mesh_distance = 200;
  r.set_settings(settings);
  int w = window_->pixel_width(), h = window_->pixel_height();
  RenderScene s;
  s.view.eye = {0, 2, 0};
  s.environment.fog_density = 0;
  const char* name = "building.16x14.4.cream";
  auto tris = [](const std::string& n) { return static_cast<long long>(gen::mesh_by_name(n)->triangle_count()); };
  auto far_name = gen::far_mesh_name(name);
  ASSERT_TRUE(far_name.has_value());
  ASSERT_LT(tris(*far_name), tris(name) / 2) << "the far block is much lighter";
  auto drawn_at = [&](float z) {
    s.items = {{name, "", Mat4::pose({0, 0, z}, {}, {1, 1, 1}), {1, 1, 1, 1}, false}};
    frame_stats().reset();
    r.render(s, w, h);
    EXPECT_EQ(r.drawn_instances(), 1u) << z;
    return frame_stats().triangles - 1;  // less the sky
  };
  auto distant_name = gen::far_mesh_name(*far_name);
  ASSERT_TRUE(distant_name.has_value());
  ASSERT_LT(tris(*distant_name), tris(*far_name) / 2) << "the distant block is lighter still";
  EXPECT_EQ(drawn_at(60), tris(name)) << "near: every window frame and sill";
  EXPECT_EQ(drawn_at(150), tris(*far_name));
  EXPECT_EQ(drawn_at(300), tris(*distant_name)) << "past the distant distance";
  EXPECT_EQ(drawn_at(100), tris(name)) << "still near while part of it is within the distance";
}

// A red wall straight ahead of the eye against a magenta horizon: drawn within the draw
// distance, its colour while the fade has not begun, the sky's where it has nearly ended, and
// not drawn at all past it.
TEST_F(GlTest, NothingIsDrawnPastTheDrawDistanceAndItsEdgeFadesIntoTheSky) {
  for (bool per_pixel : {true, false}) {
  SCOPED_TRACE(per_pixel ? "lit per pixel" : "lit per vertex");
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  RenderSettings settings;
  settings.pixel_lighting = per_pixel;
  settings.draw_distance = 200;
  settings.draw_fade = 0.3f;  // from 140 m
  r.set_settings(settings);
  int w = window_->pixel_width(), h = window_->pixel_height();
  RenderScene s;
  s.view.eye = {0, 2, 0};
  s.environment.fog_density = 0;
  s.environment.sky_horizon = {1, 0.2f, 0.9f, 1};
  s.environment.sky_zenith = {0.9f, 0.1f, 0.8f, 1};
  auto centre_at = [&](std::optional<float> z) {
    s.items.clear();
    if (z) s.items.push_back({"box", "", Mat4::pose({0, 2, *z}, {}, {40, 40, 1}), {0.9f, 0.1f, 0.1f, 1}, false});
    clear_to(0, 0, 0);
    r.render(s, w, h);
    Frame f = read_frame();
    const std::uint8_t* p = f.at(w / 2, h / 2);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto sky = centre_at(std::nullopt);
  auto near = centre_at(100);
  EXPECT_EQ(r.drawn_instances(), 1u);
  EXPECT_LT(near[2], 60) << "before the fade: the wall's own red";
  auto edge = centre_at(198);
  EXPECT_EQ(r.drawn_instances(), 1u) << "its near side is within the distance";
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(edge[c], sky[c], 12) << "at the edge it is the sky behind it, channel " << c;
  centre_at(260);
  EXPECT_EQ(r.drawn_instances(), 0u);
  settings.draw_distance = 0;  // no limit
  r.set_settings(settings);
  centre_at(260);
  EXPECT_EQ(r.drawn_instances(), 1u);
  }
}

// The cheap path: lit per vertex, the box scene reads as it does lit per pixel without shadows
// (the sky, the box's red, its sunlit top brighter than its front turned from the sun, the
// ground), and
// no shadow map is drawn even when the sun casts.
TEST_F(GlTest, LightingPerVertexLightsTheSceneLikePerPixelButCastsNoShadows) {
  int w = window_->pixel_width(), h = window_->pixel_height();
  SceneCase c = box_scene(w, h);
  auto draw = [&](bool per_pixel, bool sun_shadows) {
    SceneRenderer r;
    EXPECT_TRUE(r.init(test_pictures));
    RenderSettings settings;
    settings.pixel_lighting = per_pixel;
    r.set_settings(settings);
    c.scene.sun->shadows = sun_shadows;
    clear_to(0, 0, 0);
    r.render(c.scene, w, h);
    EXPECT_EQ(r.shadow_instances() > 0, per_pixel && sun_shadows);
    return read_frame();
  };
  Frame pixel = draw(true, false);
  Frame vertex = draw(false, true);
  if (std::getenv("CITYDRIVE_TEST_PNG")) engine::window::write_png("/tmp/render_vertex_lit.png", vertex.width, vertex.height, vertex.rgba);
  auto [fx, fy] = to_pixel(c.view_proj, {0, 1.2f, -1.0f}, w, h);  // the box's front: no sun on it
  auto [sx, sy] = to_pixel(c.view_proj, {0, 2.0f, 0}, w, h);       // its top, in the sun
  auto [gx, gy] = to_pixel(c.view_proj, {1.6f, 0, 0}, w, h);    // ground where the box's shadow falls
  auto [ox, oy] = to_pixel(c.view_proj, {-3.5f, 0, 0}, w, h);   // open ground
  for (auto [x, y] : {std::pair{w / 2, 2}, std::pair{fx, fy}, std::pair{sx, sy}, std::pair{gx, gy}, std::pair{ox, oy}})
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(vertex.at(x, y)[k], pixel.at(x, y)[k], 24) << x << "," << y << " channel " << k;
  EXPECT_GT(vertex.at(fx, fy)[0], 2 * vertex.at(fx, fy)[1]) << "the box is red";
  EXPECT_GT(brightness(vertex.at(sx, sy)), brightness(vertex.at(fx, fy)) + 30) << "the top in the sun is brighter";
  EXPECT_GT(brightness(vertex.at(gx, gy)) * 10, brightness(vertex.at(ox, oy)) * 9) << "no shadow";
}

// Drawn at half the pixels and stretched: the same picture, the sky and the box where they were.
TEST_F(GlTest, AReducedRenderScaleStillFillsTheWindow) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  SceneCase c = box_scene(w, h);
  clear_to(0, 0, 0);
  r.render(c.scene, w, h);
  Frame full = read_frame();
  UiRenderer ui;  // an empty UI layer over it
  ASSERT_TRUE(ui.init(kFont, kBold, test_pictures));
  ui.begin(w, h);
  ui.end_to_layer();
  FrameCompositor compositor;
  ASSERT_TRUE(compositor.init());
  compositor.bind_view_target(w / 2, h / 2);
  r.render(c.scene, w / 2, h / 2);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  clear_to(0, 0, 0);
  compositor.compose(w, h, true, ui.layer_texture(), ui.layer_tiles());
  Frame half = read_frame();
  auto [bx, by] = to_pixel(c.view_proj, {0, 1.2f, -1.0f}, w, h);
  for (auto [x, y] : {std::pair{w / 2, 2}, std::pair{bx, by}, std::pair{w - 3, h - 3}, std::pair{2, h / 2}})
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(half.at(x, y)[k], full.at(x, y)[k], 24) << x << "," << y << " channel " << k;
}

// The mirror is drawn only for water near the eye that fills a fair part of the view, and not at
// all when it is switched off; the water itself is drawn in every case.
TEST_F(GlTest, TheWaterMirrorIsDrawnOnlyWhereItIsWorthIt) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  RenderScene s;
  s.environment.fog_density = 0;
  struct Case {
    const char* what;
    Vec3 eye, at, pond;
    bool mirror_on;
    bool drawn;
  };
  const Case cases[] = {
      {"from above its middle", {0, 10, 0}, {0, 0, 20}, {0, 0, 10}, true, true},
      {"switched off", {0, 10, 0}, {0, 0, 20}, {0, 0, 10}, false, false},
      {"beyond the mirror distance", {0, 30, 0}, {0, 0, 300}, {0, 0, 300}, true, false},
      {"a sliver seen low across it", {0, 1.2f, 0}, {0, 1.2f, 60}, {0, 0, 45}, true, false},
  };
  for (const Case& c : cases) {
    RenderSettings settings;
    settings.water_mirror = c.mirror_on;
    settings.mirror_distance = 220;
    r.set_settings(settings);
    s.items = {{"water.28x28", "", Mat4::pose(c.pond, {}, {1, 1, 1}), {0.02f, 0.15f, 0.2f, 1}, false},
               {"box", "", Mat4::pose(c.pond + Vec3{0, 3, 16}, {}, {6, 6, 2}), {0.9f, 0.1f, 0.1f, 1}, false}};
    s.view.eye = c.eye;
    s.view.rotation = look_rotation(c.at - c.eye);
    r.render(s, w, h);
    EXPECT_EQ(r.drawn_instances(), 2u) << c.what;
    EXPECT_EQ(r.reflection_drawn(), c.drawn) << c.what;
  }
}

TEST_F(GlTest, BuildingsCastShadowsWithTheirFarMesh) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  RenderScene s = box_scene(w, h).scene;
  const std::string name = "house.10x8.2.cream.red";
  s.items = {{name, "", Mat4::pose({0, 0, 0}, {}, {1, 1, 1}), {1, 1, 1, 1}, true}};
  auto tris = [](const std::string& n) { return static_cast<long long>(gen::mesh_by_name(n)->triangle_count()); };
  auto far_name = gen::far_mesh_name(name);
  ASSERT_TRUE(far_name.has_value());
  ASSERT_LT(tris(*far_name), tris(name));
  frame_stats().reset();
  r.render(s, w, h);
  ASSERT_TRUE(r.shadow_redrawn());
  EXPECT_EQ(frame_stats().triangles, 1 + tris(name) + tris(*far_name)) << "seen near in full, cast plain";
}

TEST_F(GlTest, UnknownMeshIsSkippedNotFatal) {
  SceneRenderer r;
  ASSERT_TRUE(r.init(test_pictures));
  EXPECT_FALSE(r.mesh_known("no_such_mesh"));
  EXPECT_TRUE(r.mesh_known("car.taxi"));
  RenderScene s;
  s.items.push_back({"no_such_mesh", "", Mat4{}, {1, 1, 1, 1}, true});
  frame_stats().reset();
  r.render(s, 64, 64);
  EXPECT_EQ(frame_stats().draw_calls, 1);  // the sky only
}

TEST_F(GlTest, UiPanelsFillsAndTextLandWhereLaidOut) {
  UiRenderer ui;
  ASSERT_TRUE(ui.init(kFont, kBold, test_pictures));
  int w = window_->pixel_width(), h = window_->pixel_height();
  clear_to(0, 0, 0);
  ui.begin(w, h);
  ui.panel({100, 100, 200, 100}, {0, 0.8f, 0, 1}, 24);
  PictureStyle radial;
  radial.fill = Fill::radial;
  radial.amount = 0.25f;  // clockwise from the top: the top-right quarter
  ui.picture({400, 100, 128, 128}, "quad4", radial);
  PictureStyle horizontal;
  horizontal.fill = Fill::horizontal;
  horizontal.amount = 0.5f;
  ui.picture({600, 100, 128, 128}, "quad4", horizontal);
  PictureStyle vertical;
  vertical.fill = Fill::vertical;
  vertical.amount = 0.5f;  // from the bottom
  ui.picture({800, 100, 128, 128}, "quad4", vertical);
  TextStyle t;
  t.pixel_size = 40;
  t.color = {1, 1, 1, 1};
  ui.text({100, 400, 400, 60}, "Citydrive 123", t);
  frame_stats().reset();
  ui.end();
  EXPECT_EQ(frame_stats().draw_calls, 3) << "one draw for each run of a kind: the panel, the three pictures, the text";
  Frame f = read_frame();
  if (std::getenv("CITYDRIVE_TEST_PNG")) engine::window::write_png("/tmp/render_ui.png", f.width, f.height, f.rgba);

  struct Probe {
    int x, y;
    int r, g, b;
    const char* what;
  } probes[] = {
      {200, 150, 0, 204, 0, "panel middle"},
      {102, 102, 0, 0, 0, "panel's rounded corner is cut"},
      {300 - 30, 100 + 10, 0, 204, 0, "panel near its top edge"},
      {400 + 100, 100 + 30, 0, 255, 0, "radial fill: top-right quarter shown"},
      {400 + 30, 100 + 30, 0, 0, 0, "radial fill: top-left not yet"},
      {400 + 100, 100 + 100, 0, 0, 0, "radial fill: bottom-right not yet"},
      {600 + 30, 100 + 30, 255, 0, 0, "horizontal fill: left half shown"},
      {600 + 100, 100 + 30, 0, 0, 0, "horizontal fill: right half hidden"},
      {800 + 30, 100 + 100, 0, 0, 255, "vertical fill: bottom half shown"},
      {800 + 30, 100 + 30, 0, 0, 0, "vertical fill: top half hidden"},
  };
  for (const Probe& p : probes) {
    const std::uint8_t* px = f.at(p.x, p.y);
    EXPECT_NEAR(px[0], p.r, 6) << p.what;
    EXPECT_NEAR(px[1], p.g, 6) << p.what;
    EXPECT_NEAR(px[2], p.b, 6) << p.what;
  }
  // The text left ink in its box and none beyond its measured width.
  Vec2 size = ui.measure("Citydrive 123", t);
  int ink = 0, stray = 0;
  for (int y = 400; y < 460; ++y)
    for (int x = 100; x < 500; ++x) {
      bool on = brightness(f.at(x, y)) > 300;
      if (x < 100 + static_cast<int>(size.x) + 1) ink += on;
      else stray += on;
    }
  EXPECT_GT(ink, 200);
  EXPECT_EQ(stray, 0);
  EXPECT_GT(size.x, 200);
  EXPECT_LT(size.x, 400);
}

TEST_F(GlTest, AForgottenPictureAtlasMakesRoomForTheNextScenesPictures) {
  // Room for four 100-pixel pictures.
  UiRenderer ui;
  ui.set_picture_atlas_size(256);
  auto square = [](const std::string&) -> std::optional<Picture> {
    return Picture{100, 100, std::vector<std::uint8_t>(100 * 100 * 4, 255)};
  };
  ASSERT_TRUE(ui.init(kFont, kBold, square));
  const PictureStyle plain;
  auto frame = [&](int first, int count) {
    ui.begin(640, 480);
    int drawn = 0;
    for (int i = first; i < first + count; ++i) drawn += ui.picture({0, 0, 50, 50}, "p" + std::to_string(i), plain);
    ui.end();
    return drawn;
  };
  EXPECT_EQ(frame(0, 4), 4) << "the menu's pictures";
  EXPECT_EQ(frame(0, 6), 4) << "a fifth and sixth find the atlas full";
  ui.forget_pictures();
  EXPECT_EQ(frame(4, 4), 4) << "the next scene's pictures have it to themselves";
  EXPECT_EQ(frame(0, 1), 0) << "and the old ones are gone from it";
}

// The largest difference of a colour channel between two read-back frames.
template <typename F>
int max_difference(const F& a, const F& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
    if (i % 4 != 3) most = std::max(most, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
  return most;
}

// The UI kept in its layer and laid over the window by the compositor looks as the UI drawn
// straight over it, frame after frame; a still frame draws nothing again, a change only its tiles.
TEST_F(GlTest, AnItemGivenAnotherMeshOrPictureIsDrawnWithTheNewOne) {
  // One renderer through frames whose first item changes name; each frame must cost what a fresh
  // renderer draws for it (draw calls and triangles) and look the same.
  SceneRenderer kept;
  ASSERT_TRUE(kept.init(test_pictures));
  struct Step {
    const char* mesh;
    const char* picture;
  };
  const Step steps[] = {{"box", ""}, {"car.taxi", ""}, {"no_such_mesh", ""}, {"box", ""}, {"box", "quad4"}, {"box", ""}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.mesh) + " / " + step.picture);
    RenderScene s;
    s.view.eye = {0, 2, -6};
    s.items.push_back({step.mesh, step.picture, Mat4::pose({0, 1, 0}, {}, {2, 2, 2}), {1, 1, 1, 1}, false});
    s.items.push_back({"box", "", Mat4::pose({3, 1, 0}, {}, {1, 1, 1}), {0.2f, 0.8f, 0.2f, 1}, false});
    auto draw = [&](SceneRenderer& r) {
      clear_to(0, 0, 0);
      frame_stats().reset();
      r.render(s, window_->pixel_width(), window_->pixel_height());
      return std::pair{frame_stats(), read_frame()};
    };
    auto [kept_stats, kept_frame] = draw(kept);
    SceneRenderer fresh;
    ASSERT_TRUE(fresh.init(test_pictures));
    auto [fresh_stats, fresh_frame] = draw(fresh);
    EXPECT_EQ(kept_stats.draw_calls, fresh_stats.draw_calls);
    EXPECT_EQ(kept_stats.triangles, fresh_stats.triangles);
    EXPECT_EQ(max_difference(kept_frame, fresh_frame), 0);
  }
}

TEST_F(GlTest, TheUiLayerLooksAsTheUiDrawnStraightAndRedrawsOnlyWhatChanged) {
  UiRenderer ui;
  ASSERT_TRUE(ui.init(kFont, kBold, test_pictures));
  FrameCompositor compositor;
  ASSERT_TRUE(compositor.init());
  const int w = window_->pixel_width(), h = window_->pixel_height();
  auto build = [&](float panel_x) {
    ui.begin(w, h);
    ui.panel({panel_x, 100, 200, 100}, {0, 0.8f, 0, 0.7f}, 24);
    ui.picture({400, 100, 128, 128}, "quad4", PictureStyle{});
    TextStyle t;
    t.pixel_size = 40;
    ui.text({100, 400, 400, 60}, "Citydrive 123", t);
    ui.panel({90, 390, 300, 80}, {0.2f, 0.2f, 0.9f, 0.5f}, {0.9f, 0.2f, 0.2f, 0.4f}, 12, 6);  // over the text
  };
  auto straight = [&](float panel_x) {
    clear_to(0.3f, 0.4f, 0.5f);
    build(panel_x);
    ui.end();
    return read_frame();
  };
  auto layered = [&](float panel_x) {
    build(panel_x);
    ui.end_to_layer();
    clear_to(0.3f, 0.4f, 0.5f);
    compositor.compose(w, h, false, ui.layer_texture(), ui.layer_tiles());
    return read_frame();
  };
  const Frame first = straight(100);
  EXPECT_LE(max_difference(first, layered(100)), 3);
  EXPECT_EQ(ui.layer_redrawn_pixels(), static_cast<long long>(w) * h) << "the first frame draws all of it";
  EXPECT_LE(max_difference(first, layered(100)), 3);
  EXPECT_EQ(ui.layer_redrawn_pixels(), 0) << "a still frame draws nothing again";
  const Frame moved = straight(140);
  EXPECT_LE(max_difference(moved, layered(140)), 3);
  EXPECT_GT(ui.layer_redrawn_pixels(), 0);
  const int tile = ui.layer_tiles().tile();
  const long long panel_tiles = ((340 + 2 * tile) / tile) * ((100 + 2 * tile) / tile);  // its box, moved, and a tile each side
  EXPECT_LE(ui.layer_redrawn_pixels(), panel_tiles * tile * tile) << "the panel's tiles, before and after";
  ui.forget_pictures();
  EXPECT_LE(max_difference(moved, layered(140)), 3) << "the pictures placed anew";
  EXPECT_EQ(ui.layer_redrawn_pixels(), static_cast<long long>(w) * h) << "the atlas laid out anew: all drawn again";
}

// The reduced view's target stretched over every pixel of the window, the UI over it where it is.
TEST_F(GlTest, TheStretchFillsTheWindowFromTheViewTargetWithTheUiOver) {
  UiRenderer ui;
  ASSERT_TRUE(ui.init(kFont, kBold, test_pictures));
  FrameCompositor compositor;
  ASSERT_TRUE(compositor.init());
  const int w = window_->pixel_width(), h = window_->pixel_height();
  compositor.bind_view_target(w / 2, h / 2);
  EXPECT_EQ(compositor.view_width(), w / 2);
  glClearColor(0.9f, 0.1f, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, w / 4, h / 2);  // the view's left half blue
  glClearColor(0.1f, 0.1f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  ui.begin(w, h);
  ui.panel({static_cast<float>(w) - 300, 50, 200, 100}, {1, 1, 1, 1}, 0);
  ui.panel({static_cast<float>(w) - 300, 250, 200, 100}, {1, 1, 1, 0.5f}, 0);
  ui.end_to_layer();
  clear_to(0, 1, 0);  // none of this green may show
  compositor.compose(w, h, true, ui.layer_texture(), ui.layer_tiles());
  const Frame f = read_frame();
  struct Probe {
    int x, y, r, g, b;
    const char* what;
  } probes[] = {
      {10, h / 2, 26, 26, 230, "the view's left half"},
      {w - 10, h - 10, 230, 26, 26, "the view's right half"},
      {w / 2 - 10, 10, 26, 26, 230, "left of the middle, top"},
      {w - 200, 100, 255, 255, 255, "the opaque panel"},
      {w - 200, 300, 242, 140, 140, "the see-through panel over the red"},
  };
  for (const Probe& p : probes) {
    const std::uint8_t* px = f.at(p.x, p.y);
    EXPECT_NEAR(px[0], p.r, 4) << p.what;
    EXPECT_NEAR(px[1], p.g, 4) << p.what;
    EXPECT_NEAR(px[2], p.b, 4) << p.what;
  }
  int green = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) green += f.at(x, y)[1] > 200 && f.at(x, y)[0] < 100;
  EXPECT_EQ(green, 0) << "every pixel written by the stretch";
}

// Stretched smooth, a sharp edge in the view blends across the window pixels between its two
// sides; stretched in blocks, every window pixel is one of the view's pixels. The same target
// switches from one to the other.
TEST_F(GlTest, TheStretchIsSmoothOrInBlocksAsAsked) {
  UiRenderer ui;  // an empty UI layer
  ASSERT_TRUE(ui.init(kFont, kBold, test_pictures));
  FrameCompositor compositor;
  ASSERT_TRUE(compositor.init());
  const int w = window_->pixel_width(), h = window_->pixel_height();
  const int vw = w / 4, vh = h / 4;
  for (bool smooth : {true, false, true}) {
    compositor.bind_view_target(vw, vh, smooth);
    glClearColor(0.9f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, vw / 2, vh);  // the view's left half blue, the edge at the window's middle
    glClearColor(0.1f, 0.1f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ui.begin(w, h);
    ui.end_to_layer();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    compositor.compose(w, h, true, ui.layer_texture(), ui.layer_tiles());
    const Frame f = read_frame();
    int mixed = 0;
    for (int x = w / 2 - 8; x < w / 2 + 8; ++x) {
      const std::uint8_t* px = f.at(x, h / 2);
      mixed += px[0] > 40 && px[0] < 215;
    }
    if (smooth)
      EXPECT_GE(mixed, 2) << "smooth: the edge blends over a few window pixels";
    else
      EXPECT_EQ(mixed, 0) << "in blocks: each window pixel is blue or red";
    EXPECT_NEAR(f.at(w / 2 - 12, h / 2)[2], 230, 4) << (smooth ? "smooth" : "blocks") << ": blue left of the edge";
    EXPECT_NEAR(f.at(w / 2 + 12, h / 2)[0], 230, 4) << (smooth ? "smooth" : "blocks") << ": red right of it";
  }
}

// A picture's quad is cut to where it has ink: its clear margin touches no tile, and the ink is
// where the whole picture would have put it.
TEST_F(GlTest, APictureIsDrawnOnlyWhereItHasInk) {
  UiRenderer ui;
  ASSERT_TRUE(ui.init(kFont, kBold, test_pictures));
  const int w = window_->pixel_width(), h = window_->pixel_height();
  ui.begin(w, h);
  ASSERT_TRUE(ui.picture({0, 0, 256, 256}, "dot", PictureStyle{}));  // ink at 112..144
  ui.end_to_layer();
  const UiTiles& t = ui.layer_tiles();
  const int k = t.tile();
  EXPECT_FALSE(t.used(0, 0)) << "the clear corner";
  EXPECT_TRUE(t.used(128 / k, 128 / k)) << "the ink";
  EXPECT_FALSE(t.used(250 / k, 250 / k)) << "the far corner, inside the picture's box";
  clear_to(0, 0, 0);
  ui.begin(w, h);
  ui.picture({0, 0, 256, 256}, "dot", PictureStyle{});
  PictureStyle clear;
  clear.tint = {1, 1, 1, 0};
  ui.picture({300, 0, 256, 256}, "quad4", clear);
  EXPECT_EQ(ui.vertex_count(), 6u) << "one quad, cut to the ink; the clear tint draws nothing";
  ui.end();
  const Frame f = read_frame();
  EXPECT_GT(brightness(f.at(128, 128)), 700);
  EXPECT_GT(brightness(f.at(114, 114)), 700);
  EXPECT_LT(brightness(f.at(106, 128)), 30);
  EXPECT_LT(brightness(f.at(20, 20)), 30);
}

TEST_F(GlTest, TextWrapsToItsBoxAndMeasuresPerSize) {
  UiRenderer ui;
  ASSERT_TRUE(ui.init(kFont, kBold, test_pictures));
  TextStyle small, big;
  small.pixel_size = 16;
  big.pixel_size = 48;
  Vec2 a = ui.measure("Drive", small), b = ui.measure("Drive", big);
  EXPECT_NEAR(b.x / a.x, 3.0f, 0.35f);
  Vec2 one = ui.measure("one two three four", small);
  Vec2 wrapped = ui.measure("one two three four", small, one.x * 0.6f);
  EXPECT_GT(wrapped.y, one.y * 1.5f);
  EXPECT_LE(wrapped.x, one.x * 0.6f);
}

}  // namespace
}  // namespace test_window
