#pragma once
// Late-bound automation: holders for components and VARIANT values, and the operations that
// create components, read and write their properties and call their methods by name.
//
// - Nothing is reported: an empty holder, a member that does not exist, a failed call or a
//   failed conversion gives false, 0, the empty Text, an empty ComObject or an empty Variant.
// - Text crosses into and out of the components through code page 936 (GBK), whatever the
//   system's own code page; a string result is taken up to its first zero character.
// - Results are converted as the platform's VariantChangeType converts them.
#include <array>
#include <cstdint>
#include <span>

#include "platform/automation.h"
#include "values/byte_set.h"
#include "values/text.h"

namespace brisel {

// One reference to an automation component, or none. Copies share the component (one more
// reference each); the reference is released when the holder is cleared or destroyed.
class ComObject {
 public:
  ComObject() = default;
  // Takes over one reference the caller already holds (null gives an empty holder).
  explicit ComObject(platform::AutomationObject* adopted) : ref_(platform::AutomationObjectRef::Adopt(adopted)) {}

  [[nodiscard]] bool IsEmpty() const { return !ref_; }
  [[nodiscard]] platform::AutomationObject* Get() const { return ref_.Get(); }
  // Emptied before the release: releasing may run the component's own clean-up.
  void Reset() { ref_.Reset(); }

 private:
  platform::AutomationObjectRef ref_;
};

// One automation VARIANT, owned: copies are deep (VariantCopy), destruction clears it.
// A new Variant is empty (VT_EMPTY).
class Variant {
 public:
  Variant() = default;
  // Takes over a value the caller owns (null gives an empty Variant).
  explicit Variant(platform::AutomationValue* adopted) : value_(adopted) {}
  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  Variant(Variant&&) noexcept = default;
  Variant& operator=(Variant&&) noexcept = default;
  ~Variant() = default;

  // True for VT_EMPTY only (a null value is not empty).
  [[nodiscard]] bool IsEmpty() const;
  // The platform value, or null while the Variant is empty.
  [[nodiscard]] const platform::AutomationValue* Get() const { return value_.Get(); }
  // The platform value to write into; made (empty) on first use.
  [[nodiscard]] platform::AutomationValue* Storage();
  void Reset() { value_.Reset(); }

 private:
  platform::UniqueAutomationValue value_;
};

// One argument handed to a member: a text (as a BSTR), a double, a 32-bit integer, a truth
// value (VARIANT_BOOL) or a Variant as it is. It refers to the caller's value, which must
// outlive the call (a temporary in the calling expression does).
class MemberArgument {
 public:
  enum class Kind { kText, kDouble, kInt32, kBool, kVariant };

  MemberArgument(TextView text) : kind_(Kind::kText), text_(text) {}  // NOLINT: implicit by design
  // A Text in one conversion, where a parameter of this type takes one.
  MemberArgument(const Text& text) : MemberArgument(TextView(text)) {}  // NOLINT
  // A literal is a text: without this a literal would become the truth value.
  MemberArgument(const char* literal) : MemberArgument(TextView(literal)) {}  // NOLINT
  MemberArgument(double number) : kind_(Kind::kDouble), number_(number) {}  // NOLINT
  MemberArgument(int32_t integer) : kind_(Kind::kInt32), integer_(integer) {}  // NOLINT
  MemberArgument(bool truth) : kind_(Kind::kBool), truth_(truth) {}  // NOLINT
  MemberArgument(const Variant& value) : kind_(Kind::kVariant), variant_(&value) {}  // NOLINT

  [[nodiscard]] Kind GetKind() const { return kind_; }
  [[nodiscard]] TextView AsText() const { return text_; }
  [[nodiscard]] double AsDouble() const { return number_; }
  [[nodiscard]] int32_t AsInt32() const { return integer_; }
  [[nodiscard]] bool AsBool() const { return truth_; }
  [[nodiscard]] const Variant& AsVariant() const { return *variant_; }

 private:
  Kind kind_;
  union {
    TextView text_;
    double number_;
    int32_t integer_;
    bool truth_;
    const Variant* variant_;
  };
};

using MemberArguments = std::span<const MemberArgument>;

// COM initialisation of the calling thread: CoInitialize(NULL) and CoUninitialize. Results are
// not reported. On a platform without COM they do nothing.
void CoInitialize();
void CoUninitialize();

// Creates the component named by a ProgID, or by a CLSID written "{...}". Only on success does
// the holder release its old object and keep the new one.
bool CreateObject(ComObject& holder, TextView progId);
void ClearObject(ComObject& holder);
[[nodiscard]] bool IsEmptyObject(const ComObject& holder);
// The target releases its own object and shares the source's (one more reference).
void CopyObject(ComObject& target, const ComObject& source);

// Property writes and reads, and method calls.
bool WriteProperty(const ComObject& object, TextView name, const MemberArgument& value);
// A property read (kPropertyGet) or a method call (kMethod) with its arguments in a list, such as
// the index of "Item". Its result is converted to Result as VariantChangeType converts (Text,
// double, bool or ComObject) or given as it is (Variant).
template <class Result>
[[nodiscard]] Result InvokeMemberWith(const ComObject& object, TextView name, platform::InvokeKind kind,
                                      MemberArguments arguments);
// Whether the method call succeeded.
bool CallMethodWith(const ComObject& object, TextView name, MemberArguments arguments);

// The same operations with the arguments written out: CallTextMethod(regExp, "Replace", subject, x).
// Each is an operation above with its arguments gathered into a list after the `Leading` ones.
template <auto Operation, auto... Leading>
struct WithArgumentsWrittenOut {
  template <class... Args>
  auto operator()(const ComObject& object, TextView name, const Args&... args) const {
    const std::array<MemberArgument, sizeof...(Args)> list{MemberArgument(args)...};
    return Operation(object, name, Leading..., list);
  }
};
template <class Result>
using PropertyRead = WithArgumentsWrittenOut<InvokeMemberWith<Result>, platform::InvokeKind::kPropertyGet>;
template <class Result>
using MethodCall = WithArgumentsWrittenOut<InvokeMemberWith<Result>, platform::InvokeKind::kMethod>;
inline constexpr PropertyRead<Text> ReadTextProperty;
inline constexpr PropertyRead<double> ReadNumberProperty;
inline constexpr PropertyRead<ComObject> ReadObjectProperty;
inline constexpr PropertyRead<Variant> ReadProperty;
inline constexpr WithArgumentsWrittenOut<CallMethodWith> CallMethod;
inline constexpr MethodCall<Text> CallTextMethod;
inline constexpr MethodCall<double> CallNumberMethod;
inline constexpr MethodCall<bool> CallBoolMethod;
inline constexpr MethodCall<ComObject> CallObjectMethod;

// Variant values: a Text as a BSTR; a ByteSet as a one-dimensional byte array (VT_ARRAY |
// VT_UI1) with lower bound 1. The old value is cleared first.
void VariantAssign(Variant& target, TextView text);
void VariantAssign(Variant& target, const ByteSet& bytes);
// The value converted to a string, as Text; the empty Text when it does not convert.
[[nodiscard]] Text VariantToText(const Variant& value);
void VariantCopy(Variant& target, const Variant& source);
void VariantClear(Variant& value);

}  // namespace brisel
