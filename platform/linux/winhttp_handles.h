#pragma once
// The open handles of the WinHTTP stand-in. A handle's value is a number of its own, never
// reused, so that a closed handle can never reach another object; the objects are shared, so that
// one closed by another thread lives on until the call that is using it returns.
#include <atomic>
#include <memory>

#include "platform/winhttp.h"

namespace brisel::platform::winhttp {

enum class HandleKind { kSession, kConnection, kRequest };

// What a handle stands for (winhttp_objects.h has the three kinds).
struct HandleObject {
  explicit HandleObject(HandleKind k) : kind(k) {}
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;
  virtual ~HandleObject() = default;
  // Called once when the handle is closed, maybe from another thread while a call on it waits.
  virtual void OnClose() {}

  const HandleKind kind;
  std::atomic<bool> closed = false;
};

[[nodiscard]] WinHttpHandle OpenHandle(std::shared_ptr<HandleObject> object);

// The object an open handle stands for, held for the caller's use; null for a closed, unknown or
// null handle, or one of another kind, and the thread's last error then says which:
// kErrorOperationCancelled for a closed handle.
[[nodiscard]] std::shared_ptr<HandleObject> FindHandle(WinHttpHandle handle, HandleKind kind);
template <class T>
[[nodiscard]] std::shared_ptr<T> Find(WinHttpHandle handle) {
  return std::static_pointer_cast<T>(FindHandle(handle, T::kKind));
}

// Takes the handle out of the table and marks its object closed; false for an unknown handle.
bool CloseHandle(WinHttpHandle handle);

// The calling thread's last error (GetLastError), set where a call fails.
void SetLastError(uint32_t error);
[[nodiscard]] uint32_t LastError();

}  // namespace brisel::platform::winhttp
