/*
 * Maps handle values to shared objects in one process-wide table under a mutex, and keeps a
 * per-thread last error. OpenHandle gives out the next number, FindHandle looks one up and checks
 * its kind, and CloseHandle removes it, then marks the object closed and calls OnClose. A caller
 * that found an object before the close keeps it alive through its shared pointer.
 */
#include "platform/linux/winhttp_handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace brisel::platform::winhttp {

namespace {

// ERROR_INVALID_HANDLE.
constexpr uint32_t kErrorInvalidHandle = 6;

thread_local uint32_t lastError = 0;

struct HandleTable {
  std::mutex mutex;
  uintptr_t lastValue = 0;
  std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> objects;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;  // used until the process ends
  return *table;
}

}  // namespace

WinHttpHandle OpenHandle(std::shared_ptr<HandleObject> object) {
  HandleTable& table = Handles();
  const std::lock_guard lock(table.mutex);
  // Pre-increment makes the first value 1, so 0 is never given out.
  const uintptr_t value = ++table.lastValue;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<WinHttpHandle>(value);
}

std::shared_ptr<HandleObject> FindHandle(WinHttpHandle handle, HandleKind kind) {
  HandleTable& table = Handles();
  const std::lock_guard lock(table.mutex);
  const auto value = reinterpret_cast<uintptr_t>(handle);
  const auto found = table.objects.find(value);
  // An open handle of the wrong kind also fails, with the invalid-handle error.
  if (found == table.objects.end() || found->second->kind != kind) {
    // Values are given out in order and never again: a past one not in the table was closed.
    const bool closed = found == table.objects.end() && value != 0 && value <= table.lastValue;
    SetLastError(closed ? kErrorOperationCancelled : kErrorInvalidHandle);
    return nullptr;
  }
  return found->second;
}

bool CloseHandle(WinHttpHandle handle) {
  std::shared_ptr<HandleObject> object;
  {
    HandleTable& table = Handles();
    const std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end()) return false;
    // Moving the object out lets OnClose run after the lock is released.
    object = std::move(found->second);
    table.objects.erase(found);
  }
  object->closed = true;
  object->OnClose();
  return true;
}

void SetLastError(uint32_t error) { lastError = error; }

uint32_t LastError() { return lastError; }

}  // namespace brisel::platform::winhttp
