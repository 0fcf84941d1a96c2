/*
 * Opens one hidden window per test suite, skips tests with the stored reason if that failed, and
 * reads back what they drew.
 */
#include "tests/window/gl_fixture.h"

#include <epoxy/gl.h>

#include "engine/window/screenshot.h"

namespace test_window {

std::unique_ptr<engine::window::Window> GlTest::window_;
std::string GlTest::skip_reason_;

void GlTest::SetUpTestSuite() {
  // The reason outlives the suite, so after one failure later suites skip without trying to open a
  // window again.
  if (window_ || !skip_reason_.empty()) return;
  engine::window::WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  std::string error;
  window_ = engine::window::Window::open(o, &error);
  if (!window_) skip_reason_ = error;
}

void GlTest::TearDownTestSuite() { window_.reset(); }

void GlTest::SetUp() {
  if (!window_) GTEST_SKIP() << "no window: " << skip_reason_;
}

GlTest::Frame GlTest::read_frame() {
  Frame f;
  f.width = window_->pixel_width();
  f.height = window_->pixel_height();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  f.rgba = engine::window::read_pixels(f.width, f.height);
  return f;
}

}  // namespace test_window
