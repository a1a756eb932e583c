#pragma once
// The reading of a response head in the WinHTTP stand-in, kept apart from the transfer: the
// status line and header lines as they arrive one by one, the limit on the block's size, header
// values, and the raw block that WinHttpQueryHeaders gives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform::winhttp {

// The largest response header block WinHTTP takes by default (64 KB).
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// The value of one header line when its name is `name` (letter case ignored): what follows the
// colon, without the blanks after it.
[[nodiscard]] std::optional<std::string_view> HeaderLineValue(std::string_view line, std::string_view name);

// One response head, read line by line as the transport hands the lines over.
class ResponseHead {
 public:
  enum class Progress { kMore, kComplete, kTooLarge };

  // Takes one line with or without its line end. An empty line ends the head, unless nothing
  // came before it; the head of an interim response (1xx) is dropped and the next one read.
  // Once the lines (each counted with a CR LF) exceed maxBytes the head is too large.
  Progress AddLine(std::string_view line, std::size_t maxBytes = kMaxHeaderBytes);

  [[nodiscard]] bool Complete() const { return complete_; }
  // The status line first, then the header lines, without line ends.
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
  // The number after the status line's first blank; 0 when there is none.
  [[nodiscard]] long Status() const { return status_; }
  // The value of the first header line of that name (letter case ignored), without the blanks
  // after the colon.
  [[nodiscard]] std::optional<std::string> Value(std::string_view name) const;
  // Each line ended by CR LF, then the empty line.
  [[nodiscard]] std::string RawBlock() const;

 private:
  std::vector<std::string> lines_;
  std::size_t bytes_ = 0;
  long status_ = 0;
  bool complete_ = false;
};

// WinHttpQueryHeaders(kQueryRawHeadersCrlf) of a raw block: the block in UTF-16, read in the
// system's code page (936) as WinHTTP reads header bytes, zero-terminated. *bufferLength in
// bytes: in, the buffer's size; out, the bytes written without the terminator, or the bytes
// needed when the buffer is null or too small (and then false).
bool CopyRawBlock(const std::string& block, void* buffer, uint32_t& bufferLength);

}  // namespace brisel::platform::winhttp
