// The MIME header fields that describe a body or a part (RFC 2045, 2183,
// 2231):
//
//   Content-Type: text/plain; charset="iso-8859-1"; format=flowed
//   Content-Transfer-Encoding: quoted-printable
//   Content-Disposition: attachment; filename*=UTF-8''Gr%C3%BC%C3%9Fe.txt
//
// A field value is a token (the type, the encoding, the disposition)
// followed by parameters "; name=value", each value a token or a quoted
// string.  A long or non-ASCII parameter value may be split and encoded
// (RFC 2231): name*0=, name*1=, ... joined in order, and name*= or
// name*0*= giving charset'language'%XX-encoded bytes.  Parameter names are
// compared without regard to case.
#ifndef COMMON_MIME_HEADER_H_
#define COMMON_MIME_HEADER_H_

#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct MimeParameter {
  std::string name;   // lower case, with its "*" and section number
  std::string value;  // unquoted
};

struct MimeField {
  std::string token;  // lower case, trimmed
  std::vector<MimeParameter> parameters;
};

MimeField ParseMimeField(std::string_view value);

// The value of parameter `name` (lower case): plain or quoted, or joined
// from its RFC 2231 sections and decoded (into UTF-8 when `utf8`, else the
// bytes as given).  False when there is no such parameter.
bool MimeParameterValue(const MimeField& field, std::string_view name,
                        bool utf8, std::string* value);

// The media type of a Content-Type value in lower case, "type/subtype";
// `fallback` when the value is empty or not of that form.
std::string MediaType(const MimeField& field, std::string_view fallback);

}  // namespace gw

#endif  // COMMON_MIME_HEADER_H_
