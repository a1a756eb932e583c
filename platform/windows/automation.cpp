/*
 * Wraps COM late-bound automation for the platform layer. The header's opaque AutomationObject is
 * an IUnknown carrying one owned reference, and an AutomationValue is a heap VARIANT made by
 * NewAutomationValue. CreateAutomationObject resolves a ProgID or a braced CLSID, creates the
 * object and runs it. InvokeMember resolves a member name, packs the arguments into DISPPARAMS and
 * moves the returned VARIANT into the caller's value. The ChangeTo functions convert values
 * through a scratch variant, which is freed when they return.
 */
#include "platform/automation.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <vector>

#include "platform/ownership.h"

namespace brisel::platform {

namespace {

IUnknown* AsUnknown(AutomationObject* object) { return reinterpret_cast<IUnknown*>(object); }
AutomationObject* AsObject(IUnknown* unknown) { return reinterpret_cast<AutomationObject*>(unknown); }
VARIANT* AsVariant(AutomationValue* value) { return reinterpret_cast<VARIANT*>(value); }
const VARIANT* AsVariant(const AutomationValue* value) { return reinterpret_cast<const VARIANT*>(value); }
const wchar_t* AsWide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The owners of this file besides UniqueAutomationValue: COM references, strings and arrays.
void AddComReference(IUnknown* unknown) { unknown->AddRef(); }
void ReleaseComReference(IUnknown* unknown) { unknown->Release(); }
// A ComRef holds one reference and releases it when it goes out of scope, so an early return in
// CreateAutomationObject or InvokeMember drops whatever reference it had acquired.
template <class Interface>
using ComRef = CountedRef<Interface, AddComReference, ReleaseComReference>;
using UniqueBstr = UniqueHandle<BSTR, SysFreeString>;
using UniqueSafeArray = UniqueHandle<SAFEARRAY*, SafeArrayDestroy>;

// The variant a value stands for: a null value is VT_EMPTY.
const VARIANT* SourceOf(const AutomationValue* value, VARIANT* emptyScratch) {
  // A null value stands for a VT_EMPTY variant built in the caller's scratch, so it converts the
  // same way an empty variant does; the returned pointer is valid only while that scratch is.
  if (value != nullptr) return AsVariant(value);
  VariantInit(emptyScratch);
  return emptyScratch;
}

// VariantChangeType into a scratch variant; false when the value does not convert. Numbers are
// written and read in the invariant locale ("." before the fraction, "," between digit groups),
// whatever the user's own locale.
bool ChangeType(const AutomationValue* value, VARTYPE type, UniqueAutomationValue& converted) {
  VARIANT empty;
  const VARIANT* source = SourceOf(value, &empty);
  converted.Reset(NewAutomationValue());
  return SUCCEEDED(VariantChangeTypeEx(AsVariant(converted.Get()), const_cast<VARIANT*>(source), LOCALE_INVARIANT, 0, type));
}

// Argument variants in the reverse order that DISPPARAMS wants. The variants own nothing: they
// refer to the strings owned here and to the caller's Variant arguments.
class InvokeArguments {
 public:
  explicit InvokeArguments(std::span<const AutomationArgument> arguments) : variants_(arguments.size()) {
    const std::size_t n = arguments.size();
    for (std::size_t i = 0; i < n; ++i) {
      const AutomationArgument& argument = arguments[i];
      // The variants are filled from the back: for arguments (a, b, c), variants_ holds c, b, a.
      VARIANT& v = variants_[n - 1 - i];
      VariantInit(&v);
      switch (argument.kind) {
        case ArgumentKind::kString: {
          const UniqueBstr& string = strings_.emplace_back(
              SysAllocStringLen(AsWide(argument.string.data()), static_cast<UINT>(argument.string.size())));
          // Construction carries on after a failed allocation, leaving a null BSTR in the variant;
          // InvokeMember checks ok() before anything uses these variants.
          if (!string) ok_ = false;
          V_VT(&v) = VT_BSTR;
          V_BSTR(&v) = string.Get();
          break;
        }
        case ArgumentKind::kDouble:
          V_VT(&v) = VT_R8;
          V_R8(&v) = argument.number;
          break;
        case ArgumentKind::kInt32:
          V_VT(&v) = VT_I4;
          V_I4(&v) = argument.integer;
          break;
        case ArgumentKind::kBool:
          V_VT(&v) = VT_BOOL;
          V_BOOL(&v) = argument.truth ? VARIANT_TRUE : VARIANT_FALSE;
          break;
        case ArgumentKind::kValue:
          // The copy is bitwise, so the variant borrows the caller's string, array or interface,
          // and nothing here clears it; a null value stays VT_EMPTY.
          if (argument.value != nullptr) v = *AsVariant(argument.value);
          break;
      }
    }
  }
  [[nodiscard]] bool ok() const { return ok_; }
  // DISPPARAMS takes a null array when there are no arguments.
  VARIANT* data() { return variants_.empty() ? nullptr : variants_.data(); }
  UINT count() const { return static_cast<UINT>(variants_.size()); }

