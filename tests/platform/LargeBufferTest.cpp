#include "platform/LargeBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// Blocks of a few bytes and of megabytes come zeroed and writable over
// their whole length, each on a page of its own, and a moved block leaves
// the source empty and is freed once.
TEST(LargeBuffer, BlocksComeZeroedWritableAndMoveOnce) {
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{262148}, std::size_t{5} << 20}) {
    SCOPED_TRACE(bytes);
    platform::TLargeBuffer block(bytes);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(block.size(), bytes);
    auto* p = static_cast<unsigned char*>(block.data());
    EXPECT_TRUE(std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; }));
    std::memset(p, 0xA5, bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4096, 0u);
    platform::TLargeBuffer moved(std::move(block));
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0u);
    ASSERT_EQ(moved.data(), p);
    EXPECT_EQ(p[bytes - 1], 0xA5);
    block = std::move(moved);
    EXPECT_EQ(block.data(), p);
  }
  platform::TLargeBuffer none(0);
  EXPECT_EQ(none.data(), nullptr);
}

// Mapping the pages ahead changes nothing a thread writes into the block
// meanwhile nor the zeros around it, for ranges that start and end inside a
// page or reach past the end.
TEST(LargeBuffer, PopulatingKeepsWhatIsWrittenMeanwhile) {
  const std::size_t bytes = (std::size_t{3} << 20) + 100;
  platform::TLargeBuffer block(bytes);
  auto* p = static_cast<unsigned char*>(block.data());
  std::thread writer([p] {
    for (std::size_t i = 0; i < bytes; i += 3)
      p[i] = static_cast<unsigned char>(1 + i % 251);
  });
  for (std::size_t at = 0; at < bytes; at += 256 << 10)
    block.Populate(at + 1000, (256 << 10) - 7);
  block.Populate(bytes - 10, 1 << 20);
  block.Populate(bytes + 4096, 4096);
  writer.join();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    wrong += p[i] != (i % 3 == 0 ? static_cast<unsigned char>(1 + i % 251) : 0);
  EXPECT_EQ(wrong, 0u);
  platform::TLargeBuffer none(0);
  none.Populate(0, 4096);
  EXPECT_EQ(none.data(), nullptr);
}

} // namespace
