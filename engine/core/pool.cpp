#include "engine/core/pool.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace engine::pool {
namespace {

constexpr std::size_t kGrain = 16;     // size classes: 16, 32, ... 512 bytes
constexpr std::size_t kLargest = 512;  // larger ones go to the general heap
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* fresh = nullptr;  // the untouched rest of the newest slab
  char* fresh_end = nullptr;
};

struct Pool {
  std::mutex mutex;
  std::array<SizeClass, kLargest / kGrain> classes;
  std::vector<std::unique_ptr<char[]>> slabs;
};

Pool& the_pool() {
  static Pool* pool = new Pool;  // outlives every static that might free into it at exit
  return *pool;
}

std::size_t class_of(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  Pool& pool = the_pool();
  std::lock_guard lock(pool.mutex);
  SizeClass& c = pool.classes[class_of(size)];
  if (FreeBlock* b = c.free) {
    c.free = b->next;
    return b;
  }
  const std::size_t block = (class_of(size) + 1) * kGrain;
  if (!c.fresh || c.fresh + block > c.fresh_end) {
    // new char[] is aligned for any fundamental type; blocks are multiples of 16 from there.
    pool.slabs.push_back(std::make_unique<char[]>(kSlabBytes));
    c.fresh = pool.slabs.back().get();
    c.fresh_end = c.fresh + kSlabBytes / block * block;
  }
  void* out = c.fresh;
  c.fresh += block;
  return out;
}

void release(void* block, std::size_t size) {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  Pool& pool = the_pool();
  std::lock_guard lock(pool.mutex);
  SizeClass& c = pool.classes[class_of(size)];
  c.free = new (block) FreeBlock{c.free};
}

}  // namespace engine::pool
