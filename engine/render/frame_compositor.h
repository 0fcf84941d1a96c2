#pragma once
// The last pass of a windowed frame: the 3D view, drawn smaller than the window into a target of
// its own, stretched over the window and the UI's layer (UiRenderer::end_to_layer) laid over it in
// the same pass, each window pixel written once. Where the layer's cells (UiTiles::covered) hold no
// UI the stretch reads the view alone; a view drawn at the window's size straight into the window
// gets the layer blended over the cells that have UI, and nothing else is touched.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/render/gl_util.h"
#include "engine/render/ui_tiles.h"

namespace engine::render {

std::vector<ShaderSource> compositor_shader_sources();

class FrameCompositor {
 public:
  FrameCompositor() = default;
  ~FrameCompositor();
  FrameCompositor(const FrameCompositor&) = delete;
  FrameCompositor& operator=(const FrameCompositor&) = delete;

  // Needs a current GL context.
  bool init();

  // Binds the reduced view's target (colour and depth, made or resized as needed) for the scene
  // renderer to draw into, with the viewport on all of it. `smooth`: stretched with a linear
  // filter (the view's pixels blend into each other over the window's), else each view pixel is
  // a block of window pixels, which costs the last pass less.
  void bind_view_target(int width, int height, bool smooth = true);
  int view_width() const { return view_.width; }
  int view_height() const { return view_.height; }

  // Into the bound framebuffer of `width` x `height`: with `stretch`, the view target over all of
  // it (no clear needed first), else it keeps what it holds; the UI layer over the cells it covers.
  void compose(int width, int height, bool stretch, GLuint ui_layer, const UiTiles& tiles);
  // Window pixels the last compose laid the UI layer over.
  long long layered_pixels() const { return layered_pixels_; }

 private:
  enum Program { stretch_only, stretch_ui, ui_over, program_count };
  GLuint programs_[program_count] = {0, 0, 0};
  GLuint vao_ = 0, vbo_ = 0;
  RenderTarget view_;
  GLint view_filter_ = 0;
  long long layered_pixels_ = 0;
  std::vector<float> plain_, layered_;  // quads in GL's pixels (rows from the bottom)
};

}  // namespace engine::render
