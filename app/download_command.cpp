#include "app/download_command.h"

#include <memory>
#include <string>

#include "app/commands.h"
#include "app/link_batch.h"
#include "app/main_window.h"
#include "app/request_worker.h"
#include "app/texts.h"
#include "http/web_address.h"
#include "http/web_request.h"
#include "json/json_string.h"
#include "platform/ascii.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/text_operations.h"
#include "values/window_services.h"

namespace brisel {

namespace {

// The service answers with a small JSON document of a few hundred bytes: a reply longer than this
// is not one, and reading it must stay quick and small whatever its shape; the request fails
// instead.
constexpr int64_t kMaxReplyBytes = 1024 * 1024;
// The most of the service's message that a box shows, in characters; then "…".
constexpr int32_t kMaxMessageCharacters = 1000;
// The longest download address handed to the browser, in UTF-16 units: what browsers and the
// shell reliably take (a longer one may reach no browser at all, or not whole).
constexpr std::size_t kMaxAddressUnits = 2048;

// The three-digit code of an HTTP status text ("502 Bad Gateway"); 0 when it has none.
int32_t StatusCode(TextView statusText) {
  const std::string_view status = statusText.View();
  if (status.size() < 3 || (status.size() > 3 && status[3] != ' ')) return 0;
  int32_t code = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!platform::IsAsciiDigit(static_cast<unsigned char>(status[i]))) return 0;
    code = code * 10 + (status[i] - '0');
  }
  return code;
}

}  // namespace

Text FailureCause(RequestFailure failure, TextView statusText) {
  switch (failure) {
    case RequestFailure::kBeforeAnswer:
      return kCauseNoConnection;
    // The request reached the service, which gave no answer: it ended the connection without a
    // word, or (where the transport does not tell a time-out apart) kept silent too long.
    case RequestFailure::kNoAnswer:
    case RequestFailure::kTimedOut:
    case RequestFailure::kCancelled:  // only the program's deadline cancels a call that is then shown
      return kCauseNoTimelyAnswer;
    case RequestFailure::kCertificate:
      return kCauseCertificate;
    case RequestFailure::kReplyTooLong:
    case RequestFailure::kNoHeaders:
      return kCauseUnreadable;
    case RequestFailure::kNone:
      break;
  }
  // A reply came; its status decides nothing, but one that is not 2xx tells why it is unreadable.
  const int32_t code = StatusCode(statusText);
  if (code == 0 || code / 100 == 2) return kCauseUnreadable;
  return FormatNumbers(kCauseUnreadableStatusFormat, {code});
}

Text DeadlineCause() { return kCauseNoTimelyAnswer; }

Text CutToCharacters(TextView text, int32_t count) {
  Text cut = TextLeftCharacters(text, count);
  if (cut.Length() == text.Length()) return cut;
  return ConcatTexts(cut, kEllipsis);
}

Text FailureMessage(TextView cause) { return ConcatTexts(kDownloadFailed, "\n", cause); }

Text ShownMessage(TextView jsonText) {
  if (jsonText.IsEmpty() || CompareTextBytes(jsonText, "null") == 0) return Text();
  std::u16string value;
  if (!DecodeJsonString(ToUtf16String(jsonText), value)) return CutToCharacters(jsonText, kMaxMessageCharacters);
  return CutToCharacters(FromUtf16String(value), kMaxMessageCharacters);
}

