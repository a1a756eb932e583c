#pragma once
// ByteSet: raw bytes, zero bytes allowed. An owning value type.
//
// - The empty ByteSet and a missing one are the same value; an empty set holds no storage,
//   so Data() gives nullptr for it.
// - Copies never share storage.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "values/allocation.h"

namespace brisel {

class ByteSet {
 public:
  using Storage = std::vector<uint8_t, ReportingAllocator<uint8_t>>;

  ByteSet() = default;
  ByteSet(const void* bytes, std::size_t count);
  ByteSet(std::initializer_list<uint8_t> bytes) : bytes_(bytes) {}
  // A set of count zero bytes (at most kMaxValueLength).
  static ByteSet Zeroed(std::size_t count);

  [[nodiscard]] int32_t Length() const { return static_cast<int32_t>(bytes_.size()); }
  [[nodiscard]] bool IsEmpty() const { return bytes_.empty(); }
  // The first byte, or nullptr for the empty set.
  [[nodiscard]] const uint8_t* Data() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  [[nodiscard]] uint8_t* MutableData() { return bytes_.empty() ? nullptr : bytes_.data(); }
  [[nodiscard]] std::string_view View() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

  // Both end the program with the fatal error box when the set would grow past kMaxValueLength.
  void Append(const void* bytes, std::size_t count);
  void Reserve(std::size_t n);

  friend bool operator==(const ByteSet& a, const ByteSet& b) { return a.bytes_ == b.bytes_; }

 private:
  Storage bytes_;
};

}  // namespace brisel