 private:
  std::vector<VARIANT> variants_;
  std::vector<UniqueBstr> strings_;
  bool ok_ = true;
};

}  // namespace

// Initializes the calling thread's apartment; the HRESULT is not passed back to the caller.
void CoInitialize() { (void)::CoInitialize(nullptr); }
void CoUninitialize() { ::CoUninitialize(); }

void AddReference(AutomationObject* object) { AsUnknown(object)->AddRef(); }
void ReleaseReference(AutomationObject* object) { AsUnknown(object)->Release(); }

AutomationObject* CreateAutomationObject(const std::u16string& progId) {
  CLSID clsid;
  // A progId starting with '{' is parsed as a CLSID string; anything else, the empty string
  // included, is looked up as a ProgID.
  const HRESULT found = !progId.empty() && progId[0] == u'{'
                            ? CLSIDFromString(const_cast<LPOLESTR>(AsWide(progId.c_str())), &clsid)
                            : CLSIDFromProgID(AsWide(progId.c_str()), &clsid);
  if (FAILED(found)) return nullptr;
  ComRef<IUnknown> unknown;
  HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.Put<void>());
  if (created == E_INVALIDARG) {
    // Some systems refuse the remote-server flag that CLSCTX_ALL includes.
    created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                               IID_IUnknown, unknown.Put<void>());
  }
  if (FAILED(created) || !unknown) return nullptr;
  // OleRun moves the object into its running state; on failure, the ComRef releases the only
  // reference.
  if (FAILED(OleRun(unknown.Get()))) return nullptr;
  // The caller takes over the single reference and gives it back through ReleaseReference.
  return AsObject(unknown.Detach());
}

bool InvokeMember(AutomationObject* object, std::u16string_view name, InvokeKind kind,
                  std::span<const AutomationArgument> arguments, AutomationValue* result) {
  if (object == nullptr) return false;
  ComRef<IDispatch> dispatch;
  if (FAILED(AsUnknown(object)->QueryInterface(IID_IDispatch, dispatch.Put<void>()))) {
    return false;
  }
  std::wstring memberName(reinterpret_cast<const wchar_t*>(name.data()), name.size());
  LPOLESTR names[1] = {memberName.data()};
  DISPID member = DISPID_UNKNOWN;
  // Only the member name is resolved; arguments are passed by position alone, except for the
  // property-put marker below.
  if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member))) return false;

  InvokeArguments invokeArguments(arguments);
  if (!invokeArguments.ok()) return false;
  DISPID propertyPut = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{};
  parameters.rgvarg = invokeArguments.data();
  parameters.cArgs = invokeArguments.count();
  WORD flags = DISPATCH_PROPERTYGET;
  // In a put, rgvarg[0] is the last argument because of the reversed order, and DISPID_PROPERTYPUT
  // marks it as the assigned value. For example, arguments (index, value) set the property at
  // index to value.
  if (kind == InvokeKind::kPropertyPut) {
    flags = DISPATCH_PROPERTYPUT;
    parameters.rgdispidNamedArgs = &propertyPut;
    parameters.cNamedArgs = 1;
  } else if (kind == InvokeKind::kMethod) {
    // As a late-bound call whose result is used: a method, or a property that takes arguments.
    flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  }

  // This owned variant collects the result, so it is cleared on failure, or when the caller passed
  // no result.
  UniqueAutomationValue returned(NewAutomationValue());
  EXCEPINFO exception{};
  UINT argumentError = 0;
  const HRESULT invoked = dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                                 kind == InvokeKind::kPropertyPut ? nullptr : AsVariant(returned.Get()),
                                                 &exception, &argumentError);
  // A deferred fill-in supplies the exception's strings only when it is called; calling it here
  // means the owners below free whatever it allocated.
  if (invoked == DISP_E_EXCEPTION && exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
  // The exception's strings are the caller's to free.
  const UniqueBstr source(exception.bstrSource), description(exception.bstrDescription),
      helpFile(exception.bstrHelpFile);
  if (FAILED(invoked)) return false;
  if (result != nullptr) {
    // The result's old contents are released first. Re-initializing the scratch stops its owner
    // from clearing the value that now belongs to the result.
    VariantClear(AsVariant(result));
    *AsVariant(result) = *AsVariant(returned.Get());  // ownership moves to the result
    VariantInit(AsVariant(returned.Get()));
  }
  return true;
}

