#pragma once
// The two owners that every handle, reference and buffer of the platform is held by:
//
// - UniqueHandle<T, Close, Invalid>: sole owner of one handle of type T; Close(handle) runs once
//   when the owner is reset or destroyed, unless the handle is the invalid value. Movable, not
//   copyable. Each handle kind is a one-line alias:
//       using UniqueIconv = UniqueHandle<iconv_t, iconv_close, InvalidIconv>;
// - CountedRef<T, AddRef, Release>: one counted reference to an object of type T. Copies add a
//   reference (AddRef), reset and destruction give it back (Release).
//       using UniqueComponent = CountedRef<Component, AddComponentRef, ReleaseComponentRef>;
//
// Close, AddRef and Release are functions (or captureless lambdas) taking the handle or pointer.
// Invalid is a function giving the value that means "no handle" (T{} unless named).
#include <utility>

namespace brisel::platform {

template <class T>
constexpr T DefaultInvalid() {
  return T{};
}

template <class T, auto Close, auto Invalid = &DefaultInvalid<T>>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  [[nodiscard]] T Get() const { return handle_; }
  [[nodiscard]] bool IsValid() const { return handle_ != Invalid(); }
  explicit operator bool() const { return IsValid(); }

  // Closes the handle held (if any) and keeps `handle` instead.
  void Reset(T handle = Invalid()) {
    T old = std::exchange(handle_, handle);
    if (old != Invalid()) Close(old);
  }
  // Hands the handle over to the caller, who must close it.
  [[nodiscard]] T Release() { return std::exchange(handle_, Invalid()); }
  // Closes the handle held and gives the address to write a new one to (an output parameter).
  [[nodiscard]] T* Put() {
    Reset();
    return &handle_;
  }

 private:
  T handle_ = Invalid();
};

template <class T, auto AddRef, auto Release>
class CountedRef {
 public:
  CountedRef() = default;
  // Takes over one reference that the caller already holds.
  [[nodiscard]] static CountedRef Adopt(T* object) {
    CountedRef ref;
    ref.object_ = object;
    return ref;
  }
  // Adds a reference of its own to an object the caller keeps.
  [[nodiscard]] static CountedRef Share(T* object) {
    if (object != nullptr) AddRef(object);
    return Adopt(object);
  }
  CountedRef(const CountedRef& other) : object_(other.object_) {
    if (object_ != nullptr) AddRef(object_);
  }
  CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CountedRef& operator=(CountedRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CountedRef() { Reset(); }

  [[nodiscard]] T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  void Reset() {
    if (T* old = std::exchange(object_, nullptr); old != nullptr) Release(old);
  }
  // Hands the reference over to the caller.
  [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }
  // Gives back the reference held and gives the address to write a new one to (an output
  // parameter such as CoCreateInstance's); what is written there is adopted.
  template <class Out = T>
  [[nodiscard]] Out** Put() {
    Reset();
    return reinterpret_cast<Out**>(&object_);
  }

 private:
  T* object_ = nullptr;
};

}  // namespace brisel::platform
