#include "platform/linux/winhttp_response.h"

#include <algorithm>
#include <cstdlib>

#include "platform/linux/winhttp_url.h"

namespace brisel::platform::winhttp {

ResponseHead::Progress ResponseHead::AddLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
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
  bytes_ += line.size() + 2;
  if (bytes_ > kMaxHeaderBytes) return Progress::kTooLarge;
  if (lines_.empty()) {
    // "HTTP/1.1 200 OK": the status code after the first blank.
    const std::size_t blank = line.find(' ');
    status_ = blank == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(blank + 1)).c_str(), nullptr, 10);
  }
  lines_.emplace_back(line);
  return Progress::kMore;
}

std::optional<std::string> ResponseHead::Value(std::string_view name) const {
  for (std::size_t i = 1; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i];
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !EqualsIgnoringCase(line.substr(0, colon), name)) continue;
    std::size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    return std::string(line.substr(start));
  }
  return std::nullopt;
}

std::string ResponseHead::RawBlock() const {
  std::string block;
  for (const std::string& line : lines_) block += line + "\r\n";
  return block + "\r\n";
}

std::optional<SetCookie> ReadSetCookie(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !EqualsIgnoringCase(line.substr(0, colon), "Set-Cookie")) return std::nullopt;
  std::size_t start = colon + 1;
  while (start < line.size() && line[start] == ' ') ++start;
  const std::size_t pairEnd = std::min(line.find(';', start), line.size());
  SetCookie cookie;
  cookie.pair = line.substr(start, pairEnd - start);
  cookie.name = cookie.pair.substr(0, cookie.pair.find('='));
  for (std::size_t at = pairEnd; at < line.size();) {
    const std::size_t next = std::min(line.find(';', at + 1), line.size());
    std::string_view attribute = line.substr(at + 1, next - at - 1);
    attribute.remove_prefix(std::min(attribute.find_first_not_of(' '), attribute.size()));
    if (attribute.size() >= 5 && EqualsIgnoringCase(attribute.substr(0, 5), "path=")) {
      cookie.path = std::string(attribute.substr(5));
    }
    at = next;
  }
  return cookie;
}

}  // namespace brisel::platform::winhttp
