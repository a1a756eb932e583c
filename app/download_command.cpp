#include "app/download_command.h"

#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/request_worker.h"
#include "http/web_address.h"
#include "http/web_request.h"
#include "json/json_string.h"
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
// The longest download address handed to the browser, in UTF-16 units: what browsers and the
// shell reliably take (a longer one may reach no browser at all, or not whole).
constexpr std::size_t kMaxAddressUnits = 2048;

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

}  // namespace

Text WebAddressFromJson(const Text& jsonText) {
  std::u16string address;
  if (!DecodeJsonString(ToUtf16String(jsonText), address) || address.size() > kMaxAddressUnits ||
      !IsWebAddress(address)) {
    return Text();
  }
  // The browser gets the text converted back as the shell call converts it: that must be the
  // address checked, not what a best fit or a composition of the code page made of it.
  Text opened = FromUtf16String(address);
  if (ToUtf16String(opened) != address) return Text();
  return opened;
}

DownloadRun::DownloadRun() = default;

Text DownloadRun::RequestBody(const Text& link) {
  return ConcatTexts("{\"url\":\"", EscapeJsonStringCharacters(link), "\"}");
}

Text DownloadRun::Ask(const ProgramConfiguration& configuration, const Text& link, std::stop_token stopToken,
                      RequestFailure* failure) {
  const Text endpoint = ConcatTexts(configuration.serviceBaseUrl, "/downLoad");
  // The reply is the UTF-8 JSON it is: a charset that it declares inside changes nothing.
  return WebRequest(endpoint, {.method = kMethodPost,
                               .bodyText = RequestBody(link),
                               .extraHeaders = "Content-Type: application/json",
                               .maxReplyBytes = kMaxReplyBytes,
                               .decodeDeclaredCharset = false,
                               .stopToken = std::move(stopToken),
                               .verifyCertificate = true,
                               .keyPins = configuration.serviceKeyPins,
                               .failure = failure});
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

void DownloadCommand(MainWindow& window, const ProgramConfiguration& configuration) {
  DownloadRun run;
  window.SetDownloadBusy(true);
  RequestWorker worker([configuration, link = window.LinkText()](std::stop_token stopToken) {
    return DownloadRun::Ask(configuration, link, std::move(stopToken));
  });
  const RequestWorker::End end = worker.Wait(configuration.downloadDeadline);
  // When the user has closed the window meanwhile, the program is ending: the request is
  // cancelled and nothing more is shown or opened.
  if (end == RequestWorker::End::kProgramEnding || !window.IsOpen()) return;
  // A request past its deadline is cancelled and failed.
  const DownloadOutcome outcome = end == RequestWorker::End::kDeadlinePassed
                                      ? DownloadOutcome{DownloadOutcome::kShowMessage, kDownloadFailed}
                                      : run.Read(worker.Reply());
  if (outcome.kind == DownloadOutcome::kOpenAddress) {
    OpenUrl(outcome.text);
  } else {
    ShowMessage(outcome.text);
  }
  window.SetDownloadBusy(false);
}

}  // namespace brisel
