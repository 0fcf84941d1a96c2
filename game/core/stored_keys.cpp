/*
 * Passes each typed key's reads and writes to the current world's preferences store, looked up
 * anew on every call. The keys hold no values, so the shared constants can be made before a world
 * exists. Without a store, reads fall back to a default, exists answers false, and writes and save
 * do nothing.
 */
#include "game/core/stored_keys.h"

#include "engine/core/world.h"
#include "engine/prefs/prefs_store.h"

namespace stored {
namespace {

engine::PrefsStore* store() {
  engine::World* w = engine::World::current();
  return w ? w->prefs() : nullptr;
}

}  // namespace

int IntKey::get() const {
  auto* s = store();
  return s ? s->get_int(text_, 0) : 0;
}

void IntKey::set(int value) const {
  if (auto* s = store()) s->set_int(text_, value);
}

bool IntKey::exists() const {
  auto* s = store();
  return s && s->has_key(text_);
}

float FloatKey::get() const {
  auto* s = store();
  return s ? s->get_float(text_, 0.0f) : 0.0f;
}

void FloatKey::set(float value) const {
  if (auto* s = store()) s->set_float(text_, value);
}

bool FloatKey::exists() const {
  auto* s = store();
  return s && s->has_key(text_);
}

int FloatKey::get_as_int() const {
  auto* s = store();
  return s ? s->get_int(text_, 0) : 0;
}

std::string StringKey::get() const {
  auto* s = store();
  // The key's own default goes along, so LastRewarded reads "0" until it is written.
  return s ? s->get_string(text_, default_) : default_;
}

void StringKey::set(std::string_view value) const {
  if (auto* s = store()) s->set_string(text_, value);
}

bool StringKey::exists() const {
  auto* s = store();
  return s && s->has_key(text_);
}

// The index is not checked: ClaimDay with 3 gives "ClaimDay3", with -1 "ClaimDay-1".
std::string numbered(std::string_view prefix, int index) {
  std::string key(prefix);
  key += std::to_string(index);
  return key;
}

IntKey Vehicle(int n) { return IntKey(numbered("Vehicle", n)); }
IntKey ClaimDay(int n) { return IntKey(numbered("ClaimDay", n)); }
IntKey Coins(std::string_view key) { return IntKey(std::string(key)); }

void save() {
  if (auto* s = store()) s->save();
}

}  // namespace stored
