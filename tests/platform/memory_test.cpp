#include "platform/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace mra::platform {
namespace {

class LargeBlocks : public ::testing::TestWithParam<std::size_t> {};

// Small blocks come from the allocator, large ones from the system; both are
// aligned, zeroed when asked, writable to their last byte, and given back.
TEST_P(LargeBlocks, AreZeroedWhenAskedAndWritable) {
  const std::size_t bytes = GetParam();
  auto* zeroed = static_cast<unsigned char*>(AllocateLarge(bytes, true));
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zeroed) % alignof(std::max_align_t), 0u);
  EXPECT_TRUE(std::all_of(zeroed, zeroed + bytes, [](unsigned char b) { return b == 0; }));
  std::memset(zeroed, 0xA5, bytes);
  EXPECT_EQ(zeroed[bytes - 1], 0xA5);
  FreeLarge(zeroed, bytes);

  LargeBuffer buffer(bytes);
  ASSERT_NE(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Size(), bytes);
  buffer.Data()[bytes - 1] = 'x';
  LargeBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.Data()[bytes - 1], 'x');
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeBlocks,
                         ::testing::Values(std::size_t{1}, std::size_t{4096}, (std::size_t{4} << 20) - 1,
                                           std::size_t{4} << 20, (std::size_t{9} << 20) + 12345));

}  // namespace
}  // namespace mra::platform

namespace mra::platform {
namespace {

TEST(LargeBlocks, AnImpossibleSizeGivesNoBlock) {
  EXPECT_EQ(AllocateLarge(SIZE_MAX, true), nullptr);
  EXPECT_EQ(AllocateLarge(SIZE_MAX - 4096, false), nullptr);
  EXPECT_THROW(LargeBuffer{SIZE_MAX}, std::bad_alloc);
}

}  // namespace
}  // namespace mra::platform
