#include "platform/linux/winhttp_request_headers.h"

#include "platform/ascii.h"
#include "platform/linux/utf8.h"

namespace brisel::platform::winhttp {

namespace {

// A character that a header name may hold: anything but controls, blanks and separators.
bool IsTokenCharacter(char16_t c) {
  if (c < 32 || c == 127) return false;
  return std::u16string_view(u"()<>@,;\\\"/[]?={} \t").find(c) == std::u16string_view::npos;
}

// Whether some line has this name (ASCII letter case ignored, as WinHTTP compares names).
bool HasHeader(const std::vector<HeaderLine>& lines, std::string_view name) {
  for (const HeaderLine& line : lines) {
    if (EqualsIgnoringAsciiCase<char>(line.name, name)) return true;
  }
  return false;
}

// "host" or "host:port" when the port is not the scheme's own.
std::string HostValue(std::u16string_view host, uint16_t port, bool secure) {
  std::string value = Utf16ToUtf8(host);
  if (port != (secure ? 443 : 80)) {
    value += ':';
    value += std::to_string(port);
  }
  return value;
}

// Base64 of "user:password" (UTF-8), for a Basic Authorization line.
std::string BasicCredentials(const Credentials& credentials) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = Utf16ToUtf8(credentials.user) + ":" + Utf16ToUtf8(credentials.password);
  std::string out;
  for (std::size_t i = 0; i < plain.size(); i += 3) {
    uint32_t group = static_cast<unsigned char>(plain[i]) << 16;
    if (i + 1 < plain.size()) group |= static_cast<unsigned char>(plain[i + 1]) << 8;
    if (i + 2 < plain.size()) group |= static_cast<unsigned char>(plain[i + 2]);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(i + 1 < plain.size() ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back(i + 2 < plain.size() ? kAlphabet[group & 63] : '=');
  }
  return out;
}

}  // namespace

bool ParseHeaderBlock(std::u16string_view block, std::vector<HeaderLine>& lines) {
  std::vector<HeaderLine> parsed;
  bool anyValid = false;
  std::size_t at = 0;
  bool first = true;
  while (at < block.size()) {
    // Lines end with CR LF; a lone LF or a lone CR ends one too, so that no value carries a
    // line break onto the wire.
    std::size_t end = block.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = block.size();
    std::size_t next = end == block.size() ? end : end + 1;
    if (block.substr(end, 2) == u"\r\n") ++next;
    const std::u16string_view line = block.substr(at, end - at);
    at = next;
    const std::size_t colon = line.find(u':');
    bool valid = colon != std::u16string_view::npos && colon > 0;
    for (std::size_t i = 0; valid && i < colon; ++i) valid = IsTokenCharacter(line[i]);
    if (!valid) {
      // Only the first line decides whether the block is taken at all.
      if (first) return false;
      continue;
    }
    first = false;
    anyValid = true;
    std::size_t valueStart = colon + 1;
    while (valueStart < line.size() && line[valueStart] == u' ') ++valueStart;
    parsed.push_back({Utf16ToUtf8(line.substr(0, colon)), Utf16ToUtf8(line.substr(valueStart))});
  }
  if (!anyValid && !block.empty()) return false;
  lines.insert(lines.end(), parsed.begin(), parsed.end());
  return true;
}

std::vector<std::string> ComposeRequestHeaders(const std::vector<HeaderLine>& callerLines,
                                               const RequestFacts& facts) {
  std::vector<std::string> out;
  bool cookiesPlaced = facts.storedCookies.empty();
  for (const HeaderLine& line : callerLines) {
    if (facts.credentials != nullptr && EqualsIgnoringAsciiCase<char>(line.name, "Authorization")) continue;
    std::string text = line.name + ": " + line.value;
    if (!cookiesPlaced && EqualsIgnoringAsciiCase<char>(line.name, "Cookie")) {
      text += line.value.empty() ? "" : "; ";
      text += facts.storedCookies;
      cookiesPlaced = true;
    }
    out.push_back(std::move(text));
  }
  if (!cookiesPlaced) out.push_back("Cookie: " + std::string(facts.storedCookies));
  if (!HasHeader(callerLines, "Host")) out.push_back("Host: " + HostValue(facts.host, facts.port, facts.secure));
  if (facts.credentials != nullptr) out.push_back("Authorization: Basic " + BasicCredentials(*facts.credentials));
  const bool countsLength = facts.bodyLength > 0 || facts.verb == u"POST" || facts.verb == u"PUT";
  if (countsLength && !HasHeader(callerLines, "Content-Length")) {
    out.push_back("Content-Length: " + std::to_string(facts.bodyLength));
  }
  if (!HasHeader(callerLines, "Connection")) out.push_back("Connection: Keep-Alive");
  return out;
}

}  // namespace brisel::platform::winhttp
