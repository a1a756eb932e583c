#pragma once
// Re-decoding of a reply by the charset that an HTML meta tag near its start declares. The
// reply's Content-Type header is not looked at; only the declaration in the body counts.
#include "regex/regex_object.h"
#include "values/byte_set.h"
#include "values/text.h"

namespace brisel {

// The declaration search: the charset name is the first group of the first match.
inline constexpr const char* kCharsetDeclarationPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
// Only the reply's first bytes are searched.
inline constexpr int32_t kCharsetSearchWindow = 1024;

// Searches the first kCharsetSearchWindow bytes of replyText with `detector`; false when the
// search could not run. `name` receives the declared charset name, empty when there is none. A
// name cut by the end of the window (the reply goes on with a name character) counts as none:
// the whole declaration must lie inside the window.
bool FindDeclaredCharset(TextView replyText, RegexObject& detector, Text& name);

// When the reply declares a charset other than "gbk" or "gb2312" (compared exactly), decodes the
// whole body by it with "Adodb.Stream" and replaces replyText by the result. When the stream
// cannot decode (it cannot be made, it does not know the name, a member fails or nothing comes
// back) replyText stays as it was. Initialises COM around its work and dispatches pending window
// messages once after a search that ran.
void DecodeByDeclaredCharset(Text& replyText, const ByteSet& body, RegexObject& detector);

}  // namespace brisel
