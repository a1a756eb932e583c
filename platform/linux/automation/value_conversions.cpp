/*
 * Converts runtime values to strings, doubles, booleans and 32-bit integers, and formats and
 * parses numbers the same way in every locale. Each public conversion enters a per-type function
 * at depth 0. An object is converted by taking its DefaultValue and converting that at the next
 * depth, up to a fixed limit. Number and bool conversions of strings both go through ParseNumber.
 * It strips signs, parentheses, group separators and radix prefixes into a plain ASCII string that
 * from_chars reads, so the C locale never affects the result.
 */
#include "platform/linux/automation/value_conversions.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <limits>

#include "platform/ascii.h"

namespace brisel::platform {

namespace {

// Limits chains of default values: an object whose default value is an object, and so on, gives
// nothing after four steps.
constexpr int kMaxDefaultValueDepth = 4;

// Space, tab through carriage return, and no-break space count as blanks around a number.
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00a0'; }

// Copies each char into one UTF-16 unit, which keeps the text unchanged for ASCII input such as
// the digits written here.
std::u16string Widen(const char* ascii) {
  std::u16string out;
  for (; *ascii != '\0'; ++ascii) out.push_back(static_cast<char16_t>(*ascii));
  return out;
}

// "&H1F", "&O17": the digits must fit in 32 bits, where 80000000 and above wrap negative;
// anything larger is an overflow.
std::optional<double> ParseRadixNumber(std::u16string_view digits, int radix) {
  // A bare prefix such as "&H" has no digits and is not a number.
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : digits) {
    // One digit table serves both radixes; a digit not below the radix, such as 8 in octal, fails.
    // For "&H1F": 1, then 1*16+15 = 31.
    const int d = HexDigitValue(c);
    if (d < 0 || d >= radix) return std::nullopt;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    // Checked after each digit, so a long digit string cannot overflow the 64-bit value.
    if (value > 0x80000000u) return std::nullopt;
  }
  // Going through uint32_t gives the 32-bit two's-complement value: 0x80000000 becomes
  // -2147483648.
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

template <class Convert>
auto ThroughDefaultValue(const ComponentRef& object, int depth, Convert convert) -> decltype(convert(Value{})) {
  // The empty result is nullopt for every caller. It comes back when there is no object, the depth
  // limit is reached, or the object has no default value.
  if (!object || depth >= kMaxDefaultValueDepth) return {};
  Value inner;
  if (!object->DefaultValue(inner)) return {};
  return convert(inner);
}

std::optional<std::u16string> ToStringAt(const Value& value, int depth);
std::optional<double> ToDoubleAt(const Value& value, int depth);
std::optional<bool> ToBoolAt(const Value& value, int depth);

std::optional<std::u16string> ToStringAt(const Value& value, int depth) {
  const auto& d = value.data;
  if (std::holds_alternative<std::monostate>(d)) return std::u16string();
  // True is -1, as automation booleans are.
  if (const bool* b = std::get_if<bool>(&d)) return std::u16string(*b ? u"-1" : u"0");
  if (const int32_t* i = std::get_if<int32_t>(&d)) return Widen(std::to_string(*i).c_str());
  if (const double* x = std::get_if<double>(&d)) return FormatDouble(*x);
  if (const std::u16string* s = std::get_if<std::u16string>(&d)) return *s;
  if (const ByteArray* a = std::get_if<ByteArray>(&d)) {
    // The array's bytes become the string's UTF-16LE units; an odd last byte is dropped.
    std::u16string units(a->bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
      // Little-endian pairs: bytes 0x41 0x00 0x42 0x00 give "AB".
      units[k] = static_cast<char16_t>(a->bytes[2 * k] | (a->bytes[2 * k + 1] << 8));
    }
    return units;
  }
  if (const ComponentRef* o = std::get_if<ComponentRef>(&d)) {
    return ThroughDefaultValue(*o, depth, [depth](const Value& v) { return ToStringAt(v, depth + 1); });
  }
  return std::nullopt;  // null
}

std::optional<double> ToDoubleAt(const Value& value, int depth) {
  const auto& d = value.data;
  // Empty converts to 0, but a string goes through ParseNumber, so "" gives nothing because it has
  // no digits.
  if (std::holds_alternative<std::monostate>(d)) return 0.0;
  if (const bool* b = std::get_if<bool>(&d)) return *b ? -1.0 : 0.0;
  if (const int32_t* i = std::get_if<int32_t>(&d)) return static_cast<double>(*i);
  if (const double* x = std::get_if<double>(&d)) return *x;
  if (const std::u16string* s = std::get_if<std::u16string>(&d)) return ParseNumber(*s);
  if (const ComponentRef* o = std::get_if<ComponentRef>(&d)) {
    return ThroughDefaultValue(*o, depth, [depth](const Value& v) { return ToDoubleAt(v, depth + 1); });
  }
  return std::nullopt;  // null, arrays
}

std::optional<bool> ToBoolAt(const Value& value, int depth) {
  const auto& d = value.data;
  if (std::holds_alternative<std::monostate>(d)) return false;
  if (const bool* b = std::get_if<bool>(&d)) return *b;
  if (const int32_t* i = std::get_if<int32_t>(&d)) return *i != 0;
  if (const double* x = std::get_if<double>(&d)) return *x != 0;  // NaN is true
  if (const std::u16string* s = std::get_if<std::u16string>(&d)) {
    const auto is = [&](std::u16string_view word) { return EqualsIgnoringAsciiCase<char16_t>(*s, word); };
    // The words match regardless of ASCII case. Any other string is true when it parses as a
    // nonzero number and gives nothing when it is not a number.
    if (is(u"true") || is(u"#TRUE#")) return true;
    if (is(u"false") || is(u"#FALSE#")) return false;
    const std::optional<double> number = ParseNumber(*s);
    if (!number) return std::nullopt;
    return *number != 0;
  }
  if (const ComponentRef* o = std::get_if<ComponentRef>(&d)) {
    return ThroughDefaultValue(*o, depth, [depth](const Value& v) { return ToBoolAt(v, depth + 1); });
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> ValueToString(const Value& value) { return ToStringAt(value, 0); }
std::optional<double> ValueToDouble(const Value& value) { return ToDoubleAt(value, 0); }
std::optional<bool> ValueToBool(const Value& value) { return ToBoolAt(value, 0); }

std::optional<int32_t> ValueToInt32(const Value& value) {
  const std::optional<double> number = ValueToDouble(value);
  // NaN has no integer value; infinities fail the range check below.
  if (!number || std::isnan(*number)) return std::nullopt;
  const double rounded = std::nearbyint(*number);  // the default rounding mode: half to even
  // Bounds are checked after rounding: 2147483647.4 passes, 2147483647.5 rounds to 2147483648 and
  // fails. 2.5 gives 2 and 3.5 gives 4.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

ComponentRef ValueToObject(const Value& value) {
  // Only an object value yields a reference; every other kind gives an empty one.
  if (const ComponentRef* o = std::get_if<ComponentRef>(&value.data)) return *o;
  return {};
}

std::u16string FormatDouble(double number) {
  if (std::isnan(number)) return u"NAN";
  if (std::isinf(number)) return number < 0 ? u"-INF" : u"INF";
  // As "%.15G" writes it, but in no locale: the decimal point is always ".".
  char buffer[48];
  // General format at 15 significant digits, leaving the last byte for the terminator. 0.1 gives
  // "0.1"; 1e20 gives "1e+20", turned into "1E+20" below.
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer - 1, number, std::chars_format::general, 15);
  *written.ptr = '\0';
  for (char* c = buffer; c != written.ptr; ++c) {
    if (*c == 'e') *c = 'E';
  }
  return Widen(buffer);
}

std::optional<double> ParseNumber(std::u16string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  // A radix number needs at least "&" and a letter; trailing blanks are trimmed but no sign is
  // taken. So "&H10" gives 16, while "-&H10" reaches the sign loop and fails for lack of digits.
  if (i + 1 < n && text[i] == u'&') {
    const char16_t kind = text[i + 1];
    std::size_t end = n;
    while (end > i && IsBlank(text[end - 1])) --end;
    const std::u16string_view digits = text.substr(i + 2, end - (i + 2));
    if (kind == u'H' || kind == u'h') return ParseRadixNumber(digits, 16);
    if (kind == u'O' || kind == u'o') return ParseRadixNumber(digits, 8);
    return std::nullopt;
  }

  // Leading signs: at most one of each, blanks between; an opening parenthesis for negative
  // (a sign within it does not turn the number back).
  bool negative = false, sawMinus = false, sawPlus = false, parenthesis = false;
  // "+ -3" gives -3. "--3" fails: the second minus ends the signs and is not a digit.
  for (;;) {
    if (i < n && text[i] == u'-' && !sawMinus) {
      sawMinus = negative = true;
    } else if (i < n && text[i] == u'+' && !sawPlus) {
      sawPlus = true;
    } else if (i < n && text[i] == u'(' && !parenthesis) {
      parenthesis = negative = true;
    } else {
      break;
    }
    ++i;
    skipBlanks();
  }

  // Mantissa: digit groups may be separated by "," anywhere after the first digit.
  std::string plain;
  bool digits = false;
  // A comma before any digit ends the mantissa, so ",5" is not a number, while "1,,2" reads as 12.
  while (i < n && ((text[i] >= u'0' && text[i] <= u'9') || (text[i] == u',' && digits))) {
    if (text[i] != u',') {
      plain.push_back(static_cast<char>(text[i]));
      digits = true;
    }
    ++i;
  }
  if (i < n && text[i] == u'.') {
    plain.push_back('.');
    ++i;
    // After the point, commas are dropped even before the first fraction digit, and "5." alone
    // counts because digits came before it.
    while (i < n && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u',')) {
      if (text[i] != u',') {
        plain.push_back(static_cast<char>(text[i]));
        digits = true;
      }
      ++i;
    }
  }
  if (!digits) return std::nullopt;
  // An exponent marker must be followed by digits: "1e" and "1e+" fail.
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    plain.push_back('e');
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) plain.push_back(static_cast<char>(text[i++]));
    bool exponentDigits = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
      plain.push_back(static_cast<char>(text[i++]));
      exponentDigits = true;
    }
    if (!exponentDigits) return std::nullopt;
  }

