#pragma once
// The game's own pictures: avatars, flags, icons, the logo and the menu backdrop.
#include <string_view>

#include "engine/gen/image.h"

namespace art {

using engine::gen::Image;

constexpr int kAvatarCount = 8;
constexpr int kFlagCount = 10;

// Square pictures unless said otherwise; `size` in pixels.
Image avatar(int index, int size = 256);  // index 0..7, a face on a coloured disc
Image flag(int index, int width = 192);   // index 0..9, 3:2, height = width * 2 / 3
// Icon by short name ("coin", "star", ...; see names.cpp). Empty image for an unknown name.
Image icon(std::string_view name, int size = 128);
Image logo(int width = 1024);             // 2:1
Image app_icon(int size = 256);           // the logo's badge alone, for the desktop
Image menu_background(int width = 1024);  // 16:9 city skyline at dusk

}  // namespace art
