// The largest block allocated since watch_allocations, where the address
// sanitizer lets a test watch (its own hook on every allocation).
#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's header is not always installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#define Y3D_WATCH_ALLOCATIONS 1
#endif

namespace y3d::test {

inline size_t largest_allocation = 0;
inline void note_allocation(const volatile void*, size_t size) {
  if (size > largest_allocation) largest_allocation = size;
}
inline void note_free(const volatile void*) {}

// Resets the figure; false when allocations cannot be watched here.
inline bool watch_allocations() {
#ifdef Y3D_WATCH_ALLOCATIONS
  static bool installed = __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free) != 0;
  largest_allocation = 0;
  return installed;
#else
  (void)note_allocation, (void)note_free;
  return false;
#endif
}

}  // namespace y3d::test
