#pragma once
// What a fuzz target asserts. A failed check prints what differed and aborts, which libFuzzer
// reports as a crash and keeps the input that caused it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace brisel::fuzz {

[[noreturn]] inline void CheckFailed(const char* what, const char* file, int line, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, detail.c_str());
  std::abort();
}

// Bytes written so that a report shows them: printable ASCII as it is, the rest as \xHH.
inline std::string Shown(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace brisel::fuzz

#define FUZZ_CHECK(condition, detail)                                                       \
  do {                                                                                      \
    if (!(condition)) ::brisel::fuzz::CheckFailed(#condition, __FILE__, __LINE__, (detail)); \
  } while (false)
