// The charset step on arbitrary replies: the declaration search and the re-decoding. Checked:
// a declared name is a piece of the reply's first bytes, and a reply that declares no charset,
// or "gbk" or "gb2312", keeps its text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "http/charset_decoding.h"
#include "regex/regex_object.h"
#include "values/byte_set.h"
#include "values/text.h"
#include "values/text_operations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  const ByteSet body(data, size);
  const Text reply = ToText(body);
  const std::string detail = "reply " + Shown(reply.View().substr(0, 400));

  RegexObject detector;
  Text name;
  const bool searched = FindDeclaredCharset(reply, detector, name);
  FUZZ_CHECK(searched, detail);
  if (!name.IsEmpty()) {
    // Byte for byte: the component reads 0x80 as a character of its own, the text library's
    // walk as the lead byte of the byte after it.
    FUZZ_CHECK(TextLeft(reply, kCharsetSearchWindow).View().find(name.View()) != std::string_view::npos,
               detail + " named " + Shown(name.View()));
  }
  Text decoded = reply;
  RegexObject decodingDetector;
  DecodeByDeclaredCharset(decoded, body, decodingDetector);
  if (name.IsEmpty() || name == "gbk" || name == "gb2312") {
    FUZZ_CHECK(decoded == reply, detail + " became " + Shown(decoded.View().substr(0, 400)));
  }
  return 0;
}