  // Trailing: blanks, a closing parenthesis, or a sign after the number.
  skipBlanks();
  // An opening parenthesis needs a closing one, and no sign may follow it: "(12)" gives -12, while
  // "(12" and "(12)-" fail.
  if (parenthesis) {
    if (i >= n || text[i] != u')') return std::nullopt;
    ++i;
    skipBlanks();
  } else if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-') {
      if (sawMinus) return std::nullopt;
      negative = true;
    }
    ++i;
    skipBlanks();
  }
  if (i != n) return std::nullopt;

  // In no locale, as the text is read above; out of range either way (overflow, or a number
  // that is not zero but underflows) fails.
  double magnitude = 0;
  const std::from_chars_result read = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
  if (read.ec != std::errc() || read.ptr != plain.data() + plain.size() || std::isinf(magnitude)) return std::nullopt;
  // Zero from a mantissa with a nonzero digit means the value fell below the smallest double. find
  // returns npos when there is no exponent, so then the whole mantissa is checked; "0e9" still
  // gives 0.
  if (magnitude == 0 && plain.find_first_of("123456789") < plain.find('e')) return std::nullopt;  // underflow
  // Negation comes last, so "-0" gives negative zero.
  return negative ? -magnitude : magnitude;
}

}  // namespace brisel::platform
