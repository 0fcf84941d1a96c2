#pragma once
// Scene objects and components are many and small. Taking them from slabs of their own size
// keeps those made together side by side, so the frame loop walking what ticks reads memory in
// order instead of chasing blocks scattered between names, lists and everything else.
// Freed blocks are kept for the next of their size; slabs are never given back.
#include <cstddef>
#include <new>

namespace engine::pool {

void* allocate(std::size_t size);
void release(void* block, std::size_t size);

// Component and GameObject take their blocks here, except under AddressSanitizer, which must see
// each block freed to catch a use after free.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kObjectsPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kObjectsPooled = false;
#else
inline constexpr bool kObjectsPooled = true;
#endif
#else
inline constexpr bool kObjectsPooled = true;
#endif

// For a class's own operator new and delete.
inline void* allocate_object(std::size_t size) { return kObjectsPooled ? allocate(size) : ::operator new(size); }
inline void release_object(void* block, std::size_t size) {
  if (kObjectsPooled) {
    release(block, size);
  } else {
    ::operator delete(block);
  }
}

}  // namespace engine::pool
