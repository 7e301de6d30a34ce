// Counts every allocation of a benchmark program, to show that steady frames
// (or cache hits) make none. Include it from the one source file of a
// benchmark: it replaces the program's operator new.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> allocations{0};

// Not inlined into callers: the compiler would pair malloc with the
// delete below and warn of a mismatch that is none.
[[gnu::noinline]] void* operator new(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form (std::stable_sort's buffer takes it) is replaced too: the
// library's own would allocate with its new and be freed by the delete below.
[[gnu::noinline]] void* operator new(size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
