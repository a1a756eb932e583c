#pragma once
// Automation of the platform: components created by ProgID and driven late-bound by member
// name, and their VARIANT values. Windows uses COM and OLE Automation (IDispatch, BSTR,
// SAFEARRAY, VariantChangeType); Linux has a small runtime of its own with the components the
// program uses. Strings cross this seam as UTF-16.
//
// Threads: every function may be called on any thread that has initialised COM for itself
// (CoInitialize, or a ComInitialization), the window's or a worker's; a component and the values
// that hold it are used only on the thread that created them, and released there.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ownership.h"

namespace brisel::platform {

// One component (IUnknown on Windows). Handles are counted references: each handle a function
// gives is one reference that its receiver releases.
struct AutomationObject;
// One VARIANT, owned by whoever made it with NewAutomationValue.
struct AutomationValue;

void CoInitialize();  // CoInitialize(NULL); a no-op where there is no COM
void CoUninitialize();

// COM initialised on this thread for a scope: CoInitialize when made, CoUninitialize when gone.
class ComInitialization {
 public:
  ComInitialization() { CoInitialize(); }
  ~ComInitialization() { CoUninitialize(); }
  ComInitialization(const ComInitialization&) = delete;
  ComInitialization& operator=(const ComInitialization&) = delete;
};

void AddReference(AutomationObject* object);
void ReleaseReference(AutomationObject* object);

// A ProgID ("VBScript.RegExp") or a CLSID ("{...}"); null when it cannot be created.
[[nodiscard]] AutomationObject* CreateAutomationObject(const std::u16string& progId);

enum class ArgumentKind { kString, kDouble, kInt32, kBool, kValue };

struct AutomationArgument {
  ArgumentKind kind = ArgumentKind::kValue;
  std::u16string string;                   // kString: goes as a BSTR
  double number = 0;                       // kDouble: VT_R8
  int32_t integer = 0;                     // kInt32: VT_I4
  bool truth = false;                      // kBool: VT_BOOL
  const AutomationValue* value = nullptr;  // kValue: passed as it is; null is VT_EMPTY
};

enum class InvokeKind { kPropertyGet, kPropertyPut, kMethod };

// Looks the member up by name and invokes it with the user default locale. A property write
// takes its value as the one argument. On success the member's result (VT_EMPTY when it gives
// none) replaces the old content of `result`, when one is given.
[[nodiscard]] bool InvokeMember(AutomationObject* object, std::u16string_view name, InvokeKind kind,
                                std::span<const AutomationArgument> arguments, AutomationValue* result);

// Values. A null const value stands for VT_EMPTY.
[[nodiscard]] AutomationValue* NewAutomationValue();  // VT_EMPTY
void DeleteAutomationValue(AutomationValue* value);   // clears it, then frees it
void ClearAutomationValue(AutomationValue* value);    // VariantClear
void CopyAutomationValue(AutomationValue* target, const AutomationValue* source);  // VariantCopy
[[nodiscard]] bool IsEmptyAutomationValue(const AutomationValue* value);
void AssignString(AutomationValue* target, std::u16string_view text);               // BSTR
void AssignByteArray(AutomationValue* target, const uint8_t* bytes, std::size_t count);  // 1-D, lower bound 1

// VariantChangeType in the invariant locale (numbers read and written with "." before the
// fraction, whatever the user's locale); nothing when the value does not convert.
[[nodiscard]] std::optional<std::u16string> ChangeToString(const AutomationValue* value);
[[nodiscard]] std::optional<double> ChangeToDouble(const AutomationValue* value);
[[nodiscard]] std::optional<bool> ChangeToBool(const AutomationValue* value);
// A new reference to the object the value holds (VT_DISPATCH), or null.
[[nodiscard]] AutomationObject* ChangeToObject(const AutomationValue* value);

// The owners of the two kinds: a counted reference to a component, and a value that is cleared
// and freed with its owner.
using AutomationObjectRef = CountedRef<AutomationObject, AddReference, ReleaseReference>;
using UniqueAutomationValue = UniqueHandle<AutomationValue*, DeleteAutomationValue>;

}  // namespace brisel::platform
