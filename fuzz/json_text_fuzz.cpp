// The strict JSON check that stands before the script engine, against a plain recursive reading
// of RFC 8259's grammar with the same nesting limit: the two must accept exactly the same texts,
// and a text that is accepted must give a script literal of plain ASCII. The decoder of one JSON
// string must take exactly the accepted texts that are one string and nothing else, and give the
// value that the plain reading gives.
//
// The input's bytes are taken as UTF-16 units one byte each (so that the grammar's ASCII is
// easy to reach), or, when the first byte is 0xFF, the rest as pairs of bytes (so that
// surrogates and every other unit are reached too).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/json_string.h"
#include "json/json_text.h"
#include "platform/ascii.h"

namespace brisel::fuzz {
namespace {

class PlainJsonGrammar {
 public:
  explicit PlainJsonGrammar(std::u16string_view text) : s_(text) {}

  bool IsJsonText() {
    SkipWhiteSpace();
    if (!Value(0)) return false;
    SkipWhiteSpace();
    return p_ == s_.size();
  }

  // The value of the string read last.
  const std::u16string& LastString() const { return string_; }

 private:
  bool At(char16_t c) const { return p_ < s_.size() && s_[p_] == c; }
  bool Take(char16_t c) { return At(c) ? (++p_, true) : false; }
  bool Digit() const { return p_ < s_.size() && platform::IsAsciiDigit(s_[p_]); }
  void SkipWhiteSpace() {
    while (At(u' ') || At(u'\t') || At(u'\n') || At(u'\r')) ++p_;
  }
  bool Word(std::u16string_view word) {
    if (s_.substr(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool Value(std::size_t depth) {
    if (At(u'{') || At(u'[')) {
      if (depth == kMaxJsonDepth) return false;
      return At(u'{') ? Object(depth + 1) : Array(depth + 1);
    }
    if (At(u'"')) return String();
    if (At(u'-') || Digit()) return Number();
    return Word(u"true") || Word(u"false") || Word(u"null");
  }

  bool Object(std::size_t depth) {
    Take(u'{');
    SkipWhiteSpace();
    if (Take(u'}')) return true;
    for (;;) {
      SkipWhiteSpace();
      if (!At(u'"') || !String()) return false;
      SkipWhiteSpace();
      if (!Take(u':')) return false;
      SkipWhiteSpace();
      if (!Value(depth)) return false;
      SkipWhiteSpace();
      if (Take(u'}')) return true;
      if (!Take(u',')) return false;
    }
  }

  bool Array(std::size_t depth) {
    Take(u'[');
    SkipWhiteSpace();
    if (Take(u']')) return true;
    for (;;) {
      SkipWhiteSpace();
      if (!Value(depth)) return false;
      SkipWhiteSpace();
      if (Take(u']')) return true;
      if (!Take(u',')) return false;
    }
  }

  bool String() {
    Take(u'"');
    string_.clear();
    for (;;) {
      if (p_ >= s_.size()) return false;
      const char16_t c = s_[p_++];
      if (c == u'"') return true;
      if (c < 0x20) return false;
      if (c != u'\\') {
        string_ += c;
        continue;
      }
      if (p_ >= s_.size()) return false;
      const char16_t e = s_[p_++];
      const std::size_t shortEscape = std::u16string_view(u"\"\\/bfnrt").find(e);
      if (shortEscape != std::u16string_view::npos) {
        string_ += u"\"\\/\b\f\n\r\t"[shortEscape];
        continue;
      }
      if (e != u'u') return false;
      char16_t unit = 0;
      for (int k = 0; k < 4; ++k, ++p_) {
        const int digit = p_ < s_.size() ? platform::HexDigitValue(s_[p_]) : -1;
        if (digit < 0) return false;
        unit = static_cast<char16_t>(unit * 16 + digit);
      }
      string_ += unit;
    }
  }

  bool Number() {
    Take(u'-');
    if (Take(u'0')) {
    } else if (Digit()) {
      while (Digit()) ++p_;
    } else {
      return false;
    }
    if (Take(u'.')) {
      if (!Digit()) return false;
      while (Digit()) ++p_;
    }
    if (Take(u'e') || Take(u'E')) {
      if (!Take(u'+')) Take(u'-');
      if (!Digit()) return false;
      while (Digit()) ++p_;
    }
    return true;
  }

  std::u16string_view s_;
  std::size_t p_ = 0;
  std::u16string string_;
};

std::string ShownUnits(std::u16string_view units) {
  std::string narrow;
  for (const char16_t u : units) narrow += u < 0x80 ? static_cast<char>(u) : '?';
  return Shown(narrow.substr(0, 400));
}

}  // namespace
}  // namespace brisel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  std::u16string text;
  if (size > 0 && data[0] == 0xFF) {
    for (std::size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  } else {
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char16_t>(data[i]);
  }
  PlainJsonGrammar grammar(text);
  const bool expected = grammar.IsJsonText();
  const bool accepted = IsJsonText(text);
  FUZZ_CHECK(accepted == expected, ShownUnits(text) + (accepted ? " accepted" : " refused"));
  std::string literal;
  FUZZ_CHECK(JsonTextToScriptLiteral(text, literal) == accepted, ShownUnits(text));
  if (accepted) {
    bool ascii = true;
    for (const char c : literal) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != '\0';
    FUZZ_CHECK(ascii, ShownUnits(text) + " gave the literal " + Shown(literal.substr(0, 400)));
    FUZZ_CHECK(!literal.empty() && literal.front() == '(' && literal.back() == ')', Shown(literal.substr(0, 400)));
  }
  // Accepted, starting and ending with a quotation mark: one string and nothing around it.
  const bool oneString = accepted && text.front() == u'"' && text.back() == u'"';
  std::u16string value;
  FUZZ_CHECK(DecodeJsonString(text, value) == oneString, ShownUnits(text) + (oneString ? " not decoded" : " decoded"));
  if (oneString) FUZZ_CHECK(value == grammar.LastString(), ShownUnits(text) + " decoded as " + ShownUnits(value));
  return 0;
}
