#pragma once
// The 3D view drawn at a share of the window's pixels and stretched onto it, so a slow machine
// shades fewer pixels; the UI is drawn afterwards at the window's own size.
#include <epoxy/gl.h>

namespace engine::window {

class ScaledView {
 public:
  ScaledView() = default;
  ~ScaledView();
  ScaledView(const ScaledView&) = delete;
  ScaledView& operator=(const ScaledView&) = delete;

  // The size the view is drawn at for `scale` (0.25..1) of a window `width` x `height`.
  static int scaled(int pixels, float scale);
  // Binds a target of the scaled size, cleared to `clear`; false when the scale is 1 (or the
  // target cannot be made): draw straight into the window then.
  bool begin(int width, int height, float scale, const float clear[3]);
  // Stretches what was drawn onto the window's framebuffer and binds that again.
  void end(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void release();
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool failed_ = false;
};

}  // namespace engine::window
