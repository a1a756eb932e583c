#include "regex/regex_object.h"

#include <string>

#include "regex/texts.h"
#include "values/code_page_conversions.h"
#include "values/text_operations.h"

namespace brisel {

namespace {

constexpr int32_t kNotFound = -2;

// The component numbers items from 0 and takes the number as a double.
double ItemNumber(int32_t oneBased) { return static_cast<double>(oneBased) - 1.0; }

// The bytes that the first `characters` characters of `text` take. The component counts the
// characters of the text it was given, that is its UTF-16 units after the conversion from code
// page 936, so the count goes back through the same conversion.
int32_t ByteOffsetOfCharacter(TextView text, int32_t characters) {
  if (characters <= 0) return 0;
  std::u16string wide = ToUtf16String(text);
  if (static_cast<std::size_t>(characters) < wide.size()) wide.resize(static_cast<std::size_t>(characters));
  return FromUtf16String(wide).Length();
}

}  // namespace

RegexObject::RegexObject() { CoInitialize(); }

RegexObject::~RegexObject() { RegexObject::Destroy(); }

void RegexObject::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  ClearObject(regExp_);
  ClearObject(matches_);
  VariantClear(subject_);
  CoUninitialize();
}

std::unique_ptr<RegexObject> RegexObject::Clone() const {
  // The copy initialises COM for itself, so that it may be destroyed before or after this one.
  auto copy = std::make_unique<RegexObject>();
  CopyObject(copy->regExp_, regExp_);
  CopyObject(copy->matches_, matches_);
  VariantCopy(copy->subject_, subject_);
  return copy;
}

bool RegexObject::Search(TextView pattern, TextView text, const RegexSearchOptions& options) {
  if (destroyed_) return false;  // its COM initialisation has ended
  ClearObject(regExp_);
  ClearObject(matches_);
  (void)CreateObject(regExp_, "VBScript.RegExp");
  WriteProperty(regExp_, "IgnoreCase", !options.caseSensitive);
  WriteProperty(regExp_, "Multiline", options.multiline);
  // The component has no such member: the write fails and "." still stops at line ends.
  WriteProperty(regExp_, "Singleline", true);
  WriteProperty(regExp_, "Global", options.global);
  if (options.expandQuotes) {
    WriteProperty(regExp_, "Pattern", ReplaceSubtext(pattern, kQuoteMarker, "\"", 1, std::nullopt, true));
  } else {
    WriteProperty(regExp_, "Pattern", pattern);
  }
  VariantAssign(subject_, text);
  matches_ = CallObjectMethod(regExp_, "Execute", subject_);
  return !IsEmptyObject(matches_);
}

void RegexObject::Reserved() {}

Text RegexObject::GetPattern() const {
  if (IsEmptyObject(regExp_)) return {};
  return ReadTextProperty(regExp_, "Pattern");
}

Text RegexObject::ReplaceMatches(TextView replacement) const {
  Variant with;
  VariantAssign(with, replacement);
  Text replaced = CallTextMethod(regExp_, "Replace", subject_, with);
  VariantClear(with);
  return replaced;
}

int32_t RegexObject::MatchCount() const { return ToInt(ReadNumberProperty(matches_, "Count")); }

ComObject RegexObject::MatchAt(int32_t matchIndex) const {
  return ReadObjectProperty(matches_, "Item", ItemNumber(matchIndex));
}

int32_t RegexObject::MatchStart(TextView subject, const ComObject& match) const {
  return ByteOffsetOfCharacter(subject, ToInt(ReadNumberProperty(match, "FirstIndex")));
}

Text RegexObject::MatchText(int32_t matchIndex, int32_t* position) const {
  const ComObject match = MatchAt(matchIndex);
  Text text = VariantToText(ReadProperty(match, "Value"));
  if (position != nullptr) {
    *position = IsEmptyObject(match) ? kNotFound : MatchStart(VariantToText(subject_), match);
  }
  return text;
}

Text RegexObject::SubMatchText(int32_t matchIndex, int32_t subMatchIndex, int32_t* position) const {
  const ComObject match = MatchAt(matchIndex);
  const ComObject subMatches = ReadObjectProperty(match, "SubMatches");
  Text text = VariantToText(ReadProperty(subMatches, "Item", ItemNumber(subMatchIndex)));
  if (position != nullptr) {
    *position = kNotFound;
    if (!text.IsEmpty()) {
      // The sub-match lies inside the match: its first occurrence from the match's start, with
      // letter case significant since the text is the subject's own bytes.
      const Text subject = VariantToText(subject_);
      const int32_t found = FindText(subject, text, MatchStart(subject, match) + 1);
      *position = found < 0 ? kNotFound : found - 1;
    }
  }
  return text;
}

int32_t RegexObject::SubMatchCount() const {
  const ComObject first = ReadObjectProperty(matches_, "Item", int32_t{0});
  return ToInt(ReadNumberProperty(ReadObjectProperty(first, "SubMatches"), "Count"));
}

}  // namespace brisel
