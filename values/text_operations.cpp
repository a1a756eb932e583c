// The operations that count plain bytes: cutting, reading codes and converting between kinds.
// The ones that walk by character are in text_walk_operations.cpp.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "values/runtime_error.h"
#include "values/text_operations.h"
#include "values/text_search.h"
#include "values/texts.h"

namespace brisel {

namespace {
// The bytes [offset, offset + count) of a view, both already clamped.
Text TextOfBytes(std::string_view bytes, int32_t offset, int32_t count) {
  if (count <= 0) return {};
  return Text(bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)));
}

ByteSet SetOfBytes(const ByteSet& set, int32_t offset, int32_t count) {
  if (count <= 0) return {};
  return ByteSet(set.Data() + offset, static_cast<std::size_t>(count));
}
}  // namespace

ByteSet BlankByteSet(int32_t n) { return n <= 0 ? ByteSet() : ByteSet::Zeroed(static_cast<std::size_t>(n)); }

Text BlankText(int32_t n) {
  if (n <= 0) return {};
  Text blanks;
  blanks.Reserve(static_cast<std::size_t>(n));
  static constexpr char kRun[] = "                                                                ";
  for (int32_t left = n; left > 0;) {
    const int32_t piece = std::min<int32_t>(left, static_cast<int32_t>(sizeof kRun - 1));
    blanks.Append(std::string_view(kRun, static_cast<std::size_t>(piece)));
    left -= piece;
  }
  return blanks;
}

ByteSet ByteSetLeft(const ByteSet& set, int32_t n) { return SetOfBytes(set, 0, std::min(n, set.Length())); }

int32_t ByteSetLength(const ByteSet& set) { return set.Length(); }

ByteSet ByteSetMid(const ByteSet& set, int32_t start, int32_t n) {
  const int32_t length = set.Length();
  const int32_t s = start < 1 ? 0 : std::min(start - 1, length);
  return SetOfBytes(set, s, std::min(std::max(n, 0), length - s));
}

int32_t CharCode(TextView text, int32_t position) {
  if (position < 1 || position > text.Length()) return 0;
  return static_cast<int8_t>(text.Byte(position - 1));
}

Text CharFromCode(int32_t code) {
  const char byte = static_cast<char>(code & 0xFF);
  return Text(std::string_view(&byte, 1));  // a zero byte makes the empty text
}

ByteSet PointerToByteSet(const void* address, int32_t n) {
  if (address == nullptr || n <= 0) return {};
  return ByteSet(address, static_cast<std::size_t>(n));
}

Text ReadByteSetData(const ByteSet& set, int32_t typeCode) {
  if (typeCode < static_cast<int32_t>(ByteSetDataType::kByte) || typeCode > static_cast<int32_t>(ByteSetDataType::kText)) {
    RunTimeError(kBadDataTypeMessage);
  }
  // The program reads only texts out of byte sets; the numeric kinds give the empty text.
  if (typeCode != static_cast<int32_t>(ByteSetDataType::kText)) return {};
  return Text(set.View());
}

Text TextLeft(TextView text, int32_t n) { return TextOfBytes(text.View(), 0, std::min(n, text.Length())); }

Text TextLeftCharacters(TextView text, int32_t count) {
  const std::string_view bytes = text.View();
  std::size_t at = 0;
  for (int32_t n = 0; n < count && at < bytes.size(); ++n) at = text_search::NextCharacter(bytes, at);
  return TextOfBytes(bytes, 0, static_cast<int32_t>(at));
}

Text FormatNumbers(TextView format, std::initializer_list<int32_t> numbers) {
  const std::string_view bytes = format.View();
  Text text;
  auto number = numbers.begin();
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes.substr(at, 2) == "%d" && number != numbers.end()) {
      text.Append(std::to_string(*number++));
      ++at;
    } else {
      text.Append(bytes.substr(at, 1));
    }
  }
  return text;
}

int32_t TextLength(TextView text) { return text.Length(); }

Text TextMid(TextView text, int32_t start, int32_t n) {
  const int32_t length = text.Length();
  if (start < 1 || start > length || n <= 0) return {};
  return TextOfBytes(text.View(), start - 1, std::min(n, length - (start - 1)));
}

Text TextRight(TextView text, int32_t n) {
  const int32_t count = std::min(n, text.Length());
  return TextOfBytes(text.View(), text.Length() - std::max(count, 0), count);
}

bool TextStartsWith(TextView text, TextView prefix) {
  return prefix.Length() <= text.Length() && text.View().substr(0, prefix.View().size()) == prefix.View();
}

bool TextEndsWith(TextView text, TextView suffix) {
  return suffix.Length() <= text.Length() && text.View().substr(text.View().size() - suffix.View().size()) == suffix.View();
}

bool TextContains(TextView text, TextView needle, bool ignoreCase) {
  return FindText(text, needle, 1, ignoreCase) != -1;
}

Text JoinTexts(const ValueArray<Text>& pieces, TextView delimiter) {
  Text joined;
  bool first = true;
  for (const Text& piece : pieces) {
    if (!first) joined.Append(delimiter.View());
    joined.Append(piece.View());
    first = false;
  }
  return joined;
}

ByteSet ToByteSet(TextView text) {
  return text.IsEmpty() ? ByteSet() : ByteSet(text.Data(), static_cast<std::size_t>(text.Length()));
}

int32_t ToInt(double value) {
  // Truncation toward zero; values beyond the 32-bit range saturate and NaN gives 0, so the
  // conversion never has undefined behaviour.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

Text ToText(const Text& text) { return text; }

Text ToText(const ByteSet& set) { return Text(set.View()); }

Text ToText(int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return Text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

Text ToText(double value) {
  // "%.13g" written by the standard library's own shortest-correct formatter rather than the C
  // runtime's printf, so that both builds give the same digits; the exponent is then widened
  // to three digits ('1e+020'), the form the program's texts have always had.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  std::string_view formatted(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = formatted.find('e');
  if (e == std::string_view::npos) return Text(formatted);
  // e, sign, then digits: pad the digits with zeros to three.
  const std::string_view mantissaAndSign = formatted.substr(0, e + 2);
  const std::string_view exponentDigits = formatted.substr(e + 2);
  Text widened(mantissaAndSign);
  for (std::size_t width = exponentDigits.size(); width < 3; ++width) widened.Append("0");
  widened.Append(exponentDigits);
  return widened;
}

}  // namespace brisel