Text WebAddressFromJson(TextView jsonText) {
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

Text DownloadRun::RequestBody(TextView link) {
  return ConcatTexts("{\"url\":\"", EscapeJsonStringCharacters(link), "\"}");
}

Text DownloadRun::Ask(const ProgramConfiguration& configuration, TextView link, std::stop_token stopToken,
                      RequestFailure* failure, Text* statusText) {
  const Text endpoint = ConcatTexts(configuration.serviceBaseUrl, "/downLoad");
  // The reply is the UTF-8 JSON it is: a charset that it declares inside changes nothing.
  return WebRequest(endpoint, {.method = kMethodPost,
                               .bodyText = RequestBody(link),
                               .extraHeaders = "Content-Type: application/json",
                               .statusText = statusText,
                               .maxReplyBytes = kMaxReplyBytes,
                               .decodeDeclaredCharset = false,
                               .stopToken = std::move(stopToken),
                               .verifyCertificate = true,
                               .keyPins = configuration.serviceKeyPins,
                               .failure = failure});
}

DownloadOutcome DownloadRun::Read(TextView reply, RequestFailure failure, TextView statusText) {
  const auto failed = [](const Text& cause) {
    return DownloadOutcome{DownloadOutcome::kShowMessage, FailureMessage(cause), cause};
  };
  if (failure != RequestFailure::kNone) return failed(FailureCause(failure, statusText));
  // The reply's bytes are UTF-8.
  const Text replyText = Utf8ToAnsi(ToByteSet(reply));
  if (!root_.Parse(replyText)) return failed(FailureCause(failure, statusText));
  // "meta" is read where it stands, in the one engine of the run.
  const Text success = root_.GetJson("meta.success");
  const Text data = root_.GetJson("data");
  const Text message = root_.GetJson("meta.message");
  if (CompareTextBytes(success, "true") != 0) {
    const Text shown = ShownMessage(message);
    if (shown.IsEmpty()) return failed(kCauseNoReason);
    return {DownloadOutcome::kShowMessage, shown, shown};
  }
  // Only a web address goes to the browser: a path, another scheme or any other value would
  // have the shell open or run something on the user's machine.
  Text address = WebAddressFromJson(data);
  if (address.IsEmpty() || !IsDataUnchanged(address)) {
    return failed(kCauseAddressRefused);
  }
  return {DownloadOutcome::kOpenAddress, address};
}

bool DownloadRun::IsDataUnchanged(TextView address) {
  // The address goes into the engine as a string, exactly, and must equal "data" there: what the
  // reading made of "data" on the way out (a code page's best fit, a backslash that the object's
  // placeholder stood for) would show as a difference.
  (void)root_.SetValue("addressToOpen", address, false);
  const Text root = JsonObject::kRootName;
  return CompareTextBytes(root_.GetJson(ConcatTexts(root, ".addressToOpen === ", root, ".data")), "true") == 0;
}

std::optional<DownloadOutcome> DownloadLink(MainWindow& window, const ProgramConfiguration& configuration,
                                            const Text& link) {
  DownloadRun run;
  // How the call ended, written on the worker before it returns; read only once it has (a worker
  // that is let go may still write it).
  struct CallEnd {
    RequestFailure failure = RequestFailure::kNone;
    Text statusText;
  };
  auto callEnd = std::make_shared<CallEnd>();
  RequestWorker worker([configuration, link, callEnd](std::stop_token stopToken) {
    return DownloadRun::Ask(configuration, link, std::move(stopToken), &callEnd->failure, &callEnd->statusText);
  });
  const RequestWorker::End end = worker.Wait(configuration.downloadDeadline, &window.DownloadStop());
  // When the user has closed the window meanwhile, the program is ending: the request is
  // cancelled and nothing more is shown or opened.
  if (end == RequestWorker::End::kProgramEnding || !window.IsOpen()) return std::nullopt;
  switch (end) {
    // Esc: the request is cancelled as at the deadline, and the window is ready again once the
    // worker has ended (or been let go); nothing is shown.
    case RequestWorker::End::kStopped: return DownloadOutcome{DownloadOutcome::kNothing};
    case RequestWorker::End::kDeadlinePassed:
      return DownloadOutcome{DownloadOutcome::kShowMessage, FailureMessage(DeadlineCause()), DeadlineCause()};
    default: return run.Read(worker.Reply(), callEnd->failure, callEnd->statusText);
  }
}

bool OpenDownloadAddress(TextView address) {
  if (OpenUrl(address)) return true;
  // The address is not lost when no browser starts: the user can copy it from the box.
  ShowMessage(ConcatTexts(kNoBrowser, "\n", address));
  return false;
}

Text NoBrowserReason(TextView address) { return ConcatTexts(kNoBrowser, address); }

void DownloadCommand(MainWindow& window, const ProgramConfiguration& configuration) {
  using State = MainWindow::DownloadState;
  const Text linkText = window.LinkText();
  // A text that holds two or more addresses is a list: each of them goes alone.
  const ValueArray<Text> addresses = ExtractAddresses(linkText);
  if (addresses.Count() > 1) {
    DownloadLinks(window, configuration, addresses);
    return;
  }
  window.SetDownloadState(State::kRunning);
  const std::optional<DownloadOutcome> outcome = DownloadLink(window, configuration, linkText);
  if (!outcome) return;
  window.SetDownloadState(State::kAnswered);
  if (outcome->kind == DownloadOutcome::kOpenAddress) {
    OpenDownloadAddress(outcome->text);
  } else if (outcome->kind == DownloadOutcome::kShowMessage) {
    ShowMessage(outcome->text);
  }
  window.SetDownloadState(State::kReady);
}

}  // namespace brisel
