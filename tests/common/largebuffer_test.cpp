#include "common/largebuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(LargeBuffer, BlocksAreZeroedWritableAndOnHugePageBoundaries) {
  for (size_t bytes : {size_t{1}, common::kLargeBlock, common::kLargeBlock + 12345, size_t{33118066}}) {
    auto* block = static_cast<uint8_t*>(common::AllocateLarge(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u) << bytes;
    EXPECT_TRUE(std::all_of(block, block + bytes, [](uint8_t b) { return b == 0; })) << bytes;
    block[0] = 1;
    block[bytes - 1] = 2;  // the last byte asked for is there
    common::FreeLarge(block, bytes);
  }
  EXPECT_EQ(common::AllocateLarge(0), nullptr);
  EXPECT_EQ(common::AllocateLarge(SIZE_MAX), nullptr);  // refused, not wrapped round
}

TEST(LargeBuffer, AllocatorKeepsElementsAcrossTheSmallToLargeBoundary) {
  // Strings own heap memory: a vector that moved them wrongly between a small and a
  // large block would lose or double-free it (the sanitizer builds catch that).
  std::vector<std::string, common::LargeAllocator<std::string>> v;
  const size_t across = common::kLargeBlock / sizeof(std::string) + 1000;
  for (size_t i = 0; i < across; ++i) v.push_back("waypoint number " + std::to_string(i));
  EXPECT_EQ(v.front(), "waypoint number 0");
  EXPECT_EQ(v[across / 2], "waypoint number " + std::to_string(across / 2));
  EXPECT_EQ(v.back(), "waypoint number " + std::to_string(across - 1));
  v.resize(10);
  v.shrink_to_fit();  // back into a small block
  EXPECT_EQ(v[9], "waypoint number 9");
}

}  // namespace
