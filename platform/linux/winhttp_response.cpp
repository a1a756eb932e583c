/*
 * Reads a response head line by line into ResponseHead, which tracks the status, the size counted
 * so far and completion, and drops interim 1xx heads. HeaderLineValue matches one line by name,
 * Value searches the header lines, RawBlock rebuilds the CR LF block, and CopyRawBlock hands that
 * block to a caller as zero-terminated UTF-16.
 */
#include "platform/linux/winhttp_response.h"

#include <cstdlib>

#include "platform/ascii.h"
#include "platform/code_page.h"

namespace brisel::platform::winhttp {

ResponseHead::Progress ResponseHead::AddLine(std::string_view line, std::size_t maxBytes) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
    // Blank lines before the status line are ignored.
    if (lines_.empty()) return Progress::kMore;
    // An interim response (100 Continue) is not the response.
    if (status_ >= 100 && status_ < 200) {
      lines_.clear();
      bytes_ = 0;
      status_ = 0;
      return Progress::kMore;
    }
    complete_ = true;
    return Progress::kComplete;
  }
  // Each line counts with its CR LF; "HTTP/1.1 200 OK" counts 17.
  bytes_ += line.size() + 2;
  if (bytes_ > maxBytes) return Progress::kTooLarge;
  if (lines_.empty()) {
    // "HTTP/1.1 200 OK": the status code after the first blank.
    const std::size_t blank = line.find(' ');
    // strtol stops at the first non-digit, so "200 OK" gives 200; no digits give 0.
    status_ = blank == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(blank + 1)).c_str(), nullptr, 10);
  }
  lines_.emplace_back(line);
  return Progress::kMore;
}

std::optional<std::string_view> HeaderLineValue(std::string_view line, std::string_view name) {
  const std::size_t colon = line.find(':');
  // The name is compared with everything before the first colon, so "Set-Cookie2:" does not match
  // "Set-Cookie".
  if (colon == std::string_view::npos || !EqualsIgnoringAsciiCase(line.substr(0, colon), name)) return std::nullopt;
  std::size_t start = colon + 1;
  while (start < line.size() && line[start] == ' ') ++start;
  return line.substr(start);
}

std::optional<std::string> ResponseHead::Value(std::string_view name) const {
  // Index 0 is the status line and is skipped.
  for (std::size_t i = 1; i < lines_.size(); ++i) {
    if (const std::optional<std::string_view> value = HeaderLineValue(lines_[i], name)) return std::string(*value);
  }
  return std::nullopt;
}

std::string ResponseHead::RawBlock() const {
  std::string block;
  for (const std::string& line : lines_) block += line + "\r\n";
  return block + "\r\n";
}

bool CopyRawBlock(const std::string& block, void* buffer, uint32_t& bufferLength) {
  // Called with no output buffer, this only counts the UTF-16 units.
  const int units = MultiByteToWideChar(kCodePage936, 0, block.data(), static_cast<int>(block.size()), nullptr, 0);
  // One unit more for the terminator; 10 units need 22 bytes.
  const uint32_t needed = static_cast<uint32_t>((units + 1) * sizeof(char16_t));
  if (buffer == nullptr || bufferLength < needed) {
    bufferLength = needed;
    return false;
  }
  auto* out = static_cast<char16_t*>(buffer);
  MultiByteToWideChar(kCodePage936, 0, block.data(), static_cast<int>(block.size()), out, units);
  out[units] = 0;
  // The terminator is not counted: 20 in that example.
  bufferLength = needed - sizeof(char16_t);
  return true;
}

}  // namespace brisel::platform::winhttp
