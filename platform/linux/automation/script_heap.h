#pragma once
// One Duktape heap, shared by the component that made it and the script objects that came
// out of it, so that it lives until the last of them is released.
#include <duktape.h>

#include <cstdint>
#include <memory>

#include "platform/linux/automation/component.h"
#include "platform/ownership.h"

namespace brisel::platform {

class ScriptHeap : public std::enable_shared_from_this<ScriptHeap> {
 public:
  ScriptHeap();
  ~ScriptHeap();
  ScriptHeap(const ScriptHeap&) = delete;
  ScriptHeap& operator=(const ScriptHeap&) = delete;

  [[nodiscard]] duk_context* Context() const { return context_.Get(); }

  // The script value at the index as a value of the runtime: undefined is empty, numbers that
  // are whole and fit are 32-bit integers, objects become components that keep the heap.
  [[nodiscard]] Value ToValue(duk_idx_t index);

  // Keeps the value at the index reachable under a key until Forget.
  [[nodiscard]] uint32_t Keep(duk_idx_t index);
  void PushKept(uint32_t key);
  void Forget(uint32_t key);

 private:
  UniqueHandle<duk_context*, duk_destroy_heap> context_;
  uint32_t nextKey_ = 0;
};

// A height of a context's value stack, to go back to.
struct StackTop {
  duk_context* context = nullptr;
  duk_idx_t top = 0;
  bool operator==(const StackTop&) const = default;
};
inline void RestoreStackTop(StackTop mark) { duk_set_top(mark.context, mark.top); }
// Restores the value stack's height on every path out.
using StackGuard = UniqueHandle<StackTop, RestoreStackTop>;
[[nodiscard]] inline StackGuard KeepStackTop(duk_context* context) {
  return StackGuard(StackTop{context, duk_get_top(context)});
}

}  // namespace brisel::platform
