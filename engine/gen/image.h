#pragma once
// Pictures the game shows, drawn by code with anti-aliased shapes: avatars, flags, icons, panels,
// the logo and the sky. Pixels are 8-bit RGBA, straight (not premultiplied) alpha, rows top to
// bottom.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine::gen {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  // Transparent black picture of the given size.
  static Image blank(int w, int h) { return {w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 4, 0)}; }
  const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

constexpr int kAvatarCount = 8;
constexpr int kFlagCount = 10;

// Square pictures unless said otherwise; `size` in pixels.
Image avatar(int index, int size = 256);  // index 0..7, a face on a coloured disc
Image flag(int index, int width = 192);   // index 0..9, 3:2, height = width * 2 / 3
// Icon by short name ("coin", "star", ...; see image_by_name). Empty image for an unknown name.
Image icon(std::string_view name, int size = 128);
// Rounded panel for 9-slice scaling: corners and border lie within panel_slice_margin(size) of
// each edge, the middle stretches cleanly.
Image panel(int size, Color top, Color bottom, Color border);
int panel_slice_margin(int size);
Image logo(int width = 1024);                      // 2:1
Image app_icon(int size = 256);                    // the logo's badge alone, for the desktop
Image sky(int height = 256, bool sunset = false);  // 4 px wide vertical gradient, zenith at the top
Image menu_background(int width = 1024);           // 16:9 city skyline at dusk

// Pictures by name. A name may end in "@N" to ask for N pixels (the width, for skies the height;
// 16..2048, which bounds the memory a typo in a scene can cost), e.g.
// "icon.coin@64".
//
//   name                 picture                                   default size
//   avatar.0 .. avatar.7 face on a disc: 0 short hair, 1 long hair,  256
//                        2 bun, 3 spiky, 4 cap, 5 curly, 6 beard,
//                        7 ponytail and glasses
//   flag.0 .. flag.9     0 red-white-blue bands, 1 green-white-orange 192 x 128
//                        pales, 2 yellow cross on blue, 3 red disc on
//                        white, 4 yellow-green diagonal, 5 white star
//                        on blue, 6 red chevron on black-white-green,
//                        7 white saltire on blue, 8 red-white stripes
//                        with a blue canton, 9 white band on orange
//   icon.NAME            coin star star_glow star_empty lock gear    128
//                        settings home pause play restart back
//                        steering touch tilt garage gift trophy
//                        speaker speaker_off music close pedal_gas
//                        pedal_brake arrow_left arrow_right check
//                        clock video car plus
//   panel                deep blue rounded panel, 9-slice           128
//   panel.light          light panel, dark border                   128
//   panel.dark           translucent dark panel                     128
//   button.COLOUR        glossy pill button; COLOUR: green orange    256 x 96
//                        red blue gray yellow
//   logo                 citydrive badge and title                  1024 x 512
//   sky, sky.sunset      vertical sky gradients                     4 x 256
//   background           menu backdrop, skyline at dusk             1024 x 576
std::optional<Image> image_by_name(std::string_view name);

}  // namespace engine::gen
