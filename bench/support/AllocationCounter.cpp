/*
 * Replaces the global operator new and delete with versions over malloc and free that add one to a
 * shared atomic counter for each allocation. A compile-time switch leaves them out, and the
 * counter then stays at 0.
 */
#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TT_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TT_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TT_COUNT_ALLOCATIONS
#define TT_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<int64_t> gAllocations{0};
} // namespace

int64_t tt_bench::AllocationCount() {
  return gAllocations.load(std::memory_order_relaxed);
}

bool tt_bench::CountsAllocations() {
  return TT_COUNT_ALLOCATIONS != 0;
}

#if TT_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  // Counted there, so an array adds one and not two.
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#endif
