#pragma once
// The request header block handed to the transport in one piece: the caller's lines, then
// browser-like defaults for what the caller left out, header names with capitalised words,
// no explicit keep-alive, and last the Cookie line.
#include <array>
#include <cstdint>

#include "values/text.h"

namespace brisel {

// One default header: appended when its probe occurs nowhere in the block (letter case ignored,
// anywhere in the block, not only at a line start).
struct DefaultHeaderRow {
  const char* probe;
  const char* line;  // ends with CR LF
  bool postOnly;     // only for method number 1 (POST)
};

// In the order completion appends them. Content-Type's probe has no blank after the colon, so a
// caller's 'content-type:x' counts while 'Accept:x' does not suppress the Accept default.
inline constexpr std::array<DefaultHeaderRow, 6> DefaultHeaderTable{{
    {"User-Agent: ", "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n", false},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n", false},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312\r\n", false},
    {"Accept-Language: ", "Accept-Language: zh-cn\r\n", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n", true},
    {"Cache-Control: ", "Cache-Control: no-cache\r\n", false},
}};

// extraHeaders: the caller's lines separated by CR LF, the last without one. method: the request
// method number (1 is POST). cookies: a cookie list ('a=1; b=2') or a whole "Cookie:" line; used
// only when the block has no Cookie line of its own.
[[nodiscard]] Text PrepareRequestHeaders(TextView extraHeaders, int32_t method, TextView cookies,
                                         bool completeHeaders, bool normaliseNames);

// Every character that begins a header name or follows a "-" in it upper-cased; the rest of each
// line kept byte for byte. Lines without a colon (empty ones included) are dropped; the lines are
// joined by CR LF with none after the last.
[[nodiscard]] Text NormaliseHeaderNames(TextView headerBlock);

}  // namespace brisel
