#pragma once
// The script prelude: the JavaScript text loaded into every script engine of a JsonObject
// before its root is declared. It defines the helpers that the object's statements call
// (get__count, get__name_All, get__extend) and, for engines without a JSON object of their
// own, JSON.stringify, JSON.parse, the toJSON members of Date, String, Number and Boolean, and
// Object.prototype.toJSONString / parseJSON. The text is plain ASCII, the same on every build.
#include "values/text.h"

namespace brisel {

[[nodiscard]] const Text& ScriptPrelude();

}  // namespace brisel
