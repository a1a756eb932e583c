#pragma once
// Readable test values: texts and byte sets written as hex, and printers for failure messages.
#include <ostream>
#include <string>

#include "values/byte_set.h"
#include "values/text.h"

namespace brisel {

// "D6 D0 61" -> the bytes D6 D0 61.
[[nodiscard]] Text TextFromHex(const std::string& hex);
[[nodiscard]] ByteSet BytesFromHex(const std::string& hex);
[[nodiscard]] std::string Hex(std::string_view bytes);
// The bytes D6 D0 61 -> "d6d061": lower-case digits without separators, as the services' logs
// and the Linux program agent write them.
[[nodiscard]] std::string HexDigits(std::string_view bytes);

void PrintTo(const Text& text, std::ostream* os);
void PrintTo(const ByteSet& set, std::ostream* os);

}  // namespace brisel
