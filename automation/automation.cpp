/*
 * Bridges the program's Text values and holders to the platform's automation calls. Every member
 * access goes through Invoke, which turns each MemberArgument into a platform argument, calls the
 * member into a fresh Variant, and gives nothing on an empty holder or a failed call.
 * InvokeMemberWith then converts that Variant to the requested type, falling back to a default
 * value. Variant storage is made only on first write, so an unwritten Variant holds no platform
 * value.
 */
#include "automation/automation.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/automation.h"
#include "values/code_page_conversions.h"

namespace brisel {

// ---- holders ----

Variant::Variant(const Variant& other) {
  // A source with no platform value leaves this one without one too; otherwise storage is made and
  // the value deep-copied into it.
  if (other.Get() != nullptr) platform::CopyAutomationValue(Storage(), other.Get());
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // An empty source empties the target by dropping its value rather than copying nothing into
    // it.
    if (other.Get() == nullptr) {
      Reset();
    } else {
      // Storage reuses the target's existing value when it has one, so the copy writes over it.
      platform::CopyAutomationValue(Storage(), other.Get());
    }
  }
  return *this;
}

bool Variant::IsEmpty() const { return platform::IsEmptyAutomationValue(value_.Get()); }

platform::AutomationValue* Variant::Storage() {
  // Created on the first write only, so Get on a fresh Variant still gives null.
  if (!value_) value_.Reset(platform::NewAutomationValue());
  return value_.Get();
}

// ---- COM initialisation ----

void CoInitialize() { platform::CoInitialize(); }
void CoUninitialize() { platform::CoUninitialize(); }

// ---- objects ----

bool CreateObject(ComObject& holder, TextView progId) {
  // The ProgID crosses as UTF-16; a null result leaves the holder's current object untouched.
  platform::AutomationObject* created = platform::CreateAutomationObject(ToUtf16String(progId));
  if (created == nullptr) return false;
  // The holder's old reference gives way to the one just created.
  holder = ComObject(created);
  return true;
}

void ClearObject(ComObject& holder) { holder.Reset(); }

bool IsEmptyObject(const ComObject& holder) { return holder.IsEmpty(); }

void CopyObject(ComObject& target, const ComObject& source) { target = source; }

// ---- members ----

namespace {

platform::AutomationArgument ToPlatformArgument(const MemberArgument& argument) {
  platform::AutomationArgument out;
  switch (argument.GetKind()) {
    case MemberArgument::Kind::kText:
      out.kind = platform::ArgumentKind::kString;
      // The text is converted now, so the platform argument owns its UTF-16 string.
      out.string = ToUtf16String(argument.AsText());
      break;
    case MemberArgument::Kind::kDouble:
      out.kind = platform::ArgumentKind::kDouble;
      out.number = argument.AsDouble();
      break;
    case MemberArgument::Kind::kInt32:
      out.kind = platform::ArgumentKind::kInt32;
      out.integer = argument.AsInt32();
      break;
    case MemberArgument::Kind::kBool:
      out.kind = platform::ArgumentKind::kBool;
      out.truth = argument.AsBool();
      break;
    case MemberArgument::Kind::kVariant:
      out.kind = platform::ArgumentKind::kValue;
      // Only the pointer is passed, so the caller's Variant must outlive the call; it is null when
      // that Variant has no storage.
      out.value = argument.AsVariant().Get();
      break;
  }
  return out;
}

// Invokes the member and gives its result, or nothing when the holder is empty or the call fails.
std::optional<Variant> Invoke(const ComObject& object, TextView name, platform::InvokeKind kind,
                              MemberArguments arguments) {
  if (object.IsEmpty()) return std::nullopt;
  std::vector<platform::AutomationArgument> converted;
  converted.reserve(arguments.size());
  // Converted in order, so the first MemberArgument stays the first argument handed to the member.
  for (const MemberArgument& argument : arguments) converted.push_back(ToPlatformArgument(argument));
  Variant result;
  // The result's storage is made before the call so the member has somewhere to write.
  if (!platform::InvokeMember(object.Get(), ToUtf16String(name), kind, converted, result.Storage())) {
    return std::nullopt;
  }
  return result;
}

}  // namespace

bool WriteProperty(const ComObject& object, TextView name, const MemberArgument& value) {
  // A property put takes exactly one argument, the value, wrapped as a one-element list.
  return Invoke(object, name, platform::InvokeKind::kPropertyPut, MemberArguments(&value, 1)).has_value();
}

template <class Result>
Result InvokeMemberWith(const ComObject& object, TextView name, platform::InvokeKind kind,
                        MemberArguments arguments) {
  std::optional<Variant> result = Invoke(object, name, kind, arguments);
  // A failed call gives Result{}: the empty Text, 0, false, an empty holder or an empty Variant.
  if (!result) return Result{};
  if constexpr (std::is_same_v<Result, Text>) {
    return VariantToText(*result);
  } else if constexpr (std::is_same_v<Result, double>) {
    // A result that does not convert, say a non-numeric string, becomes 0 rather than a failure.
    return platform::ChangeToDouble(result->Get()).value_or(0);
  } else if constexpr (std::is_same_v<Result, bool>) {
    return platform::ChangeToBool(result->Get()).value_or(false);
  } else if constexpr (std::is_same_v<Result, ComObject>) {
    // The holder adopts what ChangeToObject gives; a null gives an empty holder.
    return ComObject(platform::ChangeToObject(result->Get()));
  } else {
    static_assert(std::is_same_v<Result, Variant>);
    return std::move(*result);
  }
}
// The template is defined only here, so these five are the Result types callers can link against.
template Text InvokeMemberWith<Text>(const ComObject&, TextView, platform::InvokeKind, MemberArguments);
template double InvokeMemberWith<double>(const ComObject&, TextView, platform::InvokeKind, MemberArguments);
template bool InvokeMemberWith<bool>(const ComObject&, TextView, platform::InvokeKind, MemberArguments);
template ComObject InvokeMemberWith<ComObject>(const ComObject&, TextView, platform::InvokeKind, MemberArguments);
template Variant InvokeMemberWith<Variant>(const ComObject&, TextView, platform::InvokeKind, MemberArguments);

bool CallMethodWith(const ComObject& object, TextView name, MemberArguments arguments) {
  // Any result value is discarded; only whether the call succeeded counts.
  return Invoke(object, name, platform::InvokeKind::kMethod, arguments).has_value();
}

// ---- values ----

void VariantAssign(Variant& target, TextView text) {
  platform::AutomationValue* storage = target.Storage();
  // Clearing first releases the old value, such as a previous string or array, before the new one
  // is written.
  platform::ClearAutomationValue(storage);
  const std::u16string wide = ToUtf16String(text);
  platform::AssignString(storage, wide);
}

void VariantAssign(Variant& target, const ByteSet& bytes) {
  platform::AutomationValue* storage = target.Storage();
  platform::ClearAutomationValue(storage);
  platform::AssignByteArray(storage, bytes.Data(), static_cast<std::size_t>(bytes.Length()));
}

Text VariantToText(const Variant& value) {
  std::optional<std::u16string> wide = platform::ChangeToString(value.Get());
  if (!wide) return {};
  // A BSTR may hold zero characters; the Text ends at the first.
  const std::size_t end = wide->find(u'\0');
  // For example, "ab", a zero character, then "c" becomes "ab".
  if (end != std::u16string::npos) wide->resize(end);
  return FromUtf16String(*wide);
}

void VariantCopy(Variant& target, const Variant& source) { target = source; }

void VariantClear(Variant& value) { value.Reset(); }

}  // namespace brisel
