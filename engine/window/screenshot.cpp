/*
 * Captures the active window's picture and writes it as a PNG. save_screenshot has the registered
 * callback draw a frame, reads the back buffer through read_pixels, which returns opaque RGBA with
 * the top row first, and hands that to write_png. It needs a window and its current GL context;
 * without a window it logs an error and returns false.
 */
#include "engine/window/screenshot.h"

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/base/log.h"
#include "engine/window/window.h"

namespace engine::window {

namespace {
// Built on first use, so a renderer can be registered at any point of start-up; it stays empty
// until then.
std::function<void()>& frame_drawer() {
  static std::function<void()> fn;
  return fn;
}
}  // namespace

void set_screenshot_renderer(std::function<void()> draw_frame) { frame_drawer() = std::move(draw_frame); }

std::vector<std::uint8_t> read_pixels(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL reads bottom-up; files and tests want the top row first.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  // Swaps rows from both ends towards the middle: with height 5, rows 0 and 4, then 1 and 3, while
  // row 2 stays where it is.
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = &rgba[static_cast<std::size_t>(y) * width * 4];
    std::uint8_t* b = &rgba[static_cast<std::size_t>(height - 1 - y) * width * 4];
    std::copy(a, a + row.size(), row.data());
    std::copy(b, b + row.size(), a);
    std::copy(row.data(), row.data() + row.size(), b);
  }
  // The window is opaque whatever the blending left in the alpha channel.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}

bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // A minimised window reads back nothing; a short buffer would be read past its end.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    log::error("screenshot: no picture to write to {} ({}x{}, {} bytes)", path, width, height, rgba.size());
    return false;
  }
  // The last argument is the row stride in bytes: four per pixel, with no padding, as read_pixels
  // lays them out.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    log::error("screenshot: cannot write {}", path);
    return false;
  }
  return true;
}

bool save_screenshot(const std::string& png_path) {
  Window* w = Window::active();
  if (!w) {
    log::error("screenshot: no window (headless run)");
    return false;
  }
  // A back buffer's content is undefined after a swap, so a frame is drawn afresh before reading;
  // with no renderer set, whatever is there gets read.
  if (frame_drawer()) frame_drawer()();
  // The drawing may have left another framebuffer bound, and GL_BACK is valid only for the
  // window's own.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  int width = w->pixel_width(), height = w->pixel_height();
  auto rgba = read_pixels(width, height);
  if (!write_png(png_path, width, height, rgba)) return false;
  log::info("screenshot: {} ({}x{})", png_path, width, height);
  return true;
}

}  // namespace engine::window
