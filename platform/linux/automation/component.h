#pragma once
// The automation runtime of the Linux build: VARIANT-like values and reference-counted
// components whose members are looked up by name, without letter case, as IDispatch does.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/automation.h"
#include "platform/ownership.h"

namespace brisel::platform {

class Component;

void AddComponentReference(Component* component);
void ReleaseComponentReference(Component* component);
// One counted reference to a component; copies add references.
using ComponentRef = CountedRef<Component, AddComponentReference, ReleaseComponentReference>;

struct NullValue {};
// A one-dimensional byte array with lower bound 1 (VT_ARRAY | VT_UI1).
struct ByteArray {
  std::vector<uint8_t> bytes;
};

}  // namespace brisel::platform

// The seam's opaque VARIANT, as this runtime keeps it.
struct brisel::platform::AutomationValue {
  using Data = std::variant<std::monostate,  // VT_EMPTY
                            NullValue,       // VT_NULL
                            bool,            // VT_BOOL
                            int32_t,         // VT_I4
                            double,          // VT_R8
                            std::u16string,  // VT_BSTR
                            ByteArray,       // VT_ARRAY | VT_UI1
                            ComponentRef>;   // VT_DISPATCH
  Data data;
};

namespace brisel::platform {

using Value = AutomationValue;

// One member call as IDispatch::Invoke receives it.
struct MemberCall {
  std::u16string_view name;
  InvokeKind kind;
  std::span<const Value> arguments;
  Value& result;

  // The member's name, compared without letter case (ASCII).
  [[nodiscard]] bool Is(std::u16string_view member) const;
  // A property read with this many arguments; a method call may read a property too.
  [[nodiscard]] bool IsRead(std::size_t argumentCount = 0) const {
    return kind != InvokeKind::kPropertyPut && arguments.size() == argumentCount;
  }
  [[nodiscard]] bool IsWrite() const { return kind == InvokeKind::kPropertyPut && arguments.size() == 1; }
  [[nodiscard]] bool IsMethod(std::size_t argumentCount) const {
    return kind == InvokeKind::kMethod && arguments.size() == argumentCount;
  }
  [[nodiscard]] const Value& Argument(std::size_t i) const { return arguments[i]; }
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }

  // False when the component has no such member or the call fails; the result is written only
  // on success.
  virtual bool Invoke(const MemberCall& call) = 0;
  // The default member's value (DISPID_VALUE) read without arguments; false when there is none.
  virtual bool DefaultValue(Value& /*result*/) { return false; }

 private:
  int references_ = 1;
};

template <class T, class... Args>
[[nodiscard]] ComponentRef MakeComponent(Args&&... args) {
  return ComponentRef::Adopt(new T(std::forward<Args>(args)...));
}

inline void AddComponentReference(Component* component) { component->AddRef(); }
inline void ReleaseComponentReference(Component* component) { component->Release(); }

// The components of this runtime, by the ProgIDs that name them.
[[nodiscard]] ComponentRef CreateScriptControl();
[[nodiscard]] ComponentRef CreateRegExp();
[[nodiscard]] ComponentRef CreateStream();

}  // namespace brisel::platform
