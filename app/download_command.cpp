#include "app/download_command.h"

#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/request_worker.h"
#include "app/service.h"
#include "http/web_request.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/text_operations.h"
#include "values/window_services.h"

namespace brisel {

namespace {

constexpr const char* kDownloadFailed = "下载失败";
// The service answers with a small JSON document of a few hundred bytes: a reply longer than this
// is not one, and reading it must stay quick and small whatever its shape; the request fails
// instead.
constexpr int64_t kMaxReplyBytes = 1024 * 1024;
// The most of the service's message that a box shows, in characters; then "…".
constexpr int32_t kMaxMessageCharacters = 1000;
constexpr const char* kEllipsis = "…";

// The first `count` characters of a GBK text, with "…" after them when the text is longer. A
// byte of 0x80 or above and the byte after it are one character.
Text CutToCharacters(const Text& text, int32_t count) {
  const std::string_view bytes = text.View();
  std::size_t at = 0;
  for (int32_t n = 0; n < count && at < bytes.size(); ++n) {
    at += static_cast<unsigned char>(bytes[at]) >= 0x80 && at + 1 < bytes.size() ? 2 : 1;
  }
  if (at >= bytes.size()) return text;
  return ConcatTexts(Text(bytes.substr(0, at)), kEllipsis);
}

// Characters that never stand in an address handed to the browser: controls, blanks and the
// invisible formatting characters (the ones a JSON serialiser writes as \u escapes).
bool IsForbiddenInAddress(char16_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return true;
  if (c >= 0x0600 && c <= 0x0605) return true;
  if (c == 0x061C || c == 0x070F || c == 0x180E || c == 0x17B4 || c == 0x17B5) return true;
  if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F)) return true;
  if (c == 0x3000 || c == 0xFEFF || c >= 0xFFF0) return true;
  switch (c) {
    case u'"': case u'<': case u'>': case u'\\': case u'^': case u'`': case u'{': case u'|': case u'}':
      return true;
    default:
      return false;
  }
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The value of one JSON string text ("..." with its escapes); false when it is not one.
bool DecodeJsonString(const std::u16string& json, std::u16string& value) {
  if (json.size() < 2 || json.front() != u'"' || json.back() != u'"') return false;
  value.clear();
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    const char16_t c = json[i];
    if (c == u'"') return false;
    if (c != u'\\') {
      value.push_back(c);
      continue;
    }
    if (++i + 1 >= json.size()) return false;
    switch (json[i]) {
      case u'"': value.push_back(u'"'); break;
      case u'\\': value.push_back(u'\\'); break;
      case u'/': value.push_back(u'/'); break;
      case u'b': value.push_back(u'\b'); break;
      case u'f': value.push_back(u'\f'); break;
      case u'n': value.push_back(u'\n'); break;
      case u'r': value.push_back(u'\r'); break;
      case u't': value.push_back(u'\t'); break;
      case u'u': {
        if (i + 4 > json.size() - 2) return false;
        int unit = 0;
        for (int k = 1; k <= 4; ++k) {
          const int d = HexDigit(json[i + k]);
          if (d < 0) return false;
          unit = unit * 16 + d;
        }
        value.push_back(static_cast<char16_t>(unit));
        i += 4;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool StartsWithNoCase(const std::u16string& s, std::u16string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = s[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// host[:port], the host a name, an IPv4 address or a bracketed IPv6 address; no userinfo.
bool IsAuthority(std::u16string_view authority) {
  std::size_t hostEnd = 0;
  if (!authority.empty() && authority.front() == u'[') {
    hostEnd = authority.find(u']');
    if (hostEnd == std::u16string_view::npos || hostEnd < 3) return false;
    for (std::size_t i = 1; i < hostEnd; ++i) {
      const char16_t c = authority[i];
      if (HexDigit(c) < 0 && c != u':' && c != u'.') return false;
    }
    ++hostEnd;
  } else {
    while (hostEnd < authority.size() && authority[hostEnd] != u':') {
      const char16_t c = authority[hostEnd];
      if (!IsAsciiAlnum(c) && c != u'-' && c != u'.' && c != u'_') return false;
      ++hostEnd;
    }
    if (hostEnd == 0) return false;
  }
  if (hostEnd == authority.size()) return true;
  if (authority[hostEnd] != u':') return false;
  const std::u16string_view port = authority.substr(hostEnd + 1);
  if (port.empty() || port.size() > 5) return false;
  long number = 0;
  for (char16_t c : port) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  return number <= 65535;
}

bool IsWebAddress(const std::u16string& address) {
  std::size_t start = 0;
  if (StartsWithNoCase(address, u"http://")) {
    start = 7;
  } else if (StartsWithNoCase(address, u"https://")) {
    start = 8;
  } else {
    return false;
  }
  for (char16_t c : address) {
    if (IsForbiddenInAddress(c)) return false;
  }
  const std::size_t end = address.find_first_of(u"/?#", start);
  const std::u16string_view authority =
      std::u16string_view(address).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  return IsAuthority(authority);
}

}  // namespace

Text WebAddressFromJson(const Text& jsonText) {
  std::u16string address;
  if (!DecodeJsonString(ToUtf16String(jsonText), address) || !IsWebAddress(address)) return Text();
  // The browser gets the text converted back as the shell call converts it: that must be the
  // address checked, not what a best fit or a composition of the code page made of it.
  Text opened = FromUtf16String(address);
  if (ToUtf16String(opened) != address) return Text();
  return opened;
}

DownloadRun::DownloadRun() = default;

Text DownloadRun::RequestBody(const Text& link) { return ConcatTexts("{\"url\":\"", link, "\"}"); }

Text DownloadRun::Ask(const Text& link, RequestCancellation* cancellation) {
  const Text endpoint = ConcatTexts(ServiceBaseUrl(), "/downLoad");
  // The reply is the UTF-8 JSON it is: a charset that it declares inside changes nothing.
  return WebRequest(endpoint, {.method = kMethodPost,
                               .bodyText = RequestBody(link),
                               .extraHeaders = "Content-Type: application/json",
                               .maxReplyBytes = kMaxReplyBytes,
                               .decodeDeclaredCharset = false,
                               .cancellation = cancellation});
}

DownloadOutcome DownloadRun::Read(const Text& reply) {
  // The reply's bytes are UTF-8.
  const Text replyText = Utf8ToAnsi(ToByteSet(reply));
  if (!root_.Parse(replyText)) return {DownloadOutcome::kShowMessage, kDownloadFailed};
  // "meta" is read where it stands, in the one engine of the run.
  const Text success = root_.GetJson("meta.success");
  const Text data = root_.GetJson("data");
  const Text message = root_.GetJson("meta.message");
  if (CompareTextBytes(success, "true") != 0) {
    return {DownloadOutcome::kShowMessage, CutToCharacters(message, kMaxMessageCharacters)};
  }
  // Only a web address goes to the browser: a path, another scheme or any other value would
  // have the shell open or run something on the user's machine.
  Text address = WebAddressFromJson(data);
  if (address.IsEmpty() || !IsDataUnchanged(address)) return {DownloadOutcome::kShowMessage, kDownloadFailed};
  return {DownloadOutcome::kOpenAddress, address};
}

bool DownloadRun::IsDataUnchanged(const Text& address) {
  // The address goes into the engine as a string, exactly, and must equal "data" there: what the
  // reading made of "data" on the way out (a code page's best fit, a backslash that the object's
  // placeholder stood for) would show as a difference.
  (void)root_.SetValue("addressToOpen", address, false);
  const Text root = JsonObject::kRootName;
  return CompareTextBytes(root_.GetJson(ConcatTexts(root, ".addressToOpen === ", root, ".data")), "true") == 0;
}

void DownloadCommand(MainWindow& window) {
  DownloadRun run;
  window.SetDownloadBusy(true);
  RequestWorker worker([link = window.LinkText()](RequestCancellation& cancellation) {
    return DownloadRun::Ask(link, &cancellation);
  });
  const RequestWorker::End end = worker.Wait(DownloadDeadline());
  // When the user has closed the window meanwhile, the program is ending: the request is
  // cancelled and nothing more is shown or opened.
  if (end == RequestWorker::End::kProgramEnding || !window.IsOpen()) return;
  // A request past its deadline is cancelled and failed: its reply is empty.
  const DownloadOutcome outcome = run.Read(worker.Reply());
  if (outcome.kind == DownloadOutcome::kOpenAddress) {
    OpenUrl(outcome.text);
  } else {
    ShowMessage(outcome.text);
  }
  window.SetDownloadBusy(false);
}

}  // namespace brisel
