/*
 * Builds and grows Text values. Each constructor and builder passes the resulting length to
 * CheckValueGrowth before storing bytes. Every path from raw bytes stops at the first zero.
 */
#include "values/text.h"

#include <cstring>

namespace brisel {

Text::Text(const char* zeroTerminated) {
  if (zeroTerminated == nullptr) return;
  const std::size_t length = std::strlen(zeroTerminated);
  // strlen has already stopped at the first zero, so no cut is needed here.
  CheckValueGrowth(0, length);
  bytes_.assign(zeroTerminated, length);
}

namespace {

// A Text keeps the bytes before the first zero.
std::size_t LengthBeforeZero(std::string_view bytes) {
  // Example: "ab\0cd" gives 2, and "abc" with no zero gives 3.
  const std::size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes.size() : zero;
}

}  // namespace

Text::Text(std::string_view bytes) {
  const std::size_t length = LengthBeforeZero(bytes);
  CheckValueGrowth(0, length);
  bytes_.assign(bytes.data(), length);
}

Text::Text(TextView view) {
  CheckValueGrowth(0, view.View().size());
  bytes_.assign(view.Data(), view.View().size());  // a view holds no zero byte
}

void Text::Append(std::string_view bytes) {
  const std::size_t length = LengthBeforeZero(bytes);
  // The check counts the bytes already held plus only the bytes before the first zero.
  CheckValueGrowth(bytes_.size(), length);
  bytes_.append(bytes.data(), length);
}

void Text::Reserve(std::size_t n) {
  CheckValueGrowth(0, n);
  bytes_.reserve(n);
}

}  // namespace brisel
