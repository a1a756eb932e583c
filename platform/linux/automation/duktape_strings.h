#pragma once
// Strings between UTF-16 and Duktape. Duktape keeps a script string's UTF-16 units as a
// CESU-8-like byte sequence (a surrogate is one three-byte sequence), so each unit is written
// as its own sequence, which keeps lone surrogates and the string's length in units.
#include <duktape.h>

#include <string>
#include <string_view>

namespace brisel::platform {

void PushUtf16(duk_context* context, std::u16string_view text);
// The string at the index (which must be a string), as UTF-16 units.
[[nodiscard]] std::u16string GetUtf16(duk_context* context, duk_idx_t index);

}  // namespace brisel::platform
