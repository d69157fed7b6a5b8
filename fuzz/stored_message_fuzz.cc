// The 190-byte stored message header: decoding any 190 bytes and encoding
// again gives the same bytes; the field helpers take any field contents.
#include <string>

#include "common/stored_message.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  gw::StoredMessageHeader header;
  // DecodeFrom reads only the first kEncodedLength bytes, so any bytes after them are left for the
  // field test further down.
  const bool decoded = header.DecodeFrom(bytes);
  fuzz::FuzzCheck(
      decoded == (bytes.size() >= gw::StoredMessageHeader::kEncodedLength),
      "decodes exactly when 190 bytes are there");
  if (!decoded) return 0;
  std::string encoded;
  header.EncodeTo(&encoded);
  // Only the header's own bytes are compared, so any field contents, including fields with no NUL,
  // must come back byte for byte.
  fuzz::FuzzCheck(
      encoded == bytes.substr(0, gw::StoredMessageHeader::kEncodedLength),
      "encode after decode gives the same bytes");

  fuzz::FuzzCheck(gw::FieldText(header.from_name).size() <=
                      gw::StoredMessageHeader::kNameLength,
                  "field text within its field");
  gw::FieldText(header.subject);
  gw::FieldText(header.date_time);
  gw::StoredMessageHeader copy;
  gw::CopyAddresses(header, &copy);
  // Whatever follows the header, possibly empty, becomes the new subject, so SetField gets any
  // length.
  const std::string_view rest =
      bytes.substr(gw::StoredMessageHeader::kEncodedLength);
  gw::SetField(&copy.subject, rest);
  // The expected text is cut to the field's length and then at its first NUL, e.g. rest "ab\0cd"
  // gives "ab"; with no NUL, find gives npos and substr keeps it all.
  std::string_view kept =
      rest.substr(0, gw::StoredMessageHeader::kSubjectLength);
  kept = kept.substr(0, kept.find('\0'));
  fuzz::FuzzCheck(gw::FieldText(copy.subject) == kept,
                  "a field keeps what fits, up to the first NUL");
  return 0;
}
