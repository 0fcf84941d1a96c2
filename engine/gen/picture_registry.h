#pragma once
// Pictures that code above the engine makes: a family of names under a prefix ("hud.") drawn on
// demand, or one picture put under a fixed name at run time (a map drawn from road data). The
// window's picture lookup asks here before the built-in names.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gen/image.h"

namespace engine::gen {

// Makes the picture for a full name (prefix included); nothing for a name it does not know.
using PictureFamily = std::function<std::optional<Image>(std::string_view name)>;

// Registers a family; a later registration of the same prefix replaces the earlier one.
void register_pictures(std::string prefix, PictureFamily make);
// Puts one picture under `name` (replacing one put before). Lookups cache pictures by name, so a
// changed picture needs a new name.
void put_picture(std::string name, Image image);
// The picture under `name` from a put or a registered family; nothing when neither knows it.
std::optional<Image> registered_picture(std::string_view name);

}  // namespace engine::gen
