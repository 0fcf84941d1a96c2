#pragma once
// The game's own sounds and music, synthesised with the engine's kit. They are reached by name
// (engine::gen::sound_by_name); names.cpp holds the table.
#include "engine/gen/sound.h"

namespace art {

using engine::gen::Sound;

Sound engine_loop();
Sound siren();
Sound tyre_squeal();
Sound menu_music();
Sound drive_music();

}  // namespace art
