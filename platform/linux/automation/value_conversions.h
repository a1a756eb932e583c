#pragma once
// VariantChangeType of this runtime: the conversions of values that callers and members rely
// on, with the rules that the Windows one follows in the invariant locale: the decimal point is
// "." and the digit-group separator ",", whatever the user's locale.
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/automation/component.h"

namespace brisel::platform {

// An object converts through its default member; a null value converts to nothing.
[[nodiscard]] std::optional<std::u16string> ValueToString(const Value& value);
[[nodiscard]] std::optional<double> ValueToDouble(const Value& value);
[[nodiscard]] std::optional<bool> ValueToBool(const Value& value);
// Rounded half to even, as VT_I4 conversions round; nothing when out of range.
[[nodiscard]] std::optional<int32_t> ValueToInt32(const Value& value);
[[nodiscard]] ComponentRef ValueToObject(const Value& value);

// A double as VT_BSTR writes it: 15 significant digits, an exponent below 1E-05 and from 1E+15.
[[nodiscard]] std::u16string FormatDouble(double number);
// A string as VT_R8 reads it: signs before or after, parentheses for negative, digit groups,
// "&H" hexadecimal and "&O" octal; nothing when the text is not a number.
[[nodiscard]] std::optional<double> ParseNumber(std::u16string_view text);

}  // namespace brisel::platform