AutomationValue* NewAutomationValue() {
  auto* value = new VARIANT;
  VariantInit(value);
  return reinterpret_cast<AutomationValue*>(value);
}

// Clearing first releases any string, array or interface the variant holds before the memory
// itself is freed.
void DeleteAutomationValue(AutomationValue* value) {
  if (value == nullptr) return;
  VariantClear(AsVariant(value));
  delete AsVariant(value);
}

void ClearAutomationValue(AutomationValue* value) { VariantClear(AsVariant(value)); }

void CopyAutomationValue(AutomationValue* target, const AutomationValue* source) {
  if (source == nullptr) {
    VariantClear(AsVariant(target));
    return;
  }
  // VariantCopy makes a deep copy into the target. On failure, the target is reset to VT_EMPTY.
  if (FAILED(VariantCopy(AsVariant(target), const_cast<VARIANT*>(AsVariant(source))))) VariantInit(AsVariant(target));
}

bool IsEmptyAutomationValue(const AutomationValue* value) {
  return value == nullptr || V_VT(AsVariant(value)) == VT_EMPTY;
}

void AssignString(AutomationValue* target, std::u16string_view text) {
  VARIANT* v = AsVariant(target);
  VariantClear(v);
  // When allocation fails, the target is left VT_EMPTY by the clear above.
  BSTR string = SysAllocStringLen(AsWide(text.data()), static_cast<UINT>(text.size()));
  if (string == nullptr) return;
  V_VT(v) = VT_BSTR;
  V_BSTR(v) = string;
}

void AssignByteArray(AutomationValue* target, const uint8_t* bytes, std::size_t count) {
  VARIANT* v = AsVariant(target);
  VariantClear(v);
  // The array is one-based: a count of 3 gives indices 1 through 3.
  SAFEARRAYBOUND bound{static_cast<ULONG>(count), 1};
  UniqueSafeArray array(SafeArrayCreate(VT_UI1, 1, &bound));
  if (!array) return;
  if (count > 0) {
    void* data = nullptr;
    // On failure, the array's owner destroys it and the target stays VT_EMPTY.
    if (FAILED(SafeArrayAccessData(array.Get(), &data))) return;
    std::memcpy(data, bytes, count);
    SafeArrayUnaccessData(array.Get());
  }
  V_VT(v) = VT_ARRAY | VT_UI1;
  // The variant takes over the array, and clearing the variant later destroys it.
  V_ARRAY(v) = array.Release();
}

std::optional<std::u16string> ChangeToString(const AutomationValue* value) {
  UniqueAutomationValue converted;
  if (!ChangeType(value, VT_BSTR, converted)) return std::nullopt;
  const BSTR string = V_BSTR(AsVariant(converted.Get()));
  // A null BSTR reads as the empty string.
  if (string == nullptr) return std::u16string();
  return std::u16string(reinterpret_cast<const char16_t*>(string), SysStringLen(string));
}

std::optional<double> ChangeToDouble(const AutomationValue* value) {
  UniqueAutomationValue converted;
  if (!ChangeType(value, VT_R8, converted)) return std::nullopt;
  return V_R8(AsVariant(converted.Get()));
}

std::optional<bool> ChangeToBool(const AutomationValue* value) {
  UniqueAutomationValue converted;
  if (!ChangeType(value, VT_BOOL, converted)) return std::nullopt;
  // Any nonzero value counts as true, not only VARIANT_TRUE (-1).
  return V_BOOL(AsVariant(converted.Get())) != VARIANT_FALSE;
}

AutomationObject* ChangeToObject(const AutomationValue* value) {
  UniqueAutomationValue converted;
  if (!ChangeType(value, VT_DISPATCH, converted)) return nullptr;
  IDispatch* dispatch = V_DISPATCH(AsVariant(converted.Get()));
  if (dispatch == nullptr) return nullptr;
  // The extra reference is the caller's, since clearing the scratch variant drops the reference it
  // held.
  dispatch->AddRef();  // the scratch variant releases its own reference
  return AsObject(dispatch);
}

}  // namespace brisel::platform
