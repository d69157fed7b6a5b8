#include "tosser/outside_text.h"

#include <cstring>

namespace quellin {

namespace {

// Replaces every `from` byte of the bytes with `to`; memchr keeps the usual
// text, which holds neither, to one fast pass.
void ReplaceAll(char* data, size_t size, char from, char to) {
  char* end = data + size;
  while (data < end) {
    void* hit = std::memchr(data, from, size_t(end - data));
    if (hit == nullptr) return;
    data = static_cast<char*>(hit);
    *data++ = to;
  }
}

}  // namespace

void DefuseKludgeMarks(char* data, size_t size) {
  ReplaceAll(data, size, kKludgeMark, kKludgeMarkStandIn);
  ReplaceAll(data, size, '\0', kTextEndStandIn);
}

void DefuseKludgeMarks(std::string* text) {
  DefuseKludgeMarks(text->data(), text->size());
}

bool NeedsDefusing(std::string_view text) {
  return std::memchr(text.data(), kKludgeMark, text.size()) != nullptr ||
         std::memchr(text.data(), '\0', text.size()) != nullptr;
}

}  // namespace quellin
