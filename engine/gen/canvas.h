#pragma once
// Internal drawing kit for the generated pictures: shapes are signed distance functions in design
// units (a 100-unit square by default), filled with anti-aliased edges into a float canvas.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/gen/image.h"

namespace engine::gen::detail {

constexpr float kPi2 = 3.14159265358979f;

struct Shape {
  std::function<float(Vec2)> sdf;  // negative inside, in design units
  Vec2 lo{-1e9f, -1e9f}, hi{1e9f, 1e9f};
};

using Paint = std::function<Color(Vec2)>;

inline float length2(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline Vec2 rotate2(Vec2 v, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
inline Color rgb(int hex, float a = 1) {
  return {static_cast<float>((hex >> 16) & 255) / 255.0f, static_cast<float>((hex >> 8) & 255) / 255.0f,
          static_cast<float>(hex & 255) / 255.0f, a};
}
inline Color lerpc(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color scale_rgb(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// --- shapes ---
Shape circle(Vec2 c, float r);
Shape ellipse(Vec2 c, Vec2 radii);
Shape rounded_rect(Vec2 lo, Vec2 hi, float radius);
Shape capsule(Vec2 a, Vec2 b, float radius);  // thick line with round ends
Shape polygon(std::vector<Vec2> pts);
Shape star(Vec2 c, float outer, float inner, int points = 5, float rotation = 0);
// Ring between radius - width/2 and radius + width/2, from angle a0 to a1 (radians, y down, so
// angles run clockwise on screen); full ring when a1 - a0 >= 2 pi.
Shape arc(Vec2 c, float radius, float width, float a0, float a1);
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape grow(Shape a, float by);  // positive grows (outline), negative shrinks; also rounds corners
Shape moved(Shape a, Vec2 by);
Shape rotated(Shape a, Vec2 centre, float radians);  // clockwise on screen for positive angles
Shape half_plane(Vec2 point, Vec2 outward_normal);   // inside is where (p - point) . n < 0

// --- paints ---
inline Paint solid(Color c) {
  return [c](Vec2) { return c; };
}
Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1);
Paint radial(Vec2 centre, float radius, Color inner, Color outer);

class Canvas {
 public:
  // `units` design units span the canvas width.
  Canvas(int width, int height, float units = 100);
  void fill(const Shape& s, const Paint& p, float softness = 0);
  void fill(const Shape& s, Color c, float softness = 0) { fill(s, solid(c), softness); }
  // Soft shadow of a shape, offset and blurred by `blur` design units.
  void shadow(const Shape& s, Vec2 offset, float blur, Color c);
  // Clip later fills to a shape until clear_clip().
  void clip(Shape s) {
    clip_ = std::move(s);
    has_clip_ = true;
  }
  void clear_clip() { has_clip_ = false; }
  // Composite a straight-alpha image (e.g. rendered text) with its top-left at design point `at`,
  // tinted by `tint`, scaled by `scale` (pixels of the source per canvas pixel = 1 / scale).
  void blit(const Image& src, Vec2 at, Color tint, float scale = 1);
  float pixels_per_unit() const { return ppu_; }
  float height_units() const { return static_cast<float>(h_) / ppu_; }
  Image image() const;

 private:
  int w_, h_;
  float ppu_;
  std::vector<Color> px_;  // premultiplied
  Shape clip_;
  bool has_clip_ = false;
};

}  // namespace engine::gen::detail
