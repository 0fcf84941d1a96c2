#pragma once
// The enabled components of one kind in each world, kept up to date as they are enabled and
// disabled, so what a frame reads every time (the mesh renderers, the cameras, the lights) costs
// their number instead of a walk of the whole hierarchy. The order is not the hierarchy's.
//
// A component holds a RosterEntry and calls join() from on_enable, leave() from on_disable and its
// destructor. Copies of a component start outside every roster.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class World;

class RosterEntry {
 public:
  RosterEntry() = default;
  RosterEntry(const RosterEntry&) {}
  RosterEntry& operator=(const RosterEntry&) { return *this; }
  bool listed() const { return world_ != nullptr; }

 private:
  template <typename T>
  friend class Roster;
  const World* world_ = nullptr;
  std::size_t slot_ = 0;
};

// T has a public member `RosterEntry roster_entry`.
template <typename T>
class Roster {
 public:
  static const std::vector<T*>& in(const World& world) {
    static const std::vector<T*> none;
    auto it = lists().find(&world);
    return it == lists().end() ? none : it->second;
  }
  static void join(T& c) {
    RosterEntry& e = c.roster_entry;
    if (e.world_) return;
    e.world_ = &c.object().world();
    std::vector<T*>& list = lists()[e.world_];
    e.slot_ = list.size();
    list.push_back(&c);
  }
  static void leave(T& c) {
    RosterEntry& e = c.roster_entry;
    if (!e.world_) return;
    auto it = lists().find(e.world_);
    std::vector<T*>& list = it->second;
    T* last = list.back();
    list[e.slot_] = last;
    last->roster_entry.slot_ = e.slot_;
    list.pop_back();
    if (list.empty()) lists().erase(it);
    e.world_ = nullptr;
  }

 private:
  // Never torn down: a world that outlives static destruction still leaves its rosters safely.
  static std::unordered_map<const World*, std::vector<T*>>& lists() {
    static auto* by_world = new std::unordered_map<const World*, std::vector<T*>>;
    return *by_world;
  }
};

}  // namespace engine
