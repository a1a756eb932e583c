#pragma once
// The core operations on values: joining, comparing, counting. ByteSetsEqual, ElementCount and
// AddArrayElement have no caller in the program's commands today; they are the value library's
// surface and stay, with their tests.
#include <cstdint>
#include <initializer_list>

#include "values/byte_set.h"
#include "values/text.h"
#include "values/value_array.h"

namespace brisel {

// All the texts in order, measured first and copied into one new buffer.
[[nodiscard]] Text ConcatTexts(std::initializer_list<TextView> parts);
template <class... T>
[[nodiscard]] Text ConcatTexts(TextView first, TextView second, const T&... rest) {
  return ConcatTexts({first, second, TextView(rest)...});
}

[[nodiscard]] ByteSet ConcatByteSets(std::initializer_list<const ByteSet*> parts);
template <class... T>
[[nodiscard]] ByteSet ConcatByteSets(const ByteSet& first, const ByteSet& second, const T&... rest) {
  return ConcatByteSets({&first, &second, &static_cast<const ByteSet&>(rest)...});
}

// -1, 0 or 1: bytes compared as unsigned numbers, a prefix ordering first.
[[nodiscard]] int32_t CompareTextBytes(TextView a, TextView b);

[[nodiscard]] bool ByteSetsEqual(const ByteSet& a, const ByteSet& b);

template <class T>
[[nodiscard]] int32_t ElementCount(const ValueArray<T>& array) {
  return array.Count();
}

template <class T>
void AddArrayElement(ValueArray<T>& array, const T& value) {
  array.Add(value);
}

}  // namespace brisel
