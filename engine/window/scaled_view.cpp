/*
 * Draws the 3D view into an offscreen framebuffer smaller than the window and stretches it onto
 * the window's own. The target is kept between frames and rebuilt when the scaled size changes.
 * end() belongs only after a begin() that returned true; otherwise the caller draws straight into
 * the window.
 */
#include "engine/window/scaled_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine::window {

ScaledView::~ScaledView() { release(); }

void ScaledView::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names make a second call harmless, and the zeroed size makes the next begin() build a
  // new target.
  fbo_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

int ScaledView::scaled(int pixels, float scale) {
  // Written as a negation so that NaN also falls back to 1.
  if (!(scale > 0)) scale = 1;
  scale = std::clamp(scale, 0.25f, 1.0f);
  // 1080 at 0.5 gives 540; 1 at 0.25 rounds to 0 and is raised to 1.
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * scale)));
}

bool ScaledView::begin(int width, int height, float scale, const float clear[3]) {
  if (failed_ || !(scale < 1.0f) || width <= 0 || height <= 0) return false;
  const int w = scaled(width, scale), h = scaled(height, scale);
  if (w == width && h == height) return false;
  if (w != width_ || h != height_) {
    release();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::error("window: the scaled view's target is incomplete; drawing at full size");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      release();
      // Remembered for the object's lifetime, so the failure is logged once and not retried each
      // frame.
      failed_ = true;
      return false;
    }
    width_ = w;
    height_ = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, w, h);
  glClearColor(clear[0], clear[1], clear[2], 1);
  // glClear obeys the depth mask; if earlier drawing left it off, the old depth would remain.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

void ScaledView::end(int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Linear filtering is allowed because only colour is copied; OpenGL rejects it for depth.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

}  // namespace engine::window
