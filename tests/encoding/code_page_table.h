#pragma once
// The code-page reference table: every call that the conversions make of the platform's
// MultiByteToWideChar / WideCharToMultiByte, over all the inputs that matter, with what the
// call gave. The Windows build writes it (code_page_reference.exe under Wine); both builds
// check their own calls against it entry for entry.
//
// One probe per line: kind, input, output, as dot-separated hex numbers ('-' for nothing).
// A line may stand for a run of probes whose input's last number goes up by one each time:
// "+N" after the output makes N probes whose output's last number goes up by one too, "*N"
// makes N probes with the same output. Lines starting with '#' are comments.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace brisel::code_page_table {

// What a probe calls, with the code page and flags of the conversion that makes the call.
enum class Kind : char {
  kAnsiCounted = 'm',       // MultiByteToWideChar(936, 0, bytes, length)
  kAnsiTerminated = 'z',    // MultiByteToWideChar(936, 0, bytes + zero, -1): AnsiToUtf16's call
  kWideComposite = 'w',     // WideCharToMultiByte(936, WC_COMPOSITECHECK, units, length): Utf16ToAnsi's
  kWidePlain = 'p',         // WideCharToMultiByte(936, 0, units, length): Utf8ToAnsi's second call
  kUtf8 = 'u',              // MultiByteToWideChar(65001, 0, bytes, length): Utf8ToAnsi's first call
  kUtf8ToAnsiText = 't',    // the whole of Utf8ToAnsi
};

struct Probe {
  Kind kind;
  std::vector<uint32_t> input;   // bytes or UTF-16 units
  std::vector<uint32_t> output;  // units or bytes
  friend bool operator==(const Probe&, const Probe&) = default;
};

// Every input the table covers, in table order, outputs left empty.
[[nodiscard]] std::vector<Probe> AllInputs();

// What this build gives for one probe's input.
[[nodiscard]] std::vector<uint32_t> Run(Kind kind, const std::vector<uint32_t>& input);

void Write(std::ostream& out, const std::vector<Probe>& probes);
// Runs expanded; false on a line it cannot read.
[[nodiscard]] bool Read(std::istream& in, std::vector<Probe>& probes, std::string& error);

[[nodiscard]] std::string Describe(const Probe& probe);

}  // namespace brisel::code_page_table
