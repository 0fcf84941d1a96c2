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
    if (++s.generation == 0) s.generation = 1;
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
};

}  // namespace engine
