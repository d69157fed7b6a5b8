#include "common/transfer_encoding.h"

#include <array>

#include "common/text.h"

namespace gw {

namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each byte, or -1.
const std::array<int8_t, 256>& Values() {
  static const std::array<int8_t, 256> values = [] {
    std::array<int8_t, 256> v;
    v.fill(-1);
    for (int i = 0; i < 64; ++i)
      v[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    return v;
  }();
  return values;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return AsciiUpper(c) - 'A' + 10;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Holds what may be a line's padding (blanks, or "=" and blanks) at the
// end of a piece; more of it than any line may carry goes on as text, so
// that a line of endless blanks is neither held whole nor copied again for
// every piece.
void HoldPadding(QuotedPrintableDecoder* d, std::string_view padding,
                 std::string* out) {
  if (padding.size() > kMaxHeldPadding) {
    out->append(padding);
    return;
  }
  d->held.assign(padding);
}

}  // namespace

int HexByte(char high, char low) { return HexValue(high) * 16 + HexValue(low); }

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) |
                       (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                       uint32_t(uint8_t(bytes[i + 2]));
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool DecodeBase64Strict(std::string_view text, std::string* bytes) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == '=') --end;
  if (text.size() - end > 2) return false;
  const auto& values = Values();
  for (size_t i = 0; i < end; ++i) {
    if (values[static_cast<unsigned char>(text[i])] < 0) return false;
  }
  if (end % 4 == 1) return false;
  Base64Decoder d;
  DecodeBase64(&d, text.substr(0, end), bytes);
  FinishBase64(&d, bytes);
  return true;
}

void DecodeBase64(Base64Decoder* d, std::string_view piece, std::string* out) {
  const auto& values = Values();
  uint32_t bits = d->bits;
  int count = d->count;
  if (out == nullptr) {
    int64_t chars = 0;
    for (char c : piece) chars += values[static_cast<unsigned char>(c)] >= 0;
    // Every 4 characters hold 3 bytes.
    const int64_t total = chars + count;
    d->decoded += total / 4 * 3;
    d->count = int(total % 4);
    return;
  }
  for (char c : piece) {
    const int v = values[static_cast<unsigned char>(c)];
    if (v < 0) continue;
    bits = (bits << 6) | uint32_t(v);
    if (++count == 4) {
      out->push_back(static_cast<char>(bits >> 16));
      out->push_back(static_cast<char>(bits >> 8));
      out->push_back(static_cast<char>(bits));
      d->decoded += 3;
      bits = 0;
      count = 0;
    }
  }
  d->bits = bits;
  d->count = count;
}

void FinishBase64(Base64Decoder* d, std::string* out) {
  // 2 characters hold one byte, 3 hold two.
  const int bytes = d->count >= 2 ? d->count - 1 : 0;
  if (out != nullptr && bytes > 0) {
    const uint32_t bits = d->bits << (6 * (4 - d->count));
    out->push_back(static_cast<char>(bits >> 16));
    if (bytes == 2) out->push_back(static_cast<char>(bits >> 8));
  }
  d->decoded += bytes;
  d->bits = 0;
  d->count = 0;
}

void DecodeQuotedPrintable(QuotedPrintableDecoder* d, std::string_view piece,
                           std::string* out) {
  std::string joined;
  piece = AfterHeld(&d->held, piece, &joined);
  size_t i = 0;
  while (i < piece.size()) {
    const char c = piece[i];
    if (c == '=') {
      if (piece.size() - i < 3) {
        // "=" or "=X" at the piece's end: wait for the rest.
        d->held.assign(piece.substr(i));
        break;
      }
      if (IsAsciiHexDigit(piece[i + 1]) && IsAsciiHexDigit(piece[i + 2])) {
        out->push_back(static_cast<char>(HexByte(piece[i + 1], piece[i + 2])));
        i += 3;
        continue;
      }
      // "=" followed by padding only: held until the line's end shows
      // whether it is a soft break.
      size_t j = i + 1;
      while (j < piece.size() && IsBlank(piece[j])) ++j;
      if (j == piece.size()) {
        HoldPadding(d, piece.substr(i), out);
        break;
      }
      out->push_back(c);
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      size_t j = i;
      while (j < piece.size() && IsBlank(piece[j])) ++j;
      if (j == piece.size()) {
        // Blanks at the piece's end may be the line's padding.
        HoldPadding(d, piece.substr(i), out);
        break;
      }
      out->append(piece.substr(i, j - i));
      i = j;
      continue;
    }
    out->push_back(c);
    ++i;
  }
}

bool EndQuotedPrintableLine(QuotedPrintableDecoder* d, std::string* out) {
  std::string held;
  held.swap(d->held);
  if (held.empty() || held[0] != '=') return false;  // padding only
  size_t j = 1;
  while (j < held.size() && IsBlank(held[j])) ++j;
  if (j == held.size()) return true;  // "=" then padding: a soft break
  out->append(held);                  // "=X" at the line's end stays as it came
  return false;
}

}  // namespace gw
