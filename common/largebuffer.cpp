#include "common/largebuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace common {
namespace {
constexpr size_t kHugePage = size_t{2} << 20;
size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
}  // namespace

#if defined(__linux__)

void* AllocateLarge(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t size = RoundUp(bytes);
  // Map one huge page more than needed and trim, so that the block starts on a huge
  // page boundary (the kernel backs only aligned 2 MB stretches with huge pages).
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (const uintptr_t tail = start + size + kHugePage - (aligned + size); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint; refusal is harmless
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, size_t bytes) {
  if (block) munmap(block, RoundUp(bytes));
}

#else

void* AllocateLarge(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = std::aligned_alloc(kHugePage, RoundUp(bytes));
  if (p) std::memset(p, 0, bytes);
  return p;
}

void FreeLarge(void* block, size_t) { std::free(block); }

#endif

}  // namespace common
