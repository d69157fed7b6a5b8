#include "common/crc32.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(Crc32Test, KnownValuesAndContinuation) {
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926u);
}

}  // namespace
}  // namespace gw
