#include "tosser/outside_text.h"

namespace quellin {

void DefuseKludgeMarks(char* data, size_t size) {
  for (char* end = data + size; data < end; ++data) {
    if (*data == kKludgeMark) {
      *data = kKludgeMarkStandIn;
    } else if (*data == '\0') {
      *data = kTextEndStandIn;
    }
  }
}

void DefuseKludgeMarks(std::string* text) {
  DefuseKludgeMarks(text->data(), text->size());
}

}  // namespace quellin
