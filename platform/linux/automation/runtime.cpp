// The automation seam on Linux: the runtime's registry of components and its values.
#include <array>

#include "platform/ascii.h"
#include "platform/automation.h"
#include "platform/linux/automation/component.h"
#include "platform/linux/automation/value_conversions.h"

namespace brisel::platform {

namespace {

// The seam's AutomationObject pointer is the Component pointer itself, cast each way, with no
// wrapper in between.
Component* AsComponent(AutomationObject* object) { return reinterpret_cast<Component*>(object); }
AutomationObject* AsObject(Component* component) { return reinterpret_cast<AutomationObject*>(component); }

struct Registration {
  std::u16string_view progId;
  std::u16string_view clsid;
  ComponentRef (*create)();
};

// Looked up by ProgID or by CLSID string, ignoring ASCII case. A CLSID must be written with its
// braces, as listed.
constexpr std::array<Registration, 3> kComponents{{
    {u"MSScriptControl.ScriptControl", u"{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}", CreateScriptControl},
    {u"VBScript.RegExp", u"{3F4DACA4-160D-11D2-A8E9-00104B365C9F}", CreateRegExp},
    {u"ADODB.Stream", u"{00000566-0000-0010-8000-00AA006D2EA4}", CreateStream},
}};

// Lets a null value pointer be read as Empty without making a new value on each read.
const Value& EmptyValue() {
  static const Value empty;
  return empty;
}

const Value& Source(const AutomationValue* value) { return value != nullptr ? *value : EmptyValue(); }

// kValue copies the pointed-to value, and a null pointer gives Empty. A kind outside the listed
// ones also gives Empty.
Value FromArgument(const AutomationArgument& argument) {
  switch (argument.kind) {
    case ArgumentKind::kString:
      return {argument.string};
    case ArgumentKind::kDouble:
      return {argument.number};
    case ArgumentKind::kInt32:
      return {argument.integer};
    case ArgumentKind::kBool:
      return {argument.truth};
    case ArgumentKind::kValue:
      return Source(argument.value);
  }
  return {};
}

}  // namespace

bool MemberCall::Is(std::u16string_view member) const { return EqualsIgnoringAsciiCase(name, member); }

// There is no COM here; the calls keep their place in the program's flow.
void CoInitialize() {}
void CoUninitialize() {}

void AddReference(AutomationObject* object) { AsComponent(object)->AddRef(); }
void ReleaseReference(AutomationObject* object) { AsComponent(object)->Release(); }

// The new component starts with one reference, which Detach hands to the caller to drop with
// ReleaseReference. A name not listed gives null.
AutomationObject* CreateAutomationObject(const std::u16string& progId) {
  for (const Registration& registration : kComponents) {
    if (EqualsIgnoringAsciiCase<char16_t>(progId, registration.progId) ||
        EqualsIgnoringAsciiCase<char16_t>(progId, registration.clsid)) {
      return AsObject(registration.create().Detach());
    }
  }
  return nullptr;
}

bool InvokeMember(AutomationObject* object, std::u16string_view name, InvokeKind kind,
                  std::span<const AutomationArgument> arguments, AutomationValue* result) {
  if (object == nullptr) return false;
  // The arguments become owned Values so that the span in MemberCall stays valid for the whole
  // call.
  std::vector<Value> values;
  values.reserve(arguments.size());
  for (const AutomationArgument& argument : arguments) values.push_back(FromArgument(argument));
  Value returned;
  // Holds the component while it runs, in case the call drops the caller's last reference.
  const ComponentRef component = ComponentRef::Share(AsComponent(object));
  if (!component->Invoke(MemberCall{name, kind, values, returned})) return false;
  // The result is written only on success; a null result pointer discards the returned value.
  if (result != nullptr) *result = std::move(returned);
  return true;
}

AutomationValue* NewAutomationValue() { return new AutomationValue; }
void DeleteAutomationValue(AutomationValue* value) { delete value; }
// Emptying the value also drops any component reference it held.
void ClearAutomationValue(AutomationValue* value) { value->data = std::monostate{}; }

void CopyAutomationValue(AutomationValue* target, const AutomationValue* source) {
  // Copying a value onto itself changes nothing, and a null source gives Empty.
  if (target == source) return;
  target->data = Source(source).data;
}

bool IsEmptyAutomationValue(const AutomationValue* value) {
  return value == nullptr || std::holds_alternative<std::monostate>(value->data);
}

void AssignString(AutomationValue* target, std::u16string_view text) { target->data = std::u16string(text); }

void AssignByteArray(AutomationValue* target, const uint8_t* bytes, std::size_t count) {
  ByteArray array;
  // The count is checked first, so zero bytes may come with a null pointer.
  if (count > 0) array.bytes.assign(bytes, bytes + count);
  target->data = std::move(array);
}

std::optional<std::u16string> ChangeToString(const AutomationValue* value) { return ValueToString(Source(value)); }
std::optional<double> ChangeToDouble(const AutomationValue* value) { return ValueToDouble(Source(value)); }
std::optional<bool> ChangeToBool(const AutomationValue* value) { return ValueToBool(Source(value)); }

AutomationObject* ChangeToObject(const AutomationValue* value) {
  // The caller owns the reference that Detach hands over.
  return AsObject(ValueToObject(Source(value)).Detach());
}

}  // namespace brisel::platform
