#include "tosser/outside_text.h"

#include <cstring>

namespace quellin {

void DefuseKludgeMarks(char* data, size_t size) {
  char* end = data + size;
  while (data < end) {
    data = static_cast<char*>(std::memchr(data, kKludgeMark, end - data));
    if (data == nullptr) return;
    *data++ = kKludgeMarkStandIn;
  }
}

void DefuseKludgeMarks(std::string* text) {
  DefuseKludgeMarks(text->data(), text->size());
}

}  // namespace quellin
