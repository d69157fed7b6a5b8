/*
 * Checks both CRCs against standard check values. For every prefix of a 300-byte text, it also
 * compares them with a bit-by-bit reference built alongside, whole and split at three places. This
 * covers every tail length of the eight-byte loop and every kind of continuation.
 */
#include "common/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace gw {
namespace {

TEST(Crc32Test, KnownValuesAndContinuation) {
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926u);
  EXPECT_EQ(Crc32c(""), 0u);
  EXPECT_EQ(Crc32c("123456789"), 0xE3069283u);
  EXPECT_EQ(Crc32c("6789", Crc32c("12345")), 0xE3069283u);
  // 32 zero bytes, as in the iSCSI test vectors.
  EXPECT_EQ(Crc32c(std::string(32, '\0')), 0x8A9136AAu);
  // Eight bytes at a time, with every length of tail and every split.
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(char(i * 37 + 11));
  const struct {
    uint32_t (*crc)(std::string_view, uint32_t);
    uint32_t polynomial;
  } kinds[] = {{Crc32, 0xEDB88320u}, {Crc32c, 0x82F63B78u}};
  for (const auto& kind : kinds) {
    uint32_t bitwise = 0;
    for (size_t n = 0; n <= text.size(); ++n) {
      const std::string_view head = std::string_view(text).substr(0, n);
      EXPECT_EQ(kind.crc(head, 0), bitwise) << n;
      for (size_t cut : {size_t{0}, n / 3, n}) {
        EXPECT_EQ(kind.crc(head.substr(cut), kind.crc(head.substr(0, cut), 0)),
                  bitwise);
      }
      if (n < text.size()) {
        // Extends the reference by one byte: undo the final inversion, xor in the byte, shift
        // eight bits through the polynomial, then invert again.
        uint32_t c = ~bitwise ^ uint8_t(text[n]);
        for (int k = 0; k < 8; ++k) {
          c = (c & 1) ? kind.polynomial ^ (c >> 1) : c >> 1;
        }
        bitwise = ~c;
      }
    }
  }
}

}  // namespace
}  // namespace gw
