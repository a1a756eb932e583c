// "MSScriptControl.ScriptControl" on Duktape: one heap per control, JavaScript only.
#include <memory>

#include "platform/ascii.h"
#include "platform/linux/automation/compiled_code.h"
#include "platform/linux/automation/component.h"
#include "platform/linux/automation/duktape_strings.h"
#include "platform/linux/automation/script_heap.h"
#include "platform/linux/automation/value_conversions.h"

namespace brisel::platform {

namespace {

bool IsJavaScriptName(std::u16string_view name) {
  return EqualsIgnoringAsciiCase<char16_t>(name, u"JavaScript") || EqualsIgnoringAsciiCase<char16_t>(name, u"JScript");
}

class ScriptControl final : public Component {
 public:
  bool Invoke(const MemberCall& call) override {
    if (call.Is(u"Language")) {
      if (call.IsRead()) {
        call.result = Value{language_};
        return true;
      }
      if (call.IsWrite()) return SetLanguage(call.Argument(0));
      return false;
    }
    if (call.Is(u"AddCode") && call.IsMethod(1)) return AddCode(call.Argument(0), call.result);
    if (call.Is(u"Eval") && call.IsMethod(1)) return Eval(call.Argument(0), call.result);
    return false;
  }

 private:
  // Each language that is taken starts a fresh engine; a name without an engine is refused
  // and changes nothing.
  bool SetLanguage(const Value& value) {
    const std::optional<std::u16string> name = ValueToString(value);
    if (!name || !IsJavaScriptName(*name)) return false;
    language_ = u"JScript";  // the name the engine reports for either spelling
    heap_ = NewEngine();
    return true;
  }

  // The engine as the Windows control's JScript offers it: no JSON object and no
  // Date.prototype.toJSON, so that scripts bring their own as they do there.
  static std::shared_ptr<ScriptHeap> NewEngine() {
    auto heap = std::make_shared<ScriptHeap>();
    duk_context* context = heap->Context();
    const StackGuard guard = KeepStackTop(context);
    duk_peval_string(context, "delete this.JSON; delete Date.prototype.toJSON;");
    return heap;
  }

  // Statements run in the global scope; what they declare stays for later calls.
  bool AddCode(const Value& argument, Value& result) {
    const std::optional<std::u16string> code = ValueToString(argument);
    if (!code || !heap_) return false;
    duk_context* context = heap_->Context();
    const StackGuard guard = KeepStackTop(context);
    if (!PushCompiledProgram(context, *code)) return false;
    if (duk_pcall(context, 0) != DUK_EXEC_SUCCESS) return false;
    result = Value{};
    return true;
  }

  // The value of an expression or of a statement sequence (its last expression's value).
  bool Eval(const Value& argument, Value& result) {
    const std::optional<std::u16string> code = ValueToString(argument);
    if (!code || !heap_) return false;
    duk_context* context = heap_->Context();
    const StackGuard guard = KeepStackTop(context);
    PushUtf16(context, *code);
    if (duk_peval(context) != 0) return false;
    result = heap_->ToValue(-1);
    return true;
  }

  std::u16string language_;
  std::shared_ptr<ScriptHeap> heap_;
};

}  // namespace

ComponentRef CreateScriptControl() { return MakeComponent<ScriptControl>(); }

}  // namespace brisel::platform
