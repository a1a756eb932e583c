#pragma once
// Every value's storage comes through ReportingAllocator, so that a failed memory request
// ends the program with the fatal error box ("分配 N 字节内存失败!") instead of an exception.
#include <cstddef>
#include <new>

namespace brisel {

[[noreturn]] void ReportFailedAllocation(std::size_t byteCount);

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
