// The largest block allocated since watch_allocations, where the address
// sanitizer lets a test watch (its own hook on every allocation); and, after
// watch_large_allocations, the blocks over a size: how many the watching
// thread made, and their bytes on every thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's header is not always installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#define Y3D_WATCH_ALLOCATIONS 1
#endif

namespace y3d::test {

inline size_t largest_allocation = 0;
inline std::atomic<size_t> large_from = SIZE_MAX;
inline thread_local bool watching_thread = false;
inline std::atomic<int> large_here{0};
inline std::atomic<uint64_t> large_bytes{0};

inline void note_allocation(const volatile void*, size_t size) {
  if (size > largest_allocation) largest_allocation = size;
  if (size >= large_from.load(std::memory_order_relaxed)) {
    large_bytes.fetch_add(size, std::memory_order_relaxed);
    if (watching_thread) large_here.fetch_add(1, std::memory_order_relaxed);
  }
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

// Counts blocks of at least `from` bytes from now on, the calling thread's
// apart; false when allocations cannot be watched here.
inline bool watch_large_allocations(size_t from) {
  watching_thread = true;
  large_from = from;
  large_here = 0;
  large_bytes = 0;
  return watch_allocations();
}

}  // namespace y3d::test
