#pragma once
// Generational ids for scene objects, components and sequences: an id whose slot has been freed or
// reused reads as none, so nothing that outlives its target can reach freed memory.
#include <cstdint>
#include <vector>

namespace engine {

struct Id {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live slot
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(Id, Id) = default;
};

template <typename T>
class SlotTable {
 public:
  Id insert(T* item) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.item = item;
    // Generations are unique across every table of the process, so an id kept in a static from an
    // earlier world (tests make many) never names an object of a later one.
    if (++next_generation_ == 0) next_generation_ = 1;
    s.generation = next_generation_;
    return {index, s.generation};
  }
  void erase(Id id) {
    if (T* found = get(id); found) {
      slots_[id.index].item = nullptr;
      free_.push_back(id.index);
    }
  }
  T* get(Id id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.item : nullptr;
  }

 private:
  struct Slot {
    T* item = nullptr;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  static inline std::uint32_t next_generation_ = 0;
};

}  // namespace engine
