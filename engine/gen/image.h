#pragma once
// Pictures drawn by code with anti-aliased shapes: the generic ones (panels, buttons, skies) and
// any kind a library above adds by name (the game's icons, avatars and flags live in art/). Pixels are 8-bit RGBA, straight (not premultiplied) alpha, rows top to
// bottom.
#include <cstdint>
#include <functional>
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

// Rounded panel for 9-slice scaling: corners and border lie within panel_slice_margin(size) of
// each edge, the middle stretches cleanly.
Image panel(int size, Color top, Color bottom, Color border);
int panel_slice_margin(int size);
Image sky(int height = 256, bool sunset = false);  // 4 px wide vertical gradient, zenith at the top

// Pictures by name. A name may end in "@N" to ask for N pixels (the width, for skies the height;
// 16..2048, which bounds the memory a typo in a scene can cost), e.g. "panel@64".
//
//   name                 picture                                   default size
//   panel                deep blue rounded panel, 9-slice           128
//   panel.light          light panel, dark border                   128
//   panel.dark           translucent dark panel                     128
//   button.COLOUR        glossy pill button; COLOUR: green orange    256 x 96
//                        red blue gray yellow
//   sky, sky.sunset      vertical sky gradients                     4 x 256
//   KIND or KIND.REST    what add_picture_kind(KIND) made
std::optional<Image> image_by_name(std::string_view name);

// A kind of named picture: gets the whole name without its "@N" and the size asked (0 for the
// kind's default); nullopt for a name it does not know. Libraries above the engine call this from
// static initialisers; a later kind of the same name replaces the earlier.
using PictureMaker = std::function<std::optional<Image>(std::string_view name, int size)>;
void add_picture_kind(std::string_view kind, PictureMaker make);
// The integer that is all of `s`, or `fallback`.
int parse_int(std::string_view s, int fallback);

}  // namespace engine::gen
