#include "engine/window/world_view.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/components/camera.h"
#include "engine/components/render_data.h"
#include "engine/components/ui.h"
#include "engine/gen/image.h"
#include "engine/gen/picture_registry.h"

namespace engine::window {

using render::Rect;

const gen::Image* cached_picture(const std::string& name) {
  static std::unordered_map<std::string, std::optional<gen::Image>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto img = gen::registered_picture(name);
    if (!img) img = gen::image_by_name(name);
    if (img && img->width <= 0) img.reset();
    it = cache.emplace(name, std::move(img)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::optional<render::Picture> generated_picture(const std::string& name) {
  const gen::Image* img = cached_picture(name);
  if (!img) return std::nullopt;
  return render::Picture{img->width, img->height, img->rgba};
}

int slice_margin_of(const std::string& picture, int width, int height) {
  std::string base = picture.substr(0, picture.find('@'));
  if (base == "panel" || base.rfind("panel.", 0) == 0) return gen::panel_slice_margin(width);
  if (base.rfind("button.", 0) == 0) return height / 2;  // pill: round ends, stretchy middle
  return 0;
}

Color background_colour(World& world) {
  if (Camera* c = Camera::active(world)) return c->clear_color;
  return {0.08f, 0.1f, 0.14f, 1};
}

bool collect_scene(World& world, render::RenderScene& out) {
  out.sun.reset();
  Camera* cam = Camera::active(world);
  if (!cam) {
    out.items.clear();
    return false;
  }
  const GameObject& co = cam->object();
  out.seconds = world.time().scaled;
  out.view.eye = co.position();
  out.view.rotation = co.rotation();
  out.view.fov_y_deg = cam->field_of_view;
  out.view.near_z = cam->near_plane;
  out.view.far_z = cam->far_plane;
  // The sky takes the camera's clear colour as its horizon, a deeper shade of it at the zenith.
  Color h = cam->clear_color;
  out.environment.sky_horizon = h;
  out.environment.sky_zenith = {h.r * 0.45f, h.g * 0.6f, std::min(1.0f, h.b * 0.95f + 0.05f), 1};
  // The scene's own haze; the session thickens it to hide a shorter draw distance, afresh each frame.
  out.environment.fog_density = render::Environment{}.fog_density;

  if (Light* sun = Light::sun(world)) {
    render::SunLight s;
    s.direction = sun->object().forward();
    s.color = sun->color;
    s.intensity = sun->intensity;
    s.shadows = sun->shadows;
    out.sun = s;
  }
  // Last frame's items are written over in place: the same renderers come in the same order, so
  // their names are copied into strings that already hold room for them, with nothing allocated.
  std::size_t n = 0;
  for (MeshRenderer* mr : MeshRenderer::enabled_in(world)) {
    if (n == out.items.size()) out.items.emplace_back();
    render::DrawItem& item = out.items[n++];
    const GameObject::WorldPose pose = mr->object().world_pose();
    item.mesh = mr->mesh;
    item.picture = mr->picture;
    item.model = render::Mat4::pose(pose.position, pose.rotation, pose.scale);
    item.color = mr->color;
    item.cast_shadows = mr->cast_shadows;
  }
  out.items.resize(n);
  return true;
}

namespace {

render::Fill fill_of(const std::string& m) {
  if (m == "horizontal") return render::Fill::horizontal;
  if (m == "vertical") return render::Fill::vertical;
  if (m == "radial") return render::Fill::radial;
  return render::Fill::none;
}

render::HAlign align_of(const std::string& a) {
  if (a == "center" || a == "centre") return render::HAlign::center;
  if (a == "right") return render::HAlign::right;
  return render::HAlign::left;
}

// Byte offset of the `chars`-th code point.
std::size_t byte_of_char(const std::string& s, int chars) {
  std::size_t i = 0;
  for (int n = 0; n < chars && i < s.size(); ++n) render::next_code_point(s, i);
  return i;
}

std::pair<int, int> picture_size(const std::string& name) {
  const gen::Image* img = cached_picture(name);
  return img ? std::pair<int, int>{img->width, img->height} : std::pair<int, int>{0, 0};
}

void draw_image(const ui::UiElement& e, render::UiRenderer& ui) {
  const Image& img = *e.image;
  Rect r{e.rect.x, e.rect.y, e.rect.w, e.rect.h};
  if (img.picture.empty()) {
    // A plain colour block; fills still apply, shown as a clipped bar.
    render::Fill f = fill_of(img.fill_method);
    float a = img.fill();
    if (f == render::Fill::horizontal) {
      float w = r.w * a;
      ui.panel({img.fill_origin == 1 ? r.x + r.w - w : r.x, r.y, w, r.h}, e.color, 0);
    } else if (f == render::Fill::vertical) {
      float h = r.h * a;
      ui.panel({r.x, img.fill_origin == 1 ? r.y : r.y + r.h - h, r.w, h}, e.color, 0);
    } else {
      ui.panel(r, e.color, 0);
    }
    return;
  }
  render::PictureStyle s;
  s.tint = e.color;
  s.fill = fill_of(img.fill_method);
  s.amount = img.fill();
  s.origin = img.fill_origin;
  s.clockwise = img.fill_clockwise;
  auto [w, h] = picture_size(img.picture);
  int margin = slice_margin_of(img.picture, w, h);
  if (margin > 0 && s.fill == render::Fill::none) {
    s.slice = static_cast<float>(margin);
    // Pills keep round ends at any height; panels keep their corner size at the UI's scale.
    bool pill = img.picture.rfind("button.", 0) == 0;
    s.slice_screen = pill ? static_cast<float>(margin) * r.h / static_cast<float>(h)
                          : static_cast<float>(margin) * e.scale * 0.5f;
  }
  ui.picture(r, img.picture, s);
}

void draw_text(const ui::UiElement& e, render::UiRenderer& ui, double seconds) {
  const Text& t = *e.text;
  render::TextStyle s;
  s.pixel_size = static_cast<float>(t.font_size) * e.scale;
  s.color = e.color;
  s.h = align_of(t.alignment);
  s.v = render::VAlign::middle;
  s.bold = t.bold;
  // Light text gets a soft drop shadow so it reads over the 3D view.
  if (e.color.r + e.color.g + e.color.b > 2.2f) s.shadow = {0, 0, 0, 0.35f * e.color.a};
  Rect r{e.rect.x, e.rect.y, e.rect.w, e.rect.h};
  ui.text(r, t.text, s);
  if (e.editing && std::fmod(seconds, 1.0) < 0.6) {
    std::size_t at = byte_of_char(t.text, e.editing->caret());
    Vec2 p = ui.caret_position(r, t.text, at, s);
    float height = s.pixel_size * 1.15f;
    float width = std::max(2.0f, std::round(e.scale * 2));
    Color c = e.color;
    c.a = std::max(c.a, 0.9f);
    ui.panel({std::round(p.x), p.y + (s.pixel_size * 1.17f - height) * 0.5f, width, height}, c, 0);
  }
}

}  // namespace

void draw_ui(World& world, render::UiRenderer& ui, double seconds) {
  ui::for_each_ui_element(world, [&](const ui::UiElement& e) {
    if (e.kind == ui::UiElement::Kind::image && e.image) draw_image(e, ui);
    if (e.kind == ui::UiElement::Kind::text && e.text) draw_text(e, ui, seconds);
  });
}

}  // namespace engine::window
