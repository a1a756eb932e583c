#pragma once
// ValueArray: a one-dimensional array of values with 1-based, checked indexes. Each element is
// a value the array owns. An index below 1 or above the element count is a fatal run-time error.
#include <cstdint>
#include <vector>

#include "values/allocation.h"
#include "values/runtime_error.h"

namespace brisel {

[[noreturn]] void ReportBadArrayIndex(int32_t index);

template <class T>
class ValueArray {
 public:
  ValueArray() = default;
  ValueArray(std::initializer_list<T> elements) : elements_(elements) {}

  [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(elements_.size()); }

  [[nodiscard]] const T& operator[](int32_t index) const { return elements_[Checked(index)]; }
  [[nodiscard]] T& operator[](int32_t index) { return elements_[Checked(index)]; }

  void Add(T value) { elements_.push_back(std::move(value)); }

  // 0-based iteration for the library's own loops.
  [[nodiscard]] auto begin() const { return elements_.begin(); }
  [[nodiscard]] auto end() const { return elements_.end(); }

  friend bool operator==(const ValueArray& a, const ValueArray& b) { return a.elements_ == b.elements_; }

 private:
  std::size_t Checked(int32_t index) const {
    if (index < 1 || index > Count()) ReportBadArrayIndex(index);
    return static_cast<std::size_t>(index - 1);
  }
  std::vector<T, ReportingAllocator<T>> elements_;
};

}  // namespace brisel
