/*
 * Turns space-separated hex words into bytes for test values, and bytes back into hex for failure
 * messages and for comparison with logs. Parse does the reading for both the Text and the ByteSet
 * builders.
 */
#include "tests/support/bytes.h"

#include <cstdio>
#include <sstream>

#include "platform/ascii.h"

namespace brisel {

namespace {
std::string Parse(const std::string& hex) {
  std::string out;
  std::istringstream in(hex);
  std::string word;
  while (in >> word) out.push_back(static_cast<char>(std::stoi(word, nullptr, 16)));
  return out;
}
}  // namespace

Text TextFromHex(const std::string& hex) { return Text(Parse(hex)); }

ByteSet BytesFromHex(const std::string& hex) {
  const std::string bytes = Parse(hex);
  return ByteSet(bytes.data(), bytes.size());
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    // The space goes before every byte but the first, so D6 D0 61 gives "D6 D0 61". Four chars
    // hold a space, two digits and the terminator.
    std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
    out += b;
  }
  return out;
}

std::string HexDigits(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The high nibble comes first, then the low one: 0xD6 gives 'd' then '6'.
    out += platform::kLowerHexDigits[c >> 4];
    out += platform::kLowerHexDigits[c & 15];
  }
  return out;
}

// gtest finds these overloads through the argument's namespace and prints a failing value as its
// hex bytes.
void PrintTo(const Text& text, std::ostream* os) { *os << "Text[" << Hex(text.View()) << "]"; }
void PrintTo(const ByteSet& set, std::ostream* os) { *os << "ByteSet[" << Hex(set.View()) << "]"; }

}  // namespace brisel
