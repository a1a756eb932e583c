#pragma once
// Text: the program's 8-bit text in code page 936 (GBK). An owning value type.
//
// - Never holds a zero byte: every way of making a Text from bytes keeps only the bytes
//   before the first zero.
// - The empty Text and a missing one are the same value; an empty Text holds no storage.
// - Data() never gives a null pointer: an empty Text gives a pointer to "".
// - Copies never share storage; a Text owns its bytes until it is destroyed or reassigned.
#include <cstdint>
#include <string>
#include <string_view>

#include "values/allocation.h"

namespace brisel {

class Text;

// TextView: a read-only look at a whole Text or a whole zero-terminated string (a literal or a
// generated constant), the type of every parameter that only reads a text. Both convert to it
// without a copy, so a literal argument is not first made a Text. It never looks at a part of a
// text, so like a Text it holds no zero byte and its Data() is zero-terminated. It owns nothing:
// it is a parameter, never kept past the call that received it.
class TextView {
 public:
  TextView() = default;
  TextView(const Text& text);  // NOLINT(google-explicit-constructor): a Text is read through a view
  // Null is the empty text.
  TextView(const char* zeroTerminated)  // NOLINT(google-explicit-constructor): literals are texts
      : bytes_(zeroTerminated == nullptr ? "" : zeroTerminated) {}

  [[nodiscard]] int32_t Length() const { return static_cast<int32_t>(bytes_.size()); }
  [[nodiscard]] bool IsEmpty() const { return bytes_.empty(); }
  [[nodiscard]] const char* Data() const { return bytes_.data(); }
  [[nodiscard]] std::string_view View() const { return bytes_; }
  // The byte at 0-based offset i as an unsigned number; i must be below Length().
  [[nodiscard]] unsigned char Byte(int32_t i) const { return static_cast<unsigned char>(bytes_[i]); }

 private:
  std::string_view bytes_{""};
};

class Text {
 public:
  using Storage = std::basic_string<char, std::char_traits<char>, ReportingAllocator<char>>;

  Text() = default;
  // From a zero-terminated string (a literal of the program or a platform buffer); null is empty.
  Text(const char* zeroTerminated);  // NOLINT(google-explicit-constructor): literals are Texts
  // From bytes that may hold a zero: only the bytes before the first zero are kept.
  explicit Text(std::string_view bytes);
  // A copy of the text a view looks at.
  explicit Text(TextView view);
  Text(const char* bytes, std::size_t count) : Text(std::string_view(bytes, count)) {}

  [[nodiscard]] int32_t Length() const { return static_cast<int32_t>(bytes_.size()); }
  [[nodiscard]] bool IsEmpty() const { return bytes_.empty(); }
  [[nodiscard]] const char* Data() const { return bytes_.c_str(); }
  [[nodiscard]] std::string_view View() const { return {bytes_.data(), bytes_.size()}; }
  // The byte at 0-based offset i as an unsigned number; i must be below Length().
  [[nodiscard]] unsigned char Byte(int32_t i) const { return static_cast<unsigned char>(bytes_[i]); }

  // Builders for the library's own operations: appending bytes that may not contain a zero.
  // Every way of making or growing a Text ends the program with the fatal error box when it
  // would hold more than kMaxValueLength bytes.
  void Append(std::string_view bytes);
  void Reserve(std::size_t n);

  friend bool operator==(const Text& a, const Text& b) { return a.bytes_ == b.bytes_; }

 private:
  Storage bytes_;
};

inline TextView::TextView(const Text& text) : bytes_(text.Data(), text.View().size()) {}

}  // namespace brisel
