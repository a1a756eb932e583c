#include "http/charset_decoding.h"

#include "automation/automation.h"
#include "platform/ascii.h"
#include "values/core_operations.h"
#include "values/text_operations.h"
#include "values/window_services.h"

namespace brisel {

namespace {

constexpr int32_t kStreamBinary = 1;
constexpr int32_t kStreamText = 2;
constexpr int32_t kModeReadWrite = 3;

// A byte that the pattern's name group takes: an ASCII letter or digit, "_" or "-".
bool IsNameByte(unsigned char byte) {
  return platform::IsAsciiLetter(byte) || platform::IsAsciiDigit(byte) || byte == '_' || byte == '-';
}

// The body decoded by `charset`, or nothing when any step of the stream fails.
bool DecodeWithStream(const ByteSet& body, TextView charset, Text& decoded) {
  ComObject stream;
  if (!CreateObject(stream, "Adodb.Stream")) return false;
  Variant bytes;
  VariantAssign(bytes, body);
  // Every member is called in order, as the stream expects them, even after a failure: Close
  // must run on an opened stream. Only a run in which all succeed is used.
  bool ok = WriteProperty(stream, "Type", kStreamBinary);
  ok &= WriteProperty(stream, "Mode", kModeReadWrite);
  ok &= CallMethod(stream, "Open");
  ok &= CallMethod(stream, "Write", bytes);
  ok &= WriteProperty(stream, "Position", 0);
  ok &= WriteProperty(stream, "Type", kStreamText);
  ok &= WriteProperty(stream, "Charset", charset);
  Text text = CallTextMethod(stream, "ReadText");
  CallMethod(stream, "Close");
  ClearObject(stream);
  VariantClear(bytes);
  // A failed ReadText gives the empty text; a body that holds a declaration never decodes to it.
  if (!ok || text.IsEmpty()) return false;
  decoded = std::move(text);
  return true;
}

}  // namespace

bool FindDeclaredCharset(TextView replyText, RegexObject& detector, Text& name) {
  const Text window = TextLeft(replyText, kCharsetSearchWindow);
  // The pattern cannot match without "<meta": most replies (JSON, plain text) need no search.
  if (FindText(window, "<meta", 1, true) == -1) {
    name = Text();
    return true;
  }
  if (!detector.Search(kCharsetDeclarationPattern, window)) return false;
  int32_t matchStart = -2;
  const Text match = detector.MatchText(1, &matchStart);
  Text found = detector.SubMatchText(1, 1);
  // The name is the end of the match. When it ends where the window ends and the reply goes on
  // with a name character, the window cut it short: the declaration is not wholly inside.
  const int32_t nameEnd = matchStart + match.Length();
  if (!found.IsEmpty() && matchStart >= 0 && nameEnd == window.Length() && replyText.Length() > nameEnd &&
      IsNameByte(replyText.Byte(nameEnd))) {
    found = Text();
  }
  name = std::move(found);
  return true;
}

void DecodeByDeclaredCharset(Text& replyText, const ByteSet& body, RegexObject& detector) {
  CoInitialize();
  Text charset;
  if (FindDeclaredCharset(replyText, detector, charset)) {
    if (!charset.IsEmpty() && CompareTextBytes(charset, "gbk") != 0 && CompareTextBytes(charset, "gb2312") != 0) {
      Text decoded;
      if (DecodeWithStream(body, charset, decoded)) replyText = std::move(decoded);
    }
    ProcessEvents();
  }
  CoUninitialize();
}

}  // namespace brisel
