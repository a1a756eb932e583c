// The Linux WinHTTP stand-in's reading of header text from both sides: a response head as the
// transport hands it over line by line (status line, header lines, size limit, Location,
// Set-Cookie, the raw block in code page 936), and a caller's request header block with the
// URL it goes to. Checked: the limit holds, the raw block is the lines as they came, the status
// is the number after the first blank, values and cookies are pieces of their lines, a
// redirect target is an http or https URL, and a parsed request block is made of header lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/code_page.h"
#include "platform/linux/utf8.h"
#include "platform/linux/winhttp_cookies.h"
#include "platform/linux/winhttp_request_headers.h"
#include "platform/linux/winhttp_response.h"
#include "platform/linux/winhttp_url.h"

namespace {

using namespace brisel::platform;
using brisel::fuzz::Shown;

// The number after the first blank, read as strtol reads it (up to a zero byte at most).
long PlainStatus(std::string_view statusLine) {
  const std::size_t blank = statusLine.find(' ');
  if (blank == std::string_view::npos) return 0;
  statusLine = statusLine.substr(0, statusLine.find('\0', blank));
  std::size_t p = blank + 1;
  while (p < statusLine.size() && (statusLine[p] == ' ' || (statusLine[p] >= '\t' && statusLine[p] <= '\r'))) ++p;
  bool negative = false;
  if (p < statusLine.size() && (statusLine[p] == '+' || statusLine[p] == '-')) negative = statusLine[p++] == '-';
  long value = 0;
  for (; p < statusLine.size() && statusLine[p] >= '0' && statusLine[p] <= '9'; ++p) {
    if (value > (LONG_MAX - 9) / 10) return negative ? LONG_MIN : LONG_MAX;
    value = value * 10 + (statusLine[p] - '0');
  }
  return negative ? -value : value;
}

void ReadResponseHead(std::string_view bytes) {
  winhttp::ResponseHead head;
  std::size_t taken = 0;
  winhttp::ResponseHead::Progress progress = winhttp::ResponseHead::Progress::kMore;
  while (taken < bytes.size() && progress == winhttp::ResponseHead::Progress::kMore) {
    const std::size_t end = std::min(bytes.find('\n', taken), bytes.size() - 1) + 1;
    progress = head.AddLine(bytes.substr(taken, end - taken));
    taken = end;
  }
  if (progress == winhttp::ResponseHead::Progress::kTooLarge) return;
  std::size_t counted = 0;
  for (const std::string& line : head.Lines()) counted += line.size() + 2;
  FUZZ_CHECK(counted <= winhttp::kMaxHeaderBytes, Shown(bytes.substr(0, 200)));
  if (head.Lines().empty()) return;
  const std::string& statusLine = head.Lines().front();
  FUZZ_CHECK(head.Status() == PlainStatus(statusLine), Shown(statusLine) + " gave " + std::to_string(head.Status()));
  const std::string block = head.RawBlock();
  std::string joined;
  for (const std::string& line : head.Lines()) {
    FUZZ_CHECK(!line.empty() && line.back() != '\r' && line.back() != '\n', Shown(line));
    joined += line + "\r\n";
  }
  FUZZ_CHECK(block == joined + "\r\n", Shown(block.substr(0, 200)));

  // The block as WinHttpQueryHeaders hands it out: in UTF-16, read in code page 936.
  const int units = MultiByteToWideChar(kCodePage936, 0, block.data(), static_cast<int>(block.size()), nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  FUZZ_CHECK(MultiByteToWideChar(kCodePage936, 0, block.data(), static_cast<int>(block.size()), wide.data(), units) ==
                 units,
             Shown(block.substr(0, 200)));

  if (const std::optional<std::string> location = head.Value("Location")) {
    FUZZ_CHECK(block.find(*location) != std::string::npos, Shown(*location));
    const std::u16string target = winhttp::ResolveLocation(u"http://127.0.0.1:8080/a/b?c", Utf8ToUtf16(*location));
    if (const std::optional<winhttp::UrlParts> parts = winhttp::CrackUrl(target)) {
      FUZZ_CHECK(parts->schemeNumber == 1 || parts->schemeNumber == 2, Shown(*location));
      (void)winhttp::EscapeObjectName(target.substr(parts->pathStart));
    }
  }
  for (std::size_t i = 1; i < head.Lines().size(); ++i) {
    const std::optional<winhttp::SetCookie> cookie = winhttp::ReadSetCookie(head.Lines()[i]);
    if (!cookie) continue;
    FUZZ_CHECK(head.Lines()[i].find(cookie->pair) != std::string::npos, Shown(head.Lines()[i]));
    FUZZ_CHECK(cookie->pair.compare(0, cookie->name.size(), cookie->name) == 0, Shown(head.Lines()[i]));
    if (cookie->path) FUZZ_CHECK(head.Lines()[i].find(*cookie->path) != std::string::npos, Shown(head.Lines()[i]));
  }
}

void ReadRequestHeaders(std::u16string_view block) {
  std::vector<winhttp::HeaderLine> lines;
  if (!winhttp::ParseHeaderBlock(block, lines)) {
    FUZZ_CHECK(lines.empty(), "a refused block added lines");
    return;
  }
  for (const winhttp::HeaderLine& line : lines) {
    FUZZ_CHECK(!line.name.empty() && line.name.find(':') == std::string::npos, Shown(line.name));
    FUZZ_CHECK(line.name.find_first_of("\r\n") == std::string::npos, Shown(line.name));
    FUZZ_CHECK(line.value.find_first_of("\r\n") == std::string::npos, Shown(line.value));
  }
}

void CrackAndEscape(std::u16string_view url) {
  const std::optional<winhttp::UrlParts> parts = winhttp::CrackUrl(url);
  if (!parts) return;
  FUZZ_CHECK(parts->schemeNumber == 1 || parts->schemeNumber == 2, "scheme");
  FUZZ_CHECK(parts->hostStart + parts->hostLength <= url.size() && parts->pathStart + parts->pathLength <= url.size() &&
                 parts->extraStart + parts->extraLength <= url.size(),
             "parts outside the URL");
  const std::string escaped = winhttp::EscapeObjectName(url.substr(parts->pathStart));
  for (const char c : escaped) {
    FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F, Shown(escaped));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string url = in.ConsumeRandomLengthString(64);
  const std::string requestBlock = in.ConsumeRandomLengthString(128);
  const std::string response = in.ConsumeRemainingBytesAsString();
  ReadResponseHead(response);
  ReadRequestHeaders(Utf8ToUtf16(requestBlock));
  CrackAndEscape(Utf8ToUtf16(url));
  return 0;
}
