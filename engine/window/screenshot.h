#pragma once
// Screenshots of the game window as PNG files (console `screenshot FILE`, F12).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::window {

// Renders the current frame again into the back buffer of the active window, reads it and writes
// `png_path`. False (logged) when there is no window or the file cannot be written.
bool save_screenshot(const std::string& png_path);

// The frame drawer that save_screenshot uses; the windowed loop installs it.
void set_screenshot_renderer(std::function<void()> draw_frame);

// RGBA rows from the top, as read back from the bound framebuffer.
std::vector<std::uint8_t> read_pixels(int width, int height);
bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine::window
