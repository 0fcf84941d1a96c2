/*
 * Answers the platform's requests through SDL and keeps the list of open controller handles.
 * Device events add handles to that list and take them out, and do_vibrate walks it, so a pad that
 * was not opened here is not rumbled. This object owns the handles and closes them on removal or
 * destruction.
 */
#include "engine/window/window_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/platform/network.h"

namespace engine::window {

WindowPlatform::WindowPlatform() {
  controller_subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0;
  if (!controller_subsystem_) log::warning("gamepads unavailable: {}", SDL_GetError());
}

WindowPlatform::~WindowPlatform() {
  // Handles are closed while the controller subsystem is still up; quitting it first would leave
  // them dangling.
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
  if (controller_subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
  // Undoes a ScreenSleep::never that is still in force.
  SDL_EnableScreenSaver();
}

void WindowPlatform::gamepad_added(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  // The device index shifts as devices come and go, so duplicates are found by instance id, which
  // stays fixed while a device is connected.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (SDL_GameController* p : pads_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) return;  // already open
  if (SDL_GameController* p = SDL_GameControllerOpen(device_index)) {
    log::info("gamepad connected: {}", SDL_GameControllerName(p) ? SDL_GameControllerName(p) : "unnamed");
    pads_.push_back(p);
  }
}

void WindowPlatform::gamepad_removed(int instance_id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* p) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == instance_id;
  });
  // Removal of a joystick that was not opened as a gamepad ends here.
  if (it == pads_.end()) return;
  SDL_GameControllerClose(*it);
  pads_.erase(it);
  log::info("gamepad disconnected");
}

Platform::Reachability WindowPlatform::detect_reachability() const {
  return machine_network_connected() ? Reachability::local_network : Reachability::not_reachable;
}

void WindowPlatform::do_open_url(const std::string& url) {
  // The base class has already refused anything but http and https.
  if (SDL_OpenURL(url.c_str()) != 0) log::warning("could not open {}: {}", url, SDL_GetError());
}

void WindowPlatform::do_vibrate() {
  // A phone's short buzz: about half a second at full strength on both motors.
  for (SDL_GameController* p : pads_) SDL_GameControllerRumble(p, 0xFFFF, 0xFFFF, 400);
}

void WindowPlatform::apply_screen_sleep(ScreenSleep mode) {
  if (mode == ScreenSleep::never)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace engine::window
