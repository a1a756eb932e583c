#include "json/json_text.h"

#include <vector>

#include "json/json_string.h"
#include "platform/ascii.h"

namespace brisel {

namespace {

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// A checked string as the script literal writes it: as it stands, escapes and all, but every
// character above U+007F as a \uXXXX escape.
void AppendAsciiString(std::u16string_view string, std::string& out) {
  for (const char16_t c : string) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const char* const hex = platform::kLowerHexDigits;
    const char escape[6] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
    out.append(escape, sizeof escape);
  }
}

// One pass over the text with an explicit stack of open containers. `out` (may be null)
// receives the script literal.
class Checker {
 public:
  Checker(std::u16string_view text, std::string* out) : s_(text), out_(out) {}

  bool Run() {
    if (out_ != nullptr) {
      out_->clear();
      out_->reserve(s_.size() + 2);
      out_->push_back('(');
    }
    // After a value: close containers or take the next member / element.
    SkipWhiteSpace();
    if (!Value()) return false;
    for (;;) {
      SkipWhiteSpace();
      if (open_.empty()) break;
      if (pos_ == s_.size()) return false;
      const char16_t c = s_[pos_];
      const bool inObject = open_.back() == '{';
      if (c == (inObject ? u'}' : u']')) {
        Copy(1);
        open_.pop_back();
        continue;
      }
      if (c != u',') return false;
      Copy(1);
      SkipWhiteSpace();
      if (inObject && !Key()) return false;
      if (!Value()) return false;
    }
    if (pos_ != s_.size()) return false;
    if (out_ != nullptr) out_->push_back(')');
    return true;
  }

 private:
  void SkipWhiteSpace() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsWhiteSpace(s_[pos_])) ++pos_;
    if (out_ != nullptr && pos_ > start) out_->push_back(' ');
  }

  // Copies n ASCII characters from the current position.
  void Copy(std::size_t n) {
    if (out_ != nullptr) {
      for (std::size_t k = 0; k < n; ++k) out_->push_back(static_cast<char>(s_[pos_ + k]));
    }
    pos_ += n;
  }

  // A string, then white space and a colon.
  bool Key() {
    if (!String()) return false;
    SkipWhiteSpace();
    if (pos_ == s_.size() || s_[pos_] != u':') return false;
    Copy(1);
    SkipWhiteSpace();
    return true;
  }

  // One value; a container is opened and its first member or element taken, or closed at once
  // when empty. Members after the first are taken by Run's loop.
  bool Value() {
    for (;;) {
      if (pos_ == s_.size()) return false;
      const char16_t c = s_[pos_];
      if (c == u'{' || c == u'[') {
        if (open_.size() >= kMaxJsonDepth) return false;
        Copy(1);
        SkipWhiteSpace();
        const char16_t close = c == u'{' ? u'}' : u']';
        if (pos_ < s_.size() && s_[pos_] == close) {
          Copy(1);
          return true;
        }
        open_.push_back(static_cast<char>(c));
        if (c == u'{' && !Key()) return false;
        continue;  // the first member's value, or the first element
      }
      if (c == u'"') return String();
      if (c == u'-' || platform::IsAsciiDigit(c)) return Number();
      return Word(u"true") || Word(u"false") || Word(u"null");
    }
  }

  bool Word(std::u16string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    Copy(word.size());
    return true;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  // A zero with an exponent and no fraction (0e1) is written 0.0e1, which every engine reads.
  bool Number() {
    const std::size_t start = pos_;
    std::size_t p = pos_;
    auto digits = [&] {
      const std::size_t first = p;
      while (p < s_.size() && platform::IsAsciiDigit(s_[p])) ++p;
      return p > first;
    };
    if (s_[p] == u'-') ++p;
    const bool zero = p < s_.size() && s_[p] == u'0';
    if (zero) {
      ++p;
    } else if (!digits()) {
      return false;
    }
    const std::size_t integerEnd = p;
    const bool fraction = p < s_.size() && s_[p] == u'.';
    if (fraction) {
      ++p;
      if (!digits()) return false;
    }
    const bool exponent = p < s_.size() && (s_[p] == u'e' || s_[p] == u'E');
    if (exponent) {
      ++p;
      if (p < s_.size() && (s_[p] == u'+' || s_[p] == u'-')) ++p;
      if (!digits()) return false;
    }
    pos_ = start;
    Copy(integerEnd - start);
    if (zero && !fraction && exponent && out_ != nullptr) out_->append(".0");
    Copy(p - integerEnd);
    return true;
  }

  bool String() {
    const std::size_t start = pos_;
    if (!ReadJsonString(s_, pos_, nullptr)) return false;
    if (out_ != nullptr) AppendAsciiString(s_.substr(start, pos_ - start), *out_);
    return true;
  }

  std::u16string_view s_;
  std::string* out_;
  std::size_t pos_ = 0;
  std::vector<char> open_;  // '{' or '[' for each open container
};

