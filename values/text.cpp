#include "values/text.h"

#include <cstring>

namespace brisel {

Text::Text(const char* zeroTerminated) {
  if (zeroTerminated != nullptr) bytes_.assign(zeroTerminated, std::strlen(zeroTerminated));
}

Text::Text(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  bytes_.assign(bytes.data(), zero == std::string_view::npos ? bytes.size() : zero);
}

void Text::Append(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  bytes_.append(bytes.data(), zero == std::string_view::npos ? bytes.size() : zero);
}

}  // namespace brisel
