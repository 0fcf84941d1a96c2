#pragma once
// The driving HUD's pictures, drawn by code and registered under "hud." (engine/gen's picture
// registry). A name may end in "@N" for N pixels of width (16..1024).
//
//   hud.dial                  speedometer face with ticks over the gauge's sweep   256
//   hud.dial_arc              the gauge's coloured band, for a radial fill         256
//   hud.dial_tip              the glowing tip that rides the band                  64
//   hud.map_frame             the minimap's rim                                    256
//   hud.marker.player.N       the player's arrow, N = 0..15 headings clockwise     64
//                             from north in steps of 22.5 degrees
//   hud.marker.opponent       orange dot                                           64
//   hud.marker.police         blue and red dot                                     64
//   hud.marker.target         gold target ring                                     64
//   hud.marker.offer.MISSION  pin of a mission offer in its colour: race, driving,  64
//                             pickup, drift, destruction, narrow, checkpoint,
//                             police, car
//   hud.marker.next           gold star: the mission the offer ring suggests next  64
//   hud.pedal.gas[.pressed]   tall pedal with a green band                         128 x 192
//   hud.pedal.brake[.pressed] square pedal with a red band                         128
//   hud.handbrake[.pressed]   round button with the parking-brake sign             128
//   hud.arrow.left[.pressed]  round steering arrows                                128
//   hud.arrow.right[.pressed]
//   hud.wheel.N               steering wheel turned to frame N = 0..kWheelFrames-1  256
//                             (from kWheelTurn degrees left to as far right)
//   hud.tilt.marker           the tilt pad's pointer                               64
//   hud.tilt.track            the bar it slides along                              1024 x 64
#include <optional>
#include <string_view>

#include "engine/gen/image.h"

namespace hud {

constexpr int kHeadingFrames = 16;
constexpr int kWheelFrames = 9;
constexpr float kWheelTurn = 120;  // degrees the outermost wheel frame is turned

// The picture for a "hud." name; nothing for an unknown one.
std::optional<engine::gen::Image> hud_picture(std::string_view name);

}  // namespace hud
