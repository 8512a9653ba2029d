// The buffer behind the source text and the in-memory page: it grows by
// doubling, falls back to the exact size when doubling can't be had, and
// is left as it was by any failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "text/byte_buffer.h"

#if !defined(_WIN32)
#include "support/limited_child.h"
#endif

namespace lspcolor {
namespace {

TEST(ByteBuffer, AppendsAndGrowsByDoubling) {
  ByteBuffer buffer;
  ASSERT_TRUE(Append(buffer, "abc"));
  EXPECT_EQ(buffer.capacity, 3u);
  ASSERT_TRUE(Append(buffer, "d"));
  EXPECT_EQ(buffer.capacity, 6u);
  ASSERT_TRUE(Append(buffer, ""));
  ASSERT_TRUE(Append(buffer, "efghijklm"));
  EXPECT_EQ(buffer.view(), "abcdefghijklm");
  EXPECT_EQ(buffer.capacity, 13u) << "the exact size when it is more than double";
}

TEST(ByteBuffer, AFailureLeavesItAsItWas) {
  ByteBuffer buffer;
  ASSERT_TRUE(Append(buffer, "abc"));
  // Read at run time, so the compiler does not take them for a mistake.
  volatile std::size_t everything = SIZE_MAX;
  EXPECT_FALSE(Reserve(buffer, everything));
  // Past the end of the address space: refused before any allocation.
  EXPECT_FALSE(Append(buffer, std::string_view(buffer.data.get(), everything - 1)));
  EXPECT_EQ(buffer.view(), "abc");
  EXPECT_EQ(buffer.capacity, 3u);
  EXPECT_TRUE(Reserve(buffer, 2)) << "a smaller capacity is already had";
}

#if !defined(_WIN32) && !defined(LSPCOLOR_SANITIZED)
TEST(ByteBuffer, GrowsToTheExactSizeWhenDoublingCannotBeHad) {
  constexpr std::size_t kFull = 256u << 20;
  const int status = testing::RunWithLittleMemory(kFull + (kFull / 2), [] {
    ByteBuffer buffer;
    if (!Reserve(buffer, kFull)) return 1;
    std::memset(buffer.data.get(), 'x', kFull);
    buffer.size = kFull;
    // Twice the block is more than the child may have; one byte more is not.
    if (!Append(buffer, "y")) return 2;
    return buffer.size == kFull + 1 && buffer.capacity == kFull + 1 ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
}
#endif

}  // namespace
}  // namespace lspcolor
