#pragma once
// Every value's storage comes through ReportingAllocator, so that a failed memory request
// ends the program with the fatal error box ("分配 N 字节内存失败!") instead of an exception.
#include <cstddef>
#include <new>

namespace brisel {

[[noreturn]] void ReportFailedAllocation(std::size_t byteCount);

// The longest Text or ByteSet: their lengths are 32-bit signed numbers. Asking a value to hold
// more is a failed memory request of that many bytes, reported as one, before anything is
// allocated or copied (a length that wrapped round would be a wrong value, not an error).
inline constexpr std::size_t kMaxValueLength = 0x7FFFFFFF;

// Ends the program with the fatal error box unless a value may grow from `length` by `added`.
inline void CheckValueGrowth(std::size_t length, std::size_t added) {
  if (added > kMaxValueLength - length) {
    ReportFailedAllocation(added > static_cast<std::size_t>(-1) - length ? static_cast<std::size_t>(-1)
                                                                          : length + added);
  }
}

template <class T>
struct ReportingAllocator {
  using value_type = T;
  ReportingAllocator() noexcept = default;
  template <class U>
  ReportingAllocator(const ReportingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) ReportFailedAllocation(static_cast<std::size_t>(-1));
    void* p = ::operator new(n * sizeof(T), std::nothrow);
    if (p == nullptr) ReportFailedAllocation(n * sizeof(T));
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

  template <class U>
  bool operator==(const ReportingAllocator<U>&) const noexcept { return true; }
};

}  // namespace brisel
