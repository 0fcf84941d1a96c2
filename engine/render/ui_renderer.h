#pragma once
// The UI layer over the 3D view: rounded panels with gradients and soft shadows, pictures (with
// horizontal, vertical and radial fills), and text. Everything of a frame goes into one vertex
// list drawn in order, one draw call for each run of the same kind (panel, glyph, picture,
// outline), each kind with its own small shader: glyphs and pictures live in two shared atlases.
// Coordinates are window pixels, origin at the top left.
//
// end() draws the list straight into the bound framebuffer. end_to_layer() keeps the UI in a
// picture of its own instead (premultiplied colour, the window's size), drawn again only in the
// tiles whose triangles changed since the last frame, for the frame compositor to lay over the
// 3D view: a still menu or HUD then costs one textured pass.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/gl_util.h"
#include "engine/render/glyph_cache.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_tiles.h"

namespace engine::render {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

enum class Fill { none, horizontal, vertical, radial };
enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

struct PictureStyle {
  Color tint{1, 1, 1, 1};
  Fill fill = Fill::none;
  float amount = 1;        // 0..1 of the picture shown
  int origin = 0;          // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top, 1 right, 2 bottom, 3 left
  bool clockwise = true;   // radial
  bool preserve_aspect = false;
  // Nine-slice: a border of `slice` source pixels keeps its shape, drawn `slice_screen` wide;
  // the middle stretches. Zero stretches the whole picture.
  float slice = 0;
  float slice_screen = 0;
};

struct TextStyle {
  float pixel_size = 24;
  Color color{1, 1, 1, 1};
  HAlign h = HAlign::left;
  VAlign v = VAlign::middle;
  bool bold = false;
  bool wrap = true;
  Color shadow{0, 0, 0, 0};  // drop shadow, drawn when its alpha is above zero
};

std::vector<ShaderSource> ui_shader_sources();

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs a current GL context. Fonts: regular and bold face files.
  bool init(const std::string& regular_font, const std::string& bold_font, PictureLoader pictures);

  void begin(int width, int height);
  // Rounded rectangle, top to bottom gradient; `softness` > 1 blurs the edge (for shadows).
  void panel(Rect r, Color top, Color bottom, float radius = 0, float softness = 1);
  void panel(Rect r, Color c, float radius = 0) { panel(r, c, c, radius); }
  // Ring or stroke around a rounded rectangle.
  void outline(Rect r, Color c, float radius, float thickness);
  // False when the picture is unknown (nothing drawn).
  bool picture(Rect r, const std::string& name, const PictureStyle& style);
  void text(Rect r, std::string_view utf8, const TextStyle& style);
  // Size of the text laid out in `max_width` (0: one line).
  Vec2 measure(std::string_view utf8, const TextStyle& style, float max_width = 0);
  // Where the caret sits after `byte_index` bytes of a one-line text laid out in `r`.
  Vec2 caret_position(Rect r, std::string_view utf8, std::size_t byte_index, const TextStyle& style);
  void end();
  // The frame's list into the UI's own picture; see above.
  void end_to_layer();
  GLuint layer_texture() const { return layer_.color; }
  // Where the layer has something (what its last frame touched), by tile.
  const UiTiles& layer_tiles() const { return tiles_; }
  // Pixels redrawn into the layer by the last end_to_layer().
  long long layer_redrawn_pixels() const { return layer_redrawn_; }

  std::size_t vertex_count() const { return vertices_.size(); }
  // The picture atlas's side in pixels; set before init.
  void set_picture_atlas_size(int pixels) { picture_atlas_size_ = pixels; }
  // Empties the picture atlas; the pictures drawn next are placed anew. For a new scene, so the
  // pictures of the scenes before do not crowd out its own.
  void forget_pictures();

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
    float mode, p0, p1, p2, soft;
  };
  struct Placed {
    float u0, v0, u1, v1;
    int width, height;
    bool ok;
    // The part of the picture with any ink (alpha above zero), a texel to spare, as fractions of
    // its width and height: the rest draws nothing, so its quad is cut to this. All zero: no ink.
    float ink_x0 = 0, ink_y0 = 0, ink_x1 = 1, ink_y1 = 1;
  };
  struct Line {
    std::size_t begin, end;  // byte range
    float width;
  };

  void quad(Rect r, float u0, float v0, float u1, float v1, Color top, Color bottom, float mode, float p0, float p1,
            float p2, float soft);
  void tri(const Vertex& a, const Vertex& b, const Vertex& c);
  const Placed& place(const std::string& name);
  std::vector<Line> layout(const std::string& text, int face, int px, float max_width);
  float line_width(const std::string& text, std::size_t b, std::size_t e, int face, int px);
  void radial(Rect r, const Placed& p, const PictureStyle& s);
  void nine_slice(Rect r, const Placed& p, const PictureStyle& s);

  // The state the UI programs draw with, the glyph atlas brought up to date, `v` uploaded.
  void prepare_draw(const std::vector<Vertex>& v);
  // One draw for each run of the same mode in [first, last) of what prepare_draw uploaded.
  void draw_runs(const std::vector<Vertex>& v, std::size_t first, std::size_t last);
  void ensure_layer();

  static int mode_of(const Vertex& v) { return v.mode < 0.5f ? 0 : v.mode < 1.5f ? 1 : v.mode < 2.5f ? 2 : 3; }

  GLuint programs_[4] = {0, 0, 0, 0};  // by mode: panel, glyph, picture, outline
  GLuint vao_ = 0, vbo_ = 0;
  GLuint font_texture_ = 0, picture_texture_ = 0;
  std::size_t vbo_capacity_ = 0;
  int width_ = 0, height_ = 0;
  GlyphCache glyphs_{1024};
  int regular_ = -1, bold_ = -1;
  PictureLoader pictures_;
  int picture_atlas_size_ = 2048;
  int pic_x_ = 0, pic_y_ = 0, pic_shelf_ = 0;
  std::unordered_map<std::string, Placed> placed_;
  std::vector<Vertex> vertices_;

  RenderTarget layer_;
  UiTiles tiles_;
  std::vector<Vertex> redraw_;  // the triangles of the changed rectangles, one after the other
  long long layer_redrawn_ = 0;
};

}  // namespace engine::render
