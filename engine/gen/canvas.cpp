/*
 * Turns shapes into pixels: each shape function returns a closure giving a signed distance plus a
 * box that bounds it, and the combinators wrap their operands' closures and derive a new box.
 * Nothing is drawn until Canvas::fill samples the closure at the pixel centres inside that box,
 * turns distance into edge coverage and blends the paint into a shared premultiplied buffer.
 * Drawing order therefore matters, since later calls cover earlier ones. The clip shape, while
 * set, limits both fill and blit. image() converts the buffer to straight 8-bit alpha at the end.
 */
#include "engine/gen/canvas.h"

namespace engine::gen::detail {

namespace {
inline float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 vmin(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vec2 vmax(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
}  // namespace

Shape circle(Vec2 c, float r) {
  return {[c, r](Vec2 p) { return length2(p - c) - r; }, {c.x - r, c.y - r}, {c.x + r, c.y + r}};
}

Shape ellipse(Vec2 c, Vec2 radii) {
  return {[c, radii](Vec2 p) {
            Vec2 q = p - c;
            float k0 = length2({q.x / radii.x, q.y / radii.y});
            float k1 = length2({q.x / (radii.x * radii.x), q.y / (radii.y * radii.y)});
            // At the centre k0 and k1 are both 0, so the division is skipped; the nearest outline
            // there is the smaller radius away.
            if (k1 < 1e-9f) return -std::min(radii.x, radii.y);
            return k0 * (k0 - 1) / k1;
          },
          c - radii, c + radii};
}

Shape rounded_rect(Vec2 lo, Vec2 hi, float radius) {
  Vec2 c = (lo + hi) * 0.5f, b = (hi - lo) * 0.5f;
  // A radius larger than half a side is cut down to it, so a 100 by 20 box with radius 14 gets 10
  // and becomes a pill.
  float r = std::min({radius, b.x, b.y});
  return {[c, b, r](Vec2 p) {
            Vec2 q{std::fabs(p.x - c.x) - b.x + r, std::fabs(p.y - c.y) - b.y + r};
            // The first term measures points beyond the corner-inset box, the second those within
            // it, where the first is 0.
            return length2(vmax(q, {0, 0})) + std::min(std::max(q.x, q.y), 0.0f) - r;
          },
          lo, hi};
}

Shape capsule(Vec2 a, Vec2 b, float radius) {
  return {[a, b, radius](Vec2 p) {
            Vec2 pa = p - a, ba = b - a;
            // h is the nearest place on the segment, 0 at a and 1 at b. The lower bound on the
            // divisor keeps a == b valid: h is 0 and the shape is a circle.
            float h = std::clamp(dot2(pa, ba) / std::max(1e-9f, dot2(ba, ba)), 0.0f, 1.0f);
            return length2(pa - ba * h) - radius;
          },
          vmin(a, b) - Vec2{radius, radius}, vmax(a, b) + Vec2{radius, radius}};
}

// Needs at least one vertex, as the closure reads v[0]. Vertices may run either way round, because
// inside is decided by counting edge crossings.
Shape polygon(std::vector<Vec2> v) {
  Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (Vec2 p : v) lo = vmin(lo, p), hi = vmax(hi, p);
  return {[v = std::move(v)](Vec2 p) {
            float d = dot2(p - v[0], p - v[0]);
            float s = 1;
            for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
              Vec2 e = v[j] - v[i], w = p - v[i];
              Vec2 b = w - e * std::clamp(dot2(w, e) / std::max(1e-12f, dot2(e, e)), 0.0f, 1.0f);
              // d stays squared through the loop so that one square root at the end is enough.
              d = std::min(d, dot2(b, b));
              // Each edge that spans the point's y and passes on one given side flips the sign.
              // Pairing >= with < counts a vertex shared by two edges once and ignores horizontal
              // edges.
              bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
          },
          lo, hi};
}

Shape star(Vec2 c, float outer, float inner, int points, float rotation) {
  std::vector<Vec2> v;
  for (int i = 0; i < 2 * points; ++i) {
    // kPi2 holds pi, so the first tip points up on screen when rotation is 0, and vertices are pi
    // / points apart: 36 degrees for five points.
    float a = rotation - kPi2 / 2 + kPi2 * static_cast<float>(i) / static_cast<float>(points);
    float r = i % 2 ? inner : outer;
    v.push_back(c + Vec2{std::cos(a) * r, std::sin(a) * r});
  }
  return polygon(std::move(v));
}

Shape arc(Vec2 c, float radius, float width, float a0, float a1) {
  float hw = width / 2;
  Vec2 ext{radius + hw, radius + hw};
  // The small slack lets a full turn that lost a little to float rounding still count as a closed
  // ring, without end caps.
  if (a1 - a0 >= 2 * kPi2 - 1e-4f)
    return {[c, radius, hw](Vec2 p) { return std::fabs(length2(p - c) - radius) - hw; }, c - ext, c + ext};
  Vec2 e0 = c + Vec2{std::cos(a0), std::sin(a0)} * radius, e1 = c + Vec2{std::cos(a1), std::sin(a1)} * radius;
  return {[=](Vec2 p) {
            Vec2 q = p - c;
            float a = std::atan2(q.y, q.x);
            float t = a - a0;
            // Wraps t into one turn from a0, because atan2 jumps at the negative x axis. With a0 =
            // 3 and a = -3, t goes from -6 to about 0.28.
            t -= 2 * kPi2 * std::floor(t / (2 * kPi2));
            if (t <= a1 - a0) return std::fabs(length2(q) - radius) - hw;
            // Beyond the sweep the nearest part is an end point, which gives round caps.
            return std::min(length2(p - e0), length2(p - e1)) - hw;
          },
          c - ext, c + ext};
}

Shape unite(Shape a, Shape b) {
  Vec2 lo = vmin(a.lo, b.lo), hi = vmax(a.hi, b.hi);
  return {[a = std::move(a.sdf), b = std::move(b.sdf)](Vec2 p) { return std::min(a(p), b(p)); }, lo, hi};
}

// The box shrinks to the overlap, so a half_plane, whose box is the huge default, takes the other
// operand's bounds.
Shape intersect(Shape a, Shape b) {
  Vec2 lo = vmax(a.lo, b.lo), hi = vmin(a.hi, b.hi);
  return {[a = std::move(a.sdf), b = std::move(b.sdf)](Vec2 p) { return std::max(a(p), b(p)); }, lo, hi};
}

// Negating b swaps its inside and outside. Cutting can't enlarge a, so a's box still holds.
Shape subtract(Shape a, Shape b) {
  Vec2 lo = a.lo, hi = a.hi;
  return {[a = std::move(a.sdf), b = std::move(b.sdf)](Vec2 p) { return std::max(a(p), -b(p)); }, lo, hi};
}

Shape grow(Shape a, float by) {
  Vec2 lo = a.lo - Vec2{by, by}, hi = a.hi + Vec2{by, by};
  return {[a = std::move(a.sdf), by](Vec2 p) { return a(p) - by; }, lo, hi};
}

Shape moved(Shape a, Vec2 by) {
  // The sample point moves backwards while the box moves forwards; rotated() inverts its sample
  // point in the same way.
  return {[a = std::move(a.sdf), by](Vec2 p) { return a(p - by); }, a.lo + by, a.hi + by};
}

Shape rotated(Shape a, Vec2 centre, float radians) {
  // Bounds: the rotated box fits in the circle round the old one.
  Vec2 corner_lo = a.lo - centre, corner_hi = a.hi - centre;
  // All four corners are measured because the centre may lie anywhere, even outside the box.
  float r = std::max({length2(corner_lo), length2(corner_hi), length2({corner_lo.x, corner_hi.y}),
                      length2({corner_hi.x, corner_lo.y})});
  return {[a = std::move(a.sdf), centre, radians](Vec2 p) { return a(rotate2(p - centre, -radians) + centre); },
          centre - Vec2{r, r}, centre + Vec2{r, r}};
}

Shape half_plane(Vec2 point, Vec2 n) {
  float l = length2(n);
  // Unit length makes the dot product a distance in design units, which fill relies on for its
  // edge width. n must not be zero.
  n = n * (1 / l);
  return {[point, n](Vec2 p) { return dot2(p - point, n); }};
}

// Projects the point on the line from p0 to p1. From {0, 5} to {0, 95}, y = 50 gives 45 * 90 /
// 8100 = 0.5. Past the ends lerpc holds the end colour.
Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1) {
  Vec2 d = p1 - p0;
  float dd = std::max(1e-9f, dot2(d, d));
  return [=](Vec2 p) { return lerpc(c0, c1, dot2(p - p0, d) / dd); };
}

Paint radial(Vec2 centre, float radius, Color inner, Color outer) {
  return [=](Vec2 p) { return lerpc(inner, outer, length2(p - centre) / radius); };
}

Canvas::Canvas(int width, int height, float units)
    : w_(width),
      h_(height),
      ppu_(static_cast<float>(width) / units),
      px_(static_cast<std::size_t>(width) * height, Color{0, 0, 0, 0}) {}

void Canvas::fill(const Shape& s, const Paint& paint, float softness) {
  // Width of the edge ramp in pixels: one for a crisp edge, more with softness. Half of it lies
  // outside the outline, so pad must grow with it or soft edges would be cut off.
  float soft_px = 1 + softness * ppu_;
  float pad = 2 + soft_px;
  Vec2 lo = s.lo, hi = s.hi;
  if (has_clip_) lo = vmax(lo, clip_.lo), hi = vmin(hi, clip_.hi);
  int x0 = std::max(0, static_cast<int>(std::floor(lo.x * ppu_ - pad)));
  int y0 = std::max(0, static_cast<int>(std::floor(lo.y * ppu_ - pad)));
  int x1 = std::min(w_, static_cast<int>(std::ceil(hi.x * ppu_ + pad)));
  int y1 = std::min(h_, static_cast<int>(std::ceil(hi.y * ppu_ + pad)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Vec2 p{(static_cast<float>(x) + 0.5f) / ppu_, (static_cast<float>(y) + 0.5f) / ppu_};
      // Coverage is 0.5 on the outline. With a one-pixel ramp, a centre 0.25 pixels outside gets
      // 0.25.
      float cov = std::clamp(0.5f - s.sdf(p) * ppu_ / soft_px, 0.0f, 1.0f);
      if (cov <= 0) continue;
      // The clip edge keeps its one-pixel ramp however soft the fill is.
      if (has_clip_) cov *= std::clamp(0.5f - clip_.sdf(p) * ppu_, 0.0f, 1.0f);
      if (cov <= 0) continue;
      Color c = paint(p);
      float a = std::clamp(c.a, 0.0f, 1.0f) * cov;
      Color& d = px_[static_cast<std::size_t>(y) * w_ + x];
      // The paint has straight alpha and the buffer is premultiplied, so the source colour is
      // scaled by a here.
      d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), a + d.a * (1 - a)};
    }
}

// Call it before filling the shape itself, since it paints over what is already there.
void Canvas::shadow(const Shape& s, Vec2 offset, float blur, Color c) {
  fill(moved(grow(s, blur * 0.3f), offset), c, blur);
}

void Canvas::blit(const Image& src, Vec2 at, Color tint, float scale) {
  if (src.width == 0 || src.height == 0 || scale <= 0) return;
  float ox = at.x * ppu_, oy = at.y * ppu_;
  int x0 = std::max(0, static_cast<int>(ox)), y0 = std::max(0, static_cast<int>(oy));
  int x1 = std::min(w_, static_cast<int>(ox + static_cast<float>(src.width) * scale) + 1);
  int y1 = std::min(h_, static_cast<int>(oy + static_cast<float>(src.height) * scale) + 1);
  auto sample = [&](int sx, int sy, int ch) -> float {
    if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) return 0;
    return static_cast<float>(src.pixel(sx, sy)[ch]) / 255.0f;
  };
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Maps the canvas pixel centre to source texels, whose centres sit at whole numbers. At
      // scale 2 with ox = 0, pixel 0 gives -0.25, so texel 0 weighs 0.75 and the transparent
      // outside 0.25.
      float fx = (static_cast<float>(x) + 0.5f - ox) / scale - 0.5f,
            fy = (static_cast<float>(y) + 0.5f - oy) / scale - 0.5f;
      // floor rather than a plain cast, which would round -0.25 up to 0 and make tx negative.
      int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
      float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
      float rgba[4];
      for (int ch = 0; ch < 4; ++ch) {
        // Premultiply before filtering so transparent texels do not bleed their colour.
        auto pm = [&](int sx, int sy) { return ch == 3 ? sample(sx, sy, 3) : sample(sx, sy, ch) * sample(sx, sy, 3); };
        float top = pm(ix, iy) * (1 - tx) + pm(ix + 1, iy) * tx;
        float bottom = pm(ix, iy + 1) * (1 - tx) + pm(ix + 1, iy + 1) * tx;
        rgba[ch] = top * (1 - ty) + bottom * ty;
      }
      float a = rgba[3] * tint.a;
      if (a <= 0) continue;
      if (has_clip_) {
        Vec2 p{(static_cast<float>(x) + 0.5f) / ppu_, (static_cast<float>(y) + 0.5f) / ppu_};
        a *= std::clamp(0.5f - clip_.sdf(p) * ppu_, 0.0f, 1.0f);
      }
      Color& d = px_[static_cast<std::size_t>(y) * w_ + x];
      // rgba already carries the image's alpha, so k holds just the tint alpha and clip coverage.
      // With alpha 0.5, tint 0.8 and clip 0.5, a = 0.2 and k = 0.4.
      float k = rgba[3] > 0 ? a / rgba[3] : 0;
      d = {rgba[0] * tint.r * k + d.r * (1 - a), rgba[1] * tint.g * k + d.g * (1 - a),
           rgba[2] * tint.b * k + d.b * (1 - a), a + d.a * (1 - a)};
    }
}

Image Canvas::image() const {
  Image out = Image::blank(w_, h_);
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const Color& c = px_[i];
    float a = std::clamp(c.a, 0.0f, 1.0f);
    // Undoes the premultiplication; nearly transparent pixels become black instead of dividing by
    // about zero.
    float inv = a > 1e-6f ? 1 / a : 0;
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    out.rgba[i * 4 + 0] = q(c.r * inv);
    out.rgba[i * 4 + 1] = q(c.g * inv);
    out.rgba[i * 4 + 2] = q(c.b * inv);
    out.rgba[i * 4 + 3] = q(a);
  }
  return out;
}

}  // namespace engine::gen::detail
