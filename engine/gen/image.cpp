// The generic pictures (panels, buttons, skies) and pictures by name, with the kinds other
// libraries add.
#include "engine/gen/image.h"

#include <charconv>
#include <map>
#include <string>

#include "engine/gen/canvas.h"

namespace engine::gen {

using namespace detail;

namespace {

// --- panels ----------------------------------------------------------------------------------

Image button(int width, Color base) {
  int height = width * 3 / 8;
  Canvas c(width, height);
  // Height in design units: 100 units span the width and the height is 3/8 of it, so a 256 pixel
  // button is 96 pixels or 37.5 units high.
  float H = 37.5f;
  Shape pill = rounded_rect({2, 2}, {98, H - 2}, 14);
  // Ends 3.5 units above the pill, leaving a strip of the darker base visible as a lower lip.
  Shape face = rounded_rect({2, 2}, {98, H - 5.5f}, 14);
  c.shadow(pill, {0, 1}, 1.5f, Color{0, 0, 0, 0.3f});
  c.fill(pill, scale_rgb(base, 0.62f));
  c.fill(face, linear({0, 2}, lerpc(base, rgb(0xFFFFFF), 0.3f), {0, H - 5.5f}, base));
  c.fill(intersect(face, rounded_rect({6, 4}, {94, 15}, 7)), Color{1, 1, 1, 0.25f});
  return c.image();
}

std::map<std::string, PictureMaker, std::less<>>& picture_kinds() {
  static std::map<std::string, PictureMaker, std::less<>> kinds;
  return kinds;
}

}  // namespace

// The whole string must be a number in int range: "128x", "" and an overflowing value all give the
// fallback.
int parse_int(std::string_view s, int fallback) {
  int v = fallback;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc{} && end == s.data() + s.size() ? v : fallback;
}

// At size 128 this is 38 pixels, while the outer corner ends at 23 units, about 29.4 pixels, from
// the edge.
int panel_slice_margin(int size) { return std::max(1, size * 3 / 10); }

Image panel(int size, Color top, Color bottom, Color border) {
  Canvas c(size, size);
  // Corner radius and border stay inside the slice margin so the middle stretches cleanly.
  Shape outer = rounded_rect({1, 1}, {99, 99}, 22), inner = rounded_rect({4.5f, 4.5f}, {95.5f, 95.5f}, 19);
  c.fill(outer, border);
  c.fill(inner, linear({0, 5}, top, {0, 95}, bottom));
  // Cutting the inner shape with a copy whose top is 3.5 units lower leaves a thin highlight along
  // the upper edge.
  c.fill(subtract(inner, rounded_rect({4.5f, 8}, {95.5f, 110}, 19)), Color{1, 1, 1, 0.18f});
  return c.image();
}

Image sky(int height, bool sunset) {
  // Colour depends on the row alone, so four columns are enough to stretch sideways.
  Image out = Image::blank(4, height);
  Color top = sunset ? rgb(0x283593) : rgb(0x2F6FD6), mid = sunset ? rgb(0xF48FB1) : rgb(0x8EC5F2),
        horizon = sunset ? rgb(0xFFB74D) : rgb(0xDDEEFA), below = sunset ? rgb(0x8D6E63) : rgb(0xC9D6DF);
  for (int y = 0; y < height; ++y) {
    // Taken at the row centre. For height 256, row 38 gives t = 0.15, halfway from top to mid.
    float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    // The horizon sits at the middle row; the lower half is haze for views that dip below it.
    Color c = t < 0.5f ? (t < 0.3f ? lerpc(top, mid, t / 0.3f) : lerpc(mid, horizon, (t - 0.3f) / 0.2f))
                       : lerpc(horizon, below, (t - 0.5f) / 0.5f);
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = out.pixel(x, y);
      p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
      p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
      p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
      p[3] = 255;
    }
  }
  return out;
}

// Reads names of the form "kind.variant@size". Built-in names are tried first, so a registered
// kind can't replace them.
std::optional<Image> image_by_name(std::string_view name) {
  int size = 0;
  if (auto at = name.rfind('@'); at != std::string_view::npos) {
    // The fallback of -1 makes a malformed size fail the range check below.
    size = parse_int(name.substr(at + 1), -1);
    // A bad size in a scene must not allocate gigabytes.
    if (size < 16 || size > 2048) return std::nullopt;
    name = name.substr(0, at);
  }
  // 0 means the name gave no size, so each picture uses its own default.
  auto pick = [&](int fallback) { return size ? size : fallback; };
  if (name == "panel") return panel(pick(128), rgb(0x2A4A8C), rgb(0x16285A), rgb(0x7FB2FF));
  if (name == "panel.light") return panel(pick(128), rgb(0xFFFFFF), rgb(0xE3EAF2), rgb(0x5C6B7A));
  if (name == "panel.dark") return panel(pick(128), rgb(0x263238, 0.85f), rgb(0x101418, 0.85f), rgb(0xFFFFFF, 0.35f));
  if (name.substr(0, 7) == "button.") {
    static const std::pair<std::string_view, int> colours[] = {{"green", 0x43A047}, {"orange", 0xFB8C00},
                                                               {"red", 0xE53935},   {"blue", 0x1E88E5},
                                                               {"gray", 0x78909C},  {"yellow", 0xFDD835}};
    for (auto& [n, hex] : colours)
      if (name.substr(7) == n) return button(pick(256), rgb(hex));
    // An unknown button colour ends here and never reaches the registered kinds.
    return std::nullopt;
  }
  if (name == "sky") return sky(pick(256), false);
  if (name == "sky.sunset") return sky(pick(256), true);
  // The kind is the text before the first dot, or the whole name without one. Its maker gets the
  // full name minus "@size", and size 0 when none was given, so it must choose a default itself.
  auto kind = picture_kinds().find(std::string(name.substr(0, name.find('.'))));
  if (kind == picture_kinds().end()) return std::nullopt;
  return kind->second(name, size);
}

// Registering the same kind again replaces the earlier maker.
void add_picture_kind(std::string_view kind, PictureMaker make) { picture_kinds()[std::string(kind)] = std::move(make); }

}  // namespace engine::gen
