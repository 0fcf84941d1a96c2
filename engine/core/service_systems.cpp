/*
 * Passes frame, quit and focus events on to the preferences store and the platform, doing nothing
 * while either is unset.
 */
#include "engine/core/service_systems.h"

#include "engine/platform/platform.h"
#include "engine/prefs/prefs_store.h"

namespace engine {

void StoreSystem::frame_end() {
  if (store_) store_->tick(world_.time().real);
}

void StoreSystem::quit_requested() {
  if (store_) store_->save();
}

// Only losing focus saves; gaining it leaves the store alone.
void StoreSystem::focus_changed(bool has_focus) {
  if (!has_focus && store_) store_->save();
}

void PlatformSystem::frame_begin(double real_seconds) {
  if (platform_) platform_->advance_clock(real_seconds);
}

void PlatformSystem::quit_requested() {
  if (platform_) platform_->request_quit();
}

void PlatformSystem::focus_changed(bool has_focus) {
  if (platform_) platform_->notify_focus(has_focus);
}

}  // namespace engine
