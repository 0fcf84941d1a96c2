#include "tests/window/gl_fixture.h"

#include <dlfcn.h>
#include <epoxy/gl.h>

#include <fstream>

#include "engine/window/screenshot.h"

// System libraries keep a few allocations for the life of the process (D-Bus from SDL, the GL
// driver); they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libX11.so\n";
}

namespace test_window {

std::unique_ptr<engine::window::Window> GlTest::window_;
std::string GlTest::skip_reason_;

void GlTest::SetUpTestSuite() {
  if (window_ || !skip_reason_.empty()) return;
  engine::window::WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  std::string error;
  window_ = engine::window::Window::open(o, &error);
  if (!window_) {
    skip_reason_ = error;
    return;
  }
  // Keep the GL driver mapped after SDL lets go of it, so the leak checker can name (and skip)
  // what the driver keeps for the life of the process.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    auto slash = line.find('/');
    if (slash == std::string::npos || line.find("_dri.so") == std::string::npos) continue;
    dlopen(line.substr(slash).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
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
