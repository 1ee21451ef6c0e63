#pragma once
// Large blocks of memory (whole map images, the annotation pool) backed by transparent
// huge pages where the system offers them. A fresh 33 MB map image otherwise costs
// about 8,000 page faults the first time it is written, which is most of the time it
// takes to read it; with 2 MB pages it costs sixteen.
#include <cstddef>
#include <memory>
#include <new>

namespace common {

// Blocks at least this large come from AllocateLarge.
inline constexpr size_t kLargeBlock = size_t{4} << 20;

// Zero-filled; nullptr when the memory cannot be had. Free with FreeLarge and the same size.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* block, size_t bytes);

// A standard allocator that takes large arrays from AllocateLarge and small ones from
// the heap.
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n * sizeof(T) < kLargeBlock) return std::allocator<T>().allocate(n);
    if (void* p = AllocateLarge(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kLargeBlock)
      std::allocator<T>().deallocate(p, n);
    else
      FreeLarge(p, n * sizeof(T));
  }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

}  // namespace common
