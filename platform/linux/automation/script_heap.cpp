#include "platform/linux/automation/script_heap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/automation/duktape_strings.h"

namespace brisel::platform {

namespace {

// Reached only by an error outside a protected call or an engine fault; neither can be recovered.
[[noreturn]] void OnFatalScriptError(void* /*userData*/, const char* message) {
  std::fprintf(stderr, "script engine: %s\n", message != nullptr ? message : "fatal error");
  std::abort();
}

// A script object handed out of the engine: it converts through the script's own primitive
// value, and its properties are read by name (letter case significant), as the objects of the
// Windows engine give them; a name it does not have fails.
class ScriptObject final : public Component {
 public:
  ScriptObject(std::shared_ptr<ScriptHeap> heap, uint32_t key) : heap_(std::move(heap)), key_(key) {}
  ~ScriptObject() override { heap_->Forget(key_); }

  bool Invoke(const MemberCall& call) override {
    if (!call.IsRead()) return false;
    duk_context* context = heap_->Context();
    const StackGuard guard = KeepStackTop(context);
    heap_->PushKept(key_);
    PushUtf16(context, call.name);
    // Inside a protected call, as a getter may throw: [object, name] -> [found, value].
    const duk_int_t rc = duk_safe_call(
        context,
        [](duk_context* c, void*) -> duk_ret_t {
          duk_dup(c, -1);
          const bool found = duk_has_prop(c, -3);
          duk_get_prop(c, -2);
          duk_push_boolean(c, found);
          duk_swap_top(c, -2);
          return 2;
        },
        nullptr, 2, 2);
    if (rc != DUK_EXEC_SUCCESS || !duk_get_boolean(context, -2)) return false;
    call.result = heap_->ToValue(-1);
    return true;
  }

  bool DefaultValue(Value& result) override {
    duk_context* context = heap_->Context();
    const StackGuard guard = KeepStackTop(context);
    heap_->PushKept(key_);
    const duk_int_t rc = duk_safe_call(
        context,
        [](duk_context* c, void*) -> duk_ret_t {
          duk_to_primitive(c, -1, DUK_HINT_NONE);
          return 1;
        },
        nullptr, 1, 1);
    if (rc != DUK_EXEC_SUCCESS) return false;
    if (duk_is_object(context, -1)) return false;
    result = heap_->ToValue(-1);
    return true;
  }

 private:
  std::shared_ptr<ScriptHeap> heap_;
  uint32_t key_;
};

}  // namespace

ScriptHeap::ScriptHeap()
    : context_(duk_create_heap(nullptr, nullptr, nullptr, nullptr, OnFatalScriptError)) {
  if (!context_) OnFatalScriptError(nullptr, "out of memory");
}

ScriptHeap::~ScriptHeap() = default;

Value ScriptHeap::ToValue(duk_idx_t index) {
  switch (duk_get_type(context_.Get(), index)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
      return {};
    case DUK_TYPE_NULL:
      return {NullValue{}};
    case DUK_TYPE_BOOLEAN:
      return {static_cast<bool>(duk_get_boolean(context_.Get(), index))};
    case DUK_TYPE_NUMBER: {
      const double number = duk_get_number(context_.Get(), index);
      if (std::isfinite(number) && number >= -2147483648.0 && number <= 2147483647.0 &&
          number == std::trunc(number)) {
        return {static_cast<int32_t>(number)};
      }
      return {number};
    }
    case DUK_TYPE_STRING:
      return {GetUtf16(context_.Get(), index)};
    default: {
      const uint32_t key = Keep(index);
      return {MakeComponent<ScriptObject>(shared_from_this(), key)};
    }
  }
}

uint32_t ScriptHeap::Keep(duk_idx_t index) {
  const duk_idx_t absolute = duk_normalize_index(context_.Get(), index);
  const uint32_t key = nextKey_++;
  duk_push_heap_stash(context_.Get());
  duk_dup(context_.Get(), absolute);
  duk_put_prop_index(context_.Get(), -2, key);
  duk_pop(context_.Get());
  return key;
}

void ScriptHeap::PushKept(uint32_t key) {
  duk_push_heap_stash(context_.Get());
  duk_get_prop_index(context_.Get(), -1, key);
  duk_remove(context_.Get(), -2);
}

void ScriptHeap::Forget(uint32_t key) {
  duk_push_heap_stash(context_.Get());
  duk_del_prop_index(context_.Get(), -1, key);
  duk_pop(context_.Get());
}

}  // namespace brisel::platform