// A checked literal whose containers are too large for one piece of script, rewritten so that
// each function of it holds at most about kLiteralPieceSize characters of literal text. Script
// engines keep a table of constants per function, of limited size (the Linux engine takes
// some 65,000), so a large document in one literal would not compile there. A large array
// becomes [].concat(piece, piece, ...), a large object an empty one filled from pieces; every
// piece is a function that gives a part of the container as a literal. Nesting is bounded by
// kMaxJsonDepth, and so is the recursion here.
class LiteralSplitter {
 public:
  explicit LiteralSplitter(const std::string& literal) : s_(literal) { MatchBrackets(); }

  std::string Run() {
    std::string out;
    out.reserve(s_.size() + s_.size() / 8);
    std::size_t p = 0;
    std::size_t ordinal = 0;
    while (p < s_.size() && (s_[p] == '(' || s_[p] == ' ')) out.push_back(s_[p++]);
    Value(p, ordinal, out);
    out.append(s_, p, std::string::npos);  // the closing parenthesis and white space
    return out;
  }

 private:
  void MatchBrackets() {
    std::vector<std::size_t> open;
    for (std::size_t p = 0; p < s_.size(); ++p) {
      const char c = s_[p];
      if (c == '"') {
        p = StringEnd(p) - 1;
      } else if (c == '[' || c == '{') {
        open.push_back(close_.size());
        close_.push_back(0);
        next_.push_back(0);
      } else if (c == ']' || c == '}') {
        close_[open.back()] = p;
        next_[open.back()] = close_.size();
        open.pop_back();
      }
    }
  }

  // The index after the string that starts at p.
  std::size_t StringEnd(std::size_t p) const {
    for (++p; s_[p] != '"'; ++p) {
      if (s_[p] == '\\') ++p;
    }
    return p + 1;
  }

  // The index after the value that starts at p; `ordinal` counts the containers passed.
  std::size_t ValueEnd(std::size_t p, std::size_t& ordinal) const {
    const char c = s_[p];
    if (c == '[' || c == '{') {
      const std::size_t end = close_[ordinal] + 1;
      ordinal = next_[ordinal];
      return end;
    }
    if (c == '"') return StringEnd(p);
    while (p < s_.size() && s_[p] != ',' && s_[p] != ']' && s_[p] != '}' && s_[p] != ' ' && s_[p] != ')') ++p;
    return p;
  }

  void SkipSpace(std::size_t& p) const {
    while (s_[p] == ' ') ++p;
  }

  // Copies the value at p, splitting it when it is a large container; p moves past it.
  void Value(std::size_t& p, std::size_t& ordinal, std::string& out) {
    const char c = s_[p];
    const bool container = c == '[' || c == '{';
    if (!container || close_[ordinal] + 1 - p <= kLiteralPieceSize) {
      const std::size_t end = ValueEnd(p, ordinal);
      out.append(s_, p, end - p);
      p = end;
      return;
    }
    const bool array = c == '[';
    const char closing = array ? ']' : '}';
    ++ordinal;
    ++p;
    out += array ? "[].concat("
                 : "(function () { var o = {}, h = Object.prototype.hasOwnProperty, m = function (s) { "
                   "for (var k in s) { if (h.call(s, k)) { if (k == '__proto__' && typeof Object.defineProperty "
                   "== 'function') { Object.defineProperty(o, k, {value: s[k], writable: true, enumerable: "
                   "true, configurable: true}) } else { o[k] = s[k] } } } }; ";
    bool firstPiece = true;
    SkipSpace(p);
    while (s_[p] != closing) {
      // One piece: members or elements up to the piece size (a large one is split in turn).
      if (array) {
        out += firstPiece ? "" : ", ";
        out += "(function () { return [";
      } else {
        out += "m((function () { return {";
      }
      firstPiece = false;
      const std::size_t pieceStart = out.size();
      bool firstMember = true;
      while (s_[p] != closing && out.size() - pieceStart < kLiteralPieceSize) {
        if (!firstMember) out.push_back(',');
        firstMember = false;
        if (!array) {
          const std::size_t keyEnd = StringEnd(p);
          out.append(s_, p, keyEnd - p);
          p = keyEnd;
          SkipSpace(p);
          out.push_back(':');
          ++p;  // the colon
          SkipSpace(p);
        }
        Value(p, ordinal, out);
        SkipSpace(p);
        if (s_[p] == ',') {
          ++p;
          SkipSpace(p);
        }
      }
      out += array ? "] })()" : "} })()); ";
    }
    ++p;  // the closing bracket
    out += array ? ")" : "return o })()";
  }

  const std::string& s_;
  std::vector<std::size_t> close_;  // by container, in the order they open: the closing bracket's index
  std::vector<std::size_t> next_;   // by container: the ordinal of the first container after it
};

}  // namespace

bool JsonTextToScriptLiteral(std::u16string_view json, std::string& literal) {
  if (!Checker(json, &literal).Run()) return false;
  if (literal.size() > kLiteralPieceSize) literal = LiteralSplitter(literal).Run();
  return true;
}

bool IsJsonText(std::u16string_view json) { return Checker(json, nullptr).Run(); }

}  // namespace brisel
