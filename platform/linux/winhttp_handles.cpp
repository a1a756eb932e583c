#include "platform/linux/winhttp_handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace brisel::platform::winhttp {

namespace {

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
  const uintptr_t value = ++table.lastValue;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<WinHttpHandle>(value);
}

std::shared_ptr<HandleObject> FindHandle(WinHttpHandle handle, HandleKind kind) {
  HandleTable& table = Handles();
  const std::lock_guard lock(table.mutex);
  const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.objects.end() || found->second->kind != kind) return nullptr;
  return found->second;
}

bool CloseHandle(WinHttpHandle handle) {
  std::shared_ptr<HandleObject> object;
  {
    HandleTable& table = Handles();
    const std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end()) return false;
    object = std::move(found->second);
    table.objects.erase(found);
  }
  object->closed = true;
  object->OnClose();
  return true;
}

}  // namespace brisel::platform::winhttp
