/*
 * Collects panels, outlines, pictures and text as one triangle list and draws it with OpenGL.
 * begin() sets the frame size and empties the list, the drawing calls append in back-to-front
 * order through quad() and tri(), and end() or end_to_layer() uploads and draws. The mode stored
 * in every vertex is what lets draw_runs() pick a program without a separate command list.
 * Pictures go to their atlas when first asked for, while glyph pixels wait until prepare_draw()
 * finds the cache dirty. The layer compares only hashes of triangles, so whatever reuses places in
 * an atlas must also invalidate the tiles.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/render/gl_util.h"

namespace engine::render {

namespace {

// Maps window pixels to clip space and flips y: on an 800 by 600 screen, (200, 0) becomes (-0.5,
// 1). a_shape carries mode, corner radius, half width and half height, in that order.
const char* kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in float a_soft;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out float v_soft;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_shape = a_shape;
  v_soft = a_soft;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Modes: 0 rounded rectangle (uv = pixels from its centre), 1 glyph, 2 picture, 3 rounded outline.
// One program each: a software rasteriser runs every branch of a shader for every pixel, so one
// program for all four would fetch from both atlases and measure both shapes at each pixel.
const char* kUiFragmentHead = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in float v_soft;
uniform sampler2D u_glyphs;
uniform sampler2D u_pictures;
out vec4 o_color;
float rounded_distance(vec2 p, vec2 half_size, float radius) {
  vec2 q = abs(p) - half_size + vec2(radius);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
)";

// The distance d is negative inside the shape, and alpha ramps across v_soft pixels centred on the
// edge. With v_soft 8, d = -4 gives 1, d = 0 gives 0.5 and d = 4 gives 0.
const char* kUiPanelBody = R"(
void main() {
  float d = rounded_distance(v_uv, v_shape.zw, v_shape.y);
  float a = clamp(0.5 - d / v_soft, 0.0, 1.0);
  o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

// The glyph atlas has one channel, so its red value is the coverage and the colour comes wholly
// from the vertex.
const char* kUiGlyphBody = R"(
void main() {
  o_color = vec4(v_color.rgb, v_color.a * texture(u_glyphs, v_uv).r);
}
)";

const char* kUiPictureBody = R"(
void main() {
  o_color = texture(u_pictures, v_uv) * v_color;
}
)";

// Here v_soft carries the stroke's thickness, and the stroke lies inside the edge. With thickness
// 4, d = -2 gives band -2 and full alpha, d = 0 gives half, and d = 1 gives none.
const char* kUiOutlineBody = R"(
void main() {
  float d = rounded_distance(v_uv, v_shape.zw, v_shape.y);
  float band = abs(d + v_soft * 0.5) - v_soft * 0.5;
  o_color = vec4(v_color.rgb, v_color.a * clamp(0.5 - band, 0.0, 1.0));
}
)";

// The joined strings are static, so the returned pointers stay valid after the call. `mode`
// indexes the array unchecked and must be 0 to 3.
const char* ui_fragment(int mode) {
  static const std::string all[4] = {std::string(kUiFragmentHead) + kUiPanelBody, std::string(kUiFragmentHead) + kUiGlyphBody,
                                     std::string(kUiFragmentHead) + kUiPictureBody,
                                     std::string(kUiFragmentHead) + kUiOutlineBody};
  return all[mode].c_str();
}
const char* const kUiProgramNames[4] = {"ui panel", "ui glyph", "ui picture", "ui outline"};

constexpr float kPi = 3.14159265358979f;
// Border around each picture in the atlas, in texels. Two neighbours are thus 4 texels apart.
constexpr int kPicturePad = 2;

}  // namespace

std::vector<ShaderSource> ui_shader_sources() {
  std::vector<ShaderSource> out;
  // Names and sources come from the same tables init() compiles from, so a new mode has to be
  // added to both loops.
  for (int m = 0; m < 4; ++m) out.push_back({kUiProgramNames[m], kUiVertex, ui_fragment(m)});
  return out;
}

UiRenderer::UiRenderer() = default;

// A zero name means the object was never created, so this also works after an init() that stopped
// halfway. The GL context must still be current.
UiRenderer::~UiRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (font_texture_) glDeleteTextures(1, &font_texture_);
  if (picture_texture_) glDeleteTextures(1, &picture_texture_);
  layer_.release();
  for (GLuint p : programs_)
    if (p) glDeleteProgram(p);
}

// A program that fails to build stops init() before the buffers and textures exist. A missing
// regular font is reported only at the end, when everything else is already set up.
bool UiRenderer::init(const std::string& regular_font, const std::string& bold_font, PictureLoader pictures) {
  pictures_ = std::move(pictures);
  regular_ = glyphs_.add_face(regular_font);
  bold_ = glyphs_.add_face(bold_font);
  // Without a bold face, bold text is drawn with the regular one.
  if (bold_ < 0) bold_ = regular_;
  for (int m = 0; m < 4; ++m) {
    GLuint p = build_program(kUiProgramNames[m], kUiVertex, ui_fragment(m));
    if (!p) return false;
    programs_[m] = p;
    glUseProgram(p);
    // Sampler units are part of a program's state, so setting them once is enough. prepare_draw()
    // must bind the glyphs to unit 0 and the pictures to unit 1 to match.
    glUniform1i(glGetUniformLocation(p, "u_glyphs"), 0);
    glUniform1i(glGetUniformLocation(p, "u_pictures"), 1);
  }

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Vertex is 13 packed floats, 52 bytes. Some attributes read several fields from one offset, so
  // the order of the fields is part of the format.
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(3);
  // Four floats from `mode` on: mode, p0, p1 and p2 arrive in the shader as a_shape.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, mode)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, soft)));
  glBindVertexArray(0);

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &font_texture_);
  glBindTexture(GL_TEXTURE_2D, font_texture_);
  // Only reserves storage; the glyph pixels follow in prepare_draw().
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, glyphs_.atlas_size(), glyphs_.atlas_size(), 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenTextures(1, &picture_texture_);
  glBindTexture(GL_TEXTURE_2D, picture_texture_);
  // The side is fixed from here on: place() packs and computes texture coordinates with the same
  // number, so changing it later would make them disagree with the texture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture_atlas_size_, picture_atlas_size_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return regular_ >= 0;
}

// Touches no GL state. Placed pictures and cached glyphs carry over from frame to frame.
void UiRenderer::begin(int width, int height) {
  width_ = width;
  height_ = height;
  vertices_.clear();
}

void UiRenderer::tri(const Vertex& a, const Vertex& b, const Vertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

// `top` goes to the upper two corners and `bottom` to the lower two, which makes the gradient.
// Mode, p0 to p2 and soft are equal at all four corners, so interpolation leaves them constant
// over the quad.
void UiRenderer::quad(Rect r, float u0, float v0, float u1, float v1, Color top, Color bottom, float mode, float p0,
                      float p1, float p2, float soft) {
  Vertex tl{r.x, r.y, u0, v0, top.r, top.g, top.b, top.a, mode, p0, p1, p2, soft};
  Vertex tr{r.x + r.w, r.y, u1, v0, top.r, top.g, top.b, top.a, mode, p0, p1, p2, soft};
  Vertex bl{r.x, r.y + r.h, u0, v1, bottom.r, bottom.g, bottom.b, bottom.a, mode, p0, p1, p2, soft};
  Vertex br{r.x + r.w, r.y + r.h, u1, v1, bottom.r, bottom.g, bottom.b, bottom.a, mode, p0, p1, p2, soft};
  tri(tl, bl, br);
  tri(tl, br, tr);
}

void UiRenderer::panel(Rect r, Color top, Color bottom, float radius, float softness) {
  if (r.w <= 0 || r.h <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
  // At least one pixel of softness, both to smooth the edge and because the shader divides by it.
  float soft = std::max(softness, 1.0f);
  // The fade reaches half the softness outside the panel, and one more pixel leaves room for it to
  // end. With softness 8, a 100 by 40 panel gets a 110 by 50 quad.
  float grow = soft * 0.5f + 1;
  float hw = r.w * 0.5f, hh = r.h * 0.5f;
  // A radius beyond half the shorter side would break the distance formula. On a 100 by 40 panel,
  // a radius of 999 becomes 20, which gives a pill.
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  Rect q{r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
  // The gradient spans the panel itself; the grown margin keeps its end colours.
  quad(q, -hw - grow, -hh - grow, hw + grow, hh + grow, top, bottom, 0, radius, hw, hh, soft);
}

void UiRenderer::outline(Rect r, Color c, float radius, float thickness) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0 || thickness <= 0) return;
  float hw = r.w * 0.5f, hh = r.h * 0.5f;
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  // One pixel of margin is enough, whatever the thickness: the stroke grows inwards and its outer
  // fade ends half a pixel outside the edge.
  Rect q{r.x - 1, r.y - 1, r.w + 2, r.h + 2};
  quad(q, -hw - 1, -hh - 1, hw + 1, hh + 1, c, c, 3, radius, hw, hh, thickness);
}

// Empties the map, which ends the life of references from place(). Triangles already queued keep
// their old texture coordinates, so call this before a frame's pictures are added.
void UiRenderer::forget_pictures() {
  placed_.clear();
  pic_x_ = pic_y_ = pic_shelf_ = 0;
  // Other pictures will take the same places in the atlas: what the layer holds is stale.
  tiles_.invalidate();
}

// Finds a picture's place in the atlas, loading and packing it on first use. The reference
// outlives later insertions, since unordered_map does not move its elements.
const UiRenderer::Placed& UiRenderer::place(const std::string& name) {
  auto it = placed_.find(name);
  if (it != placed_.end()) return it->second;
  // The entry goes in before loading, so a failure is remembered too: the loader runs and the
  // warning appears once per name until forget_pictures().
  Placed& p = placed_[name];
  p.ok = false;
  std::optional<Picture> pic = pictures_ ? pictures_(name) : std::nullopt;
  if (!pic || pic->width <= 0 || pic->height <= 0) {
    log::warning("ui: no picture named '{}'", name);
    return p;
  }
  int w = pic->width, h = pic->height, s = picture_atlas_size_;
  // Pictures sit side by side on shelves. In a 2048 atlas, four pictures 500 wide take 4 * 504 =
  // 2016, so a fifth starts a new shelf below the tallest of them.
  if (pic_x_ + w + 2 * kPicturePad > s) {
    pic_x_ = 0;
    pic_y_ += pic_shelf_;
    pic_shelf_ = 0;
  }
  // The width is tested again because a picture wider than the atlas does not fit on an empty
  // shelf either.
  if (pic_y_ + h + 2 * kPicturePad > s || w + 2 * kPicturePad > s) {
    log::warning("ui: picture atlas full, '{}' not drawn", name);
    return p;
  }
  // Copy with a border of repeated edge pixels so filtering never picks up a neighbour. Straight
  // into its place in the texture: the GL holds the atlas, a second copy here would double it.
  int pw = w + 2 * kPicturePad, ph = h + 2 * kPicturePad;
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(pw) * ph * 4);
  for (int y = -kPicturePad; y < h + kPicturePad; ++y)
    for (int x = -kPicturePad; x < w + kPicturePad; ++x) {
      // Clamping the source position is what repeats the edge: x = -2 and -1 read column 0, x = w
      // and w + 1 read column w - 1.
      int sx = std::clamp(x, 0, w - 1), sy = std::clamp(y, 0, h - 1);
      const std::uint8_t* src = &pic->rgba[(static_cast<std::size_t>(sy) * w + sx) * 4];
      std::uint8_t* dst = &padded[(static_cast<std::size_t>(y + kPicturePad) * pw + x + kPicturePad) * 4];
      std::copy(src, src + 4, dst);
    }
  // This can run in the middle of a frame, so the texture the caller had bound is put back after
  // the upload.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, picture_texture_);
  glTexSubImage2D(GL_TEXTURE_2D, 0, pic_x_, pic_y_, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  float inv = 1.0f / static_cast<float>(s);
  // Texture coordinates leave the border out: a picture 100 wide at the atlas's left edge spans 2
  // / 2048 to 102 / 2048.
  p.u0 = static_cast<float>(pic_x_ + kPicturePad) * inv;
  p.v0 = static_cast<float>(pic_y_ + kPicturePad) * inv;
  p.u1 = static_cast<float>(pic_x_ + kPicturePad + w) * inv;
  p.v1 = static_cast<float>(pic_y_ + kPicturePad + h) * inv;
  p.width = w;
  p.height = h;
  p.ok = true;
  // The box starts inside out, so ix1 is still -1 after the scan when no pixel has any alpha.
  int ix0 = w, iy0 = h, ix1 = -1, iy1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pic->rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] != 0) {
        ix0 = std::min(ix0, x), ix1 = std::max(ix1, x);
        iy0 = std::min(iy0, y), iy1 = std::max(iy1, y);
      }
  if (ix1 < 0) {
    p.ink_x0 = p.ink_y0 = p.ink_x1 = p.ink_y1 = 0;
  } else {
    // A texel to spare on each side: linear filtering reaches half a texel past the last one with ink.
    p.ink_x0 = static_cast<float>(std::max(0, ix0 - 1)) / static_cast<float>(w);
    p.ink_y0 = static_cast<float>(std::max(0, iy0 - 1)) / static_cast<float>(h);
    // ix1 is the last column with ink, so one step makes it an end and another adds the spare
    // texel. Ink in columns 10 to 89 of 100 gives 0.09 to 0.91.
    p.ink_x1 = static_cast<float>(std::min(w, ix1 + 2)) / static_cast<float>(w);
    p.ink_y1 = static_cast<float>(std::min(h, iy1 + 2)) / static_cast<float>(h);
  }
  // The cursor moves past a picture only once it is placed, and the shelf grows to its tallest
  // picture.
  pic_x_ += w + 2 * kPicturePad;
  pic_shelf_ = std::max(pic_shelf_, h + 2 * kPicturePad);
  return p;
}

// The result tells whether the picture exists, not whether anything was drawn: a clear tint or a
// zero amount still returns true.
bool UiRenderer::picture(Rect r, const std::string& name, const PictureStyle& s) {
  const Placed& p = place(name);
  if (!p.ok) return false;
  // Fits the picture inside r and centres it. A 200 by 100 picture in a 100 by 100 rectangle gets
  // k = 0.5 and becomes 100 by 50, moved down by 25.
  if (s.preserve_aspect && p.width > 0 && p.height > 0) {
    float k = std::min(r.w / static_cast<float>(p.width), r.h / static_cast<float>(p.height));
    float w = static_cast<float>(p.width) * k, h = static_cast<float>(p.height) * k;
    r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
  }
  float amount = std::clamp(s.amount, 0.0f, 1.0f);
  if (s.slice > 0 && s.slice_screen > 0 && s.fill == Fill::none) {
    nine_slice(r, p, s);
    return true;
  }
  if (s.tint.a <= 0) return true;  // draws nothing
  // A fill that is complete looks like no fill, so it takes the single quad too.
  if (s.fill == Fill::none || amount >= 1) {
    // Only the part with ink: a round dial or pedal leaves its corners out, a picture with a wide
    // transparent margin its margin. The texels left out are clear, so the pixels are the same.
    if (p.ink_x1 <= p.ink_x0 || p.ink_y1 <= p.ink_y0) return true;
    // The same fractions cut the rectangle and the texture coordinates, so the scale of the
    // picture does not change.
    const float du = p.u1 - p.u0, dv = p.v1 - p.v0;
    Rect ink{r.x + r.w * p.ink_x0, r.y + r.h * p.ink_y0, r.w * (p.ink_x1 - p.ink_x0), r.h * (p.ink_y1 - p.ink_y0)};
    quad(ink, p.u0 + du * p.ink_x0, p.v0 + dv * p.ink_y0, p.u0 + du * p.ink_x1, p.v0 + dv * p.ink_y1, s.tint, s.tint, 2, 0,
         0, 0, 1);
    return true;
  }
  // Besides saving work, this keeps a zero sweep out of radial(), which divides by it.
  if (amount <= 0) return true;
  if (s.fill == Fill::horizontal) {
    // Screen width and texture width shrink together, so the picture is uncovered rather than
    // squeezed: at amount 0.25, 200 pixels become 50 showing a quarter of it.
    float w = r.w * amount, du = (p.u1 - p.u0) * amount;
    if (s.origin == 1)
      quad({r.x + r.w - w, r.y, w, r.h}, p.u1 - du, p.v0, p.u1, p.v1, s.tint, s.tint, 2, 0, 0, 0, 1);
    else
      quad({r.x, r.y, w, r.h}, p.u0, p.v0, p.u0 + du, p.v1, s.tint, s.tint, 2, 0, 0, 0, 1);
  } else if (s.fill == Fill::vertical) {
    // v grows downwards, so a fill from the bottom keeps v1 and moves the upper edge.
    float h = r.h * amount, dv = (p.v1 - p.v0) * amount;
    if (s.origin == 1)
      quad({r.x, r.y, r.w, h}, p.u0, p.v0, p.u1, p.v0 + dv, s.tint, s.tint, 2, 0, 0, 0, 1);
    else
      quad({r.x, r.y + r.h - h, r.w, h}, p.u0, p.v1 - dv, p.u1, p.v1, s.tint, s.tint, 2, 0, 0, 0, 1);
  } else {
    // Filled by position, so it depends on the order of PictureStyle's fields. It passes the
    // clamped amount, and r has already been fitted to the aspect.
    radial(r, p, {s.tint, s.fill, amount, s.origin, s.clockwise, false});
  }
  return true;
}

// The corners keep their size, the edges stretch one way and the middle both ways.
void UiRenderer::nine_slice(Rect r, const Placed& p, const PictureStyle& s) {
  // Borders stop at half the rectangle so that opposite ones cannot cross. A 30 wide, 100 high
  // rectangle with slice_screen 20 gets b = 15, and its middle column, now of no width, is skipped
  // below.
  float b = std::min({s.slice_screen, r.w * 0.5f, r.h * 0.5f});
  // Divided by the atlas's side, not the picture's, because us and vs are fractions of the whole
  // atlas.
  float du = std::min(s.slice, static_cast<float>(p.width) * 0.5f) / static_cast<float>(picture_atlas_size_);
  float dv = std::min(s.slice, static_cast<float>(p.height) * 0.5f) / static_cast<float>(picture_atlas_size_);
  const float xs[4] = {r.x, r.x + b, r.x + r.w - b, r.x + r.w};
  const float ys[4] = {r.y, r.y + b, r.y + r.h - b, r.y + r.h};
  const float us[4] = {p.u0, p.u0 + du, p.u1 - du, p.u1};
  const float vs[4] = {p.v0, p.v0 + dv, p.v1 - dv, p.v1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Rect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (q.w <= 0 || q.h <= 0) continue;
      quad(q, us[i], vs[j], us[i + 1], vs[j + 1], s.tint, s.tint, 2, 0, 0, 0, 1);
    }
}

// A fan from the centre to the rectangle's edge, with a point at every corner the sweep passes,
// so each triangle lies on one side and the picture maps exactly.
void UiRenderer::radial(Rect r, const Placed& p, const PictureStyle& s) {
  float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, hw = r.w * 0.5f, hh = r.h * 0.5f;
  // Screen angles, y down: 0 points right, growing clockwise on screen.
  static const float kOriginAngle[4] = {-kPi / 2, 0, kPi / 2, kPi};
  float start = kOriginAngle[std::clamp(s.origin, 0, 3)];
  // The sign gives the direction. Dividing by it turns an angle into progress from 0 to 1 either
  // way round.
  float sweep = 2 * kPi * s.amount * (s.clockwise ? 1.0f : -1.0f);
  std::vector<float> angles{start};
  // Angle of the lower right corner; the others follow by symmetry. A square gives 45, 135, 225
  // and 315 degrees.
  float corner_base = std::atan2(hh, hw);
  const float corners[4] = {corner_base, kPi - corner_base, kPi + corner_base, 2 * kPi - corner_base};
  for (int turn = -1; turn <= 1; ++turn)
    for (float c : corners) {
      float a = c + static_cast<float>(turn) * 2 * kPi;
      // The ends are left out because they are added separately. For a square from the top,
      // clockwise at amount 0.5, the sweep runs from -90 to 90 degrees and takes in -45 and 45,
      // giving three triangles.
      float t = (a - start) / sweep;
      if (t > 0 && t < 1) angles.push_back(a);
    }
  angles.push_back(start + sweep);
  // Sorted by progress, not by angle, since a counterclockwise sweep runs towards smaller angles.
  std::sort(angles.begin(), angles.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
  auto vertex_at = [&](float x, float y) {
    float u = p.u0 + (x - r.x) / r.w * (p.u1 - p.u0);
    float v = p.v0 + (y - r.y) / r.h * (p.v1 - p.v0);
    return Vertex{x, y, u, v, s.tint.r, s.tint.g, s.tint.b, s.tint.a, 2, 0, 0, 0, 1};
  };
  auto edge = [&](float a) {
    float dx = std::cos(a), dy = std::sin(a);
    // The ray stops at the nearer of the vertical and horizontal sides. One almost parallel to a
    // side gets 1e9 for it, which avoids dividing by zero and lets the other side win.
    float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
    return vertex_at(cx + dx * t, cy + dy * t);
  };
  Vertex centre = vertex_at(cx, cy);
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) tri(centre, edge(angles[i]), edge(angles[i + 1]));
}

// Sums kerning and advances over the bytes [b, e); next_code_point() moves i on. A character
// without a glyph adds no advance but still counts as the previous one, just as when text() draws.
float UiRenderer::line_width(const std::string& text, std::size_t b, std::size_t e, int face, int px) {
  float w = 0;
  char32_t prev = 0;
  for (std::size_t i = b; i < e;) {
    char32_t c = next_code_point(text, i);
    if (prev) w += glyphs_.kerning(face, prev, c, px);
    if (const Glyph* g = glyphs_.glyph(face, c, px)) w += g->advance;
    prev = c;
  }
  return w;
}

// Greedy wrapping at spaces and newlines. A word wider than max_width is not split and sticks out.
// Empty text yields one empty line, and a closing newline adds another.
std::vector<UiRenderer::Line> UiRenderer::layout(const std::string& text, int face, int px, float max_width) {
  std::vector<Line> lines;
  std::size_t line_start = 0;
  // Spaces at the end of a line are dropped before measuring, so they do not push centred or
  // right-aligned text aside.
  auto push = [&](std::size_t b, std::size_t e) {
    while (e > b && text[e - 1] == ' ') --e;
    lines.push_back({b, e, line_width(text, b, e, face, px)});
  };
  std::size_t i = 0, last_break = std::string::npos;
  // The extra pass at text.size() pushes the last line, and the increment there ends the loop.
  while (i <= text.size()) {
    if (i == text.size() || text[i] == '\n') {
      push(line_start, i);
      line_start = i + 1;
      last_break = std::string::npos;
      ++i;
      continue;
    }
    if (text[i] == ' ') last_break = i;
    if (max_width > 0 && last_break != std::string::npos && last_break > line_start) {
      std::size_t next = i;
      next_code_point(text, next);
      // With 10 pixel characters, no kerning and max_width 60, "aaa bbb" first exceeds it at index
      // 6: bytes 0 to 3 become a line and scanning resumes at 4.
      if (line_width(text, line_start, next, face, px) > max_width) {
        push(line_start, last_break);
        line_start = last_break + 1;
        // Goes back to measure the carried-over word on its new line. The break lies beyond the
        // old line start, so each wrap makes progress.
        i = line_start;
        last_break = std::string::npos;
        continue;
      }
    }
    next_code_point(text, i);
  }
  return lines;
}

// Uses the same rounded size and layout as text(), so the result matches what is drawn. Without
// style.wrap, max_width has no effect; empty text still measures one line high.
Vec2 UiRenderer::measure(std::string_view utf8, const TextStyle& style, float max_width) {
  int face = style.bold ? bold_ : regular_;
  int px = std::max(1, static_cast<int>(std::lround(style.pixel_size)));
  std::string text(utf8);
  auto lines = layout(text, face, px, style.wrap ? max_width : 0);
  FontMetrics m = glyphs_.metrics(face, px);
  float w = 0;
  for (auto& l : lines) w = std::max(w, l.width);
  return {w, m.line_height * static_cast<float>(lines.size())};
}

// r places and wraps the text but does not clip it: a centred block taller than r sticks out above
// and below.
void UiRenderer::text(Rect r, std::string_view utf8, const TextStyle& style) {
  if (utf8.empty() || style.color.a <= 0 || regular_ < 0) return;
  int face = style.bold ? bold_ : regular_;
  int px = std::max(1, static_cast<int>(std::lround(style.pixel_size)));
  std::string text(utf8);
  auto lines = layout(text, face, px, style.wrap ? r.w : 0);
  FontMetrics m = glyphs_.metrics(face, px);
  float block = m.line_height * static_cast<float>(lines.size());
  float y0 = r.y;
  if (style.v == VAlign::middle) y0 = r.y + (r.h - block) * 0.5f;
  if (style.v == VAlign::bottom) y0 = r.y + r.h - block;
  // Centre the ink of a single line rather than its line box: looks right on buttons.
  float baseline_shift = (m.line_height - (m.ascender - m.descender)) * 0.5f;
  auto emit = [&](float ox, float oy, Color c) {
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const Line& l = lines[li];
      float x = r.x;
      if (style.h == HAlign::center) x = r.x + (r.w - l.width) * 0.5f;
      if (style.h == HAlign::right) x = r.x + r.w - l.width;
      // Baseline and glyph positions are rounded to whole pixels, so glyph texels land on screen
      // pixels and stay sharp.
      float baseline = std::round(y0 + baseline_shift + m.ascender + m.line_height * static_cast<float>(li) + oy);
      x = std::round(x + ox);
      char32_t prev = 0;
      for (std::size_t i = l.begin; i < l.end;) {
        char32_t cp = next_code_point(text, i);
        if (prev) x += glyphs_.kerning(face, prev, cp, px);
        prev = cp;
        const Glyph* g = glyphs_.glyph(face, cp, px);
        if (!g) continue;
        // Glyphs without pixels, such as a space, need no quad but still move x.
        if (g->width > 0) {
          Rect q{std::round(x) + static_cast<float>(g->left), baseline - static_cast<float>(g->top),
                 static_cast<float>(g->width), static_cast<float>(g->height)};
          quad(q, g->u0, g->v0, g->u1, g->v1, c, c, 1, 0, 0, 0, 1);
        }
        x += g->advance;
      }
    }
  };
  if (style.shadow.a > 0) {
    // Offset straight down, growing with the text: size 24 gives 1 pixel, size 36 gives 2. The
    // shadow is queued first so that the text covers it.
    float off = std::max(1.0f, std::round(style.pixel_size / 18.0f));
    emit(0, off, style.shadow);
  }
  emit(0, 0, style.color);
  if (glyphs_.full()) {
    // Too many sizes packed (after much resizing): start the atlas over; next frame redraws.
    glyphs_.clear();
    // Newly packed glyphs may land where others were, so an unchanged hash would no longer mean
    // unchanged pixels.
    tiles_.invalidate();
  }
}

// Treats the text as one line, whatever style.wrap says, and returns the top of the line rather
// than the baseline. An index past the end counts as the end.
Vec2 UiRenderer::caret_position(Rect r, std::string_view utf8, std::size_t byte_index, const TextStyle& style) {
  int face = style.bold ? bold_ : regular_;
  int px = std::max(1, static_cast<int>(std::lround(style.pixel_size)));
  std::string text(utf8);
  byte_index = std::min(byte_index, text.size());
  float full = line_width(text, 0, text.size(), face, px);
  float before = line_width(text, 0, byte_index, face, px);
  float x = r.x;
  if (style.h == HAlign::center) x = r.x + (r.w - full) * 0.5f;
  if (style.h == HAlign::right) x = r.x + r.w - full;
  FontMetrics m = glyphs_.metrics(face, px);
  float y = r.y + (r.h - m.line_height) * 0.5f;
  if (style.v == VAlign::top) y = r.y;
  if (style.v == VAlign::bottom) y = r.y + r.h - m.line_height;
  return {x + before, y};
}

void UiRenderer::prepare_draw(const std::vector<Vertex>& v) {
  // Pixel store state belongs to the whole context, so it is set here rather than assumed; glyph
  // rows are tightly packed bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (glyphs_.dirty()) {
    glBindTexture(GL_TEXTURE_2D, font_texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, glyphs_.atlas_size(), glyphs_.atlas_size(), GL_RED, GL_UNSIGNED_BYTE,
                    glyphs_.pixels().data());
    glyphs_.clear_dirty();
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that a cleared layer ends up premultiplied: white at alpha 0.5
  // leaves colour 0.5 and alpha 0.5. Using the source alpha for both would store an alpha of 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Uniforms belong to a program, so each one needs the screen size.
  for (GLuint p : programs_) {
    glUseProgram(p);
    glUniform2f(glGetUniformLocation(p, "u_screen"), static_cast<float>(width_), static_cast<float>(height_));
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font_texture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, picture_texture_);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  auto bytes = v.size() * sizeof(Vertex);
  // Doubling leaves room for growth. The null upload that follows gives the buffer fresh storage,
  // so the driver need not wait for draws still reading the old one.
  if (bytes > vbo_capacity_) vbo_capacity_ = bytes * 2;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo_capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), v.data());
}

// `first` and `last` count vertices and should be multiples of three. A panel, two glyphs and a
// panel, at 6 vertices each, become three draws of 6, 12 and 6.
void UiRenderer::draw_runs(const std::vector<Vertex>& v, std::size_t first, std::size_t last) {
  // In order, one draw for each run of triangles of the same mode.
  while (first < last) {
    const int mode = mode_of(v[first]);
    std::size_t end = first + 3;
    while (end < last && mode_of(v[end]) == mode) end += 3;
    end = std::min(end, last);
    glUseProgram(programs_[mode]);
    draw_arrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    first = end;
  }
}

// The list is kept until the next begin(), so vertex_count() still answers. Depth testing and
// culling stay off afterwards.
void UiRenderer::end() {
  if (vertices_.empty() || width_ <= 0 || height_ <= 0) return;
  glViewport(0, 0, width_, height_);
  prepare_draw(vertices_);
  draw_runs(vertices_, 0, vertices_.size());
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// Must run before tiles_.begin(), so that the tiles have the layer's current size.
void UiRenderer::ensure_layer() {
  if (layer_.ensure(width_, height_, GL_NEAREST, 0, "ui: layer")) tiles_.reset(width_, height_);
}

// An empty list is not a reason to return early: tiles that held something last frame still have
// to be found and cleared.
void UiRenderer::end_to_layer() {
  layer_redrawn_ = 0;
  if (width_ <= 0 || height_ <= 0) return;
  GLint previous_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fbo);
  ensure_layer();
  // Each triangle's box and hash into the tiles it touches; the changed tiles come back merged.
  struct Box {
    float x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  boxes.reserve(vertices_.size() / 3);
  tiles_.begin();
  for (std::size_t i = 0; i + 3 <= vertices_.size(); i += 3) {
    const Vertex* t = &vertices_[i];
    Box b{std::min({t[0].x, t[1].x, t[2].x}), std::min({t[0].y, t[1].y, t[2].y}), std::max({t[0].x, t[1].x, t[2].x}),
          std::max({t[0].y, t[1].y, t[2].y})};
    boxes.push_back(b);
    // The hash covers all 156 bytes of the triangle, so a change of colour or texture coordinates
    // counts as much as a move. Vertex holds only floats, so no padding bytes enter it.
    tiles_.add(b.x0, b.y0, b.x1, b.y1, hash_words(t, 3 * sizeof(Vertex)));
  }
  const std::vector<TileRect> changed = tiles_.finish();
  if (changed.empty()) return;

  // Each changed rectangle cleared and drawn again from the triangles that reach into it, in
  // their order; the scissor keeps each to its rectangle.
  redraw_.clear();
  // Vertex ranges in redraw_, one for each entry of `changed`. An empty range means its rectangle
  // is only cleared.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const TileRect& rect : changed) {
    const std::size_t from = redraw_.size();
    // One pixel wider on each side, so triangles that just touch the border are kept. One that
    // reaches into several rectangles is copied for each.
    const auto x0 = static_cast<float>(rect.x) - 1, y0 = static_cast<float>(rect.y) - 1;
    const auto x1 = static_cast<float>(rect.x + rect.w) + 1, y1 = static_cast<float>(rect.y + rect.h) + 1;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const Box& b = boxes[k];
      if (b.x1 < x0 || b.x0 > x1 || b.y1 < y0 || b.y0 > y1) continue;
      redraw_.insert(redraw_.end(), vertices_.begin() + static_cast<std::ptrdiff_t>(3 * k),
                     vertices_.begin() + static_cast<std::ptrdiff_t>(3 * k + 3));
    }
    ranges.emplace_back(from, redraw_.size());
    layer_redrawn_ += static_cast<long long>(rect.w) * rect.h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, layer_.fbo);
  glViewport(0, 0, width_, height_);
  // One upload serves all the rectangles; each then draws its own range.
  if (!redraw_.empty()) prepare_draw(redraw_);
  // glClear obeys the scissor, so the rest of the layer keeps its pixels from earlier frames.
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const TileRect& rect = changed[i];
    // In a layer 600 high, a rectangle at y = 0 with height 64 starts at row 536.
    glScissor(rect.x, height_ - rect.y - rect.h, rect.w, rect.h);  // GL counts rows from the bottom
    glClear(GL_COLOR_BUFFER_BIT);
    draw_runs(redraw_, ranges[i].first, ranges[i].second);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
}

}  // namespace engine::render
