// The MIME text of any body: whatever arrives, in whatever pieces, the
// board text is a valid sequence of the board's set (UTF-8 here, the set
// that can hold a wrong byte), ends with a line end when not empty, and
// the same text comes out whatever the pieces.
//
// Input: Content-Type value, 0xFF, Content-Transfer-Encoding value, 0xFF,
// the body.
#include <string>

#include "common/encoded_words.h"
#include "common/mime_text.h"
#include "common/utf8.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string Text(std::string_view type, std::string_view encoding,
                 std::string_view body, size_t step) {
  gw::MimeText m;
  std::string out;
  gw::StartMimeText(&m, gw::BodyPart(type, encoding, type), "UTF-8",
                    [&](std::string_view t) { out.append(t); });
  for (size_t i = 0; i < body.size(); i += step) {
    gw::FeedMimeText(&m, body.substr(i, step));
  }
  gw::FinishMimeText(&m);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 3);
  const std::string whole = Text(fields[0], fields[1], fields[2], 1 << 20);
  fuzz::FuzzCheck(gw::IsValidUtf8(whole), "valid UTF-8");
  fuzz::FuzzCheck(whole.empty() || whole.back() == '\n', "ends with a line");
  fuzz::FuzzCheck(whole == Text(fields[0], fields[1], fields[2], 3),
                  "the same text in pieces");
  fuzz::FuzzCheck(gw::IsValidUtf8(gw::DecodeHeaderText(fields[0])),
                  "header text valid UTF-8");
  return 0;
}
