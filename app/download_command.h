#pragma once
// The download command's work: the service's request, its reply read as JSON, and what the
// user is to see. DownloadCommand (app/commands.h) runs it between disabling and enabling 按钮2.
//
// The service's format: POST serviceBaseUrl + "/downLoad" with the header line
// "Content-Type: application/json" and the body '{"url":"' + link + '"}' in GBK, the link written
// as a JSON string's characters and not checked; the reply is UTF-8 JSON,
// {"meta":{"success":true,"message":...}, "data":"http(s) address"}.

#include <optional>
#include <stop_token>

#include "app/program_configuration.h"
#include "http/web_request.h"
#include "json/json_object.h"
#include "values/text.h"

namespace brisel {

class MainWindow;

// Why a request gave no reply that a download can use, as a person reads it: from how the request
// routine ended the call (its failure output) and, when it read a reply, the HTTP status it read
// (its statusText output, '502 Bad Gateway'), which is named when it is not 2xx. For a call that
// went through, the reply could not be read as the service's document.
[[nodiscard]] Text FailureCause(RequestFailure failure, TextView statusText);
// The cause when the program's own deadline for the download passed.
[[nodiscard]] Text DeadlineCause();
// The first `count` characters of a GBK text (a byte of 0x80 or above and the byte after it are one
// character), with "…" after them when the text is longer.
[[nodiscard]] Text CutToCharacters(TextView text, int32_t count);
// A failure's box: "下载失败" and the cause on the next line.
[[nodiscard]] Text FailureMessage(TextView cause);

// What one run ends in: a message box with this text, the browser opening this address, or
// nothing (Esc stopped it).
struct DownloadOutcome {
  enum Kind { kShowMessage, kOpenAddress, kNothing };
  Kind kind = kShowMessage;
  Text text{};
  // For a box: the failure's cause, or the service's message, alone: what a batch's summary lists.
  Text reason{};
};

// One run of the download command, without the window. Owns the JSON object of the run (the
// reply's root, whose engine also answers for its "meta" member) from construction to
// destruction.
class DownloadRun {
 public:
  DownloadRun();

  // The request document: '{"url":"' + link + '"}', the link's '"', '\' and control characters
  // escaped as a JSON string's (EscapeJsonStringCharacters); any other link as it is.
  [[nodiscard]] static Text RequestBody(TextView link);

  // Posts the link to the service; the reply as the request routine gives it, its bytes as they
  // came (empty on failure, when cancelled, and for a reply longer than the 1 MB that a reply of
  // the service can need). Only the service gets the link: its certificate is verified, or its
  // key checked against the configuration's pins, before anything is sent. `failure` and
  // `statusText`, when given, receive the routine's outputs of the same names. Runs on any thread.
  [[nodiscard]] static Text Ask(const ProgramConfiguration& configuration, TextView link,
                                std::stop_token stopToken = {}, RequestFailure* failure = nullptr,
                                Text* statusText = nullptr);

  // Reads the reply of a call that ended as `failure` and `statusText` say (Ask's outputs). A
  // failure's box (FailureMessage) when the call failed, the reply is not JSON, meta.success is
  // not the literal true and meta.message is empty, missing or null ("下载服务没有说明原因。"), or
  // "data" is not a web address that every conversion on its way leaves as it is. Otherwise the
  // message when meta.success is not true (ShownMessage), or the address of "data".
  [[nodiscard]] DownloadOutcome Read(TextView reply, RequestFailure failure = RequestFailure::kNone,
                                     TextView statusText = TextView());

 private:
  [[nodiscard]] bool IsDataUnchanged(TextView address);

  JsonObject root_;
};

// The address that a JSON text names, fit for the browser: the value of a JSON string
// (DecodeJsonString) of at most 2,048 UTF-16 units that is an absolute http:// or https:// address
// with a host (IsWebAddress),
// without the quotes and with the escapes undone, and that the conversion back to the program's
// text leaves as it is. The empty Text for anything else (another JSON value, another scheme, a
// path, a missing host, userinfo, control, blank or invisible formatting characters, or the
// characters that may not stand unescaped in an address: " < > \ ^ ` { | }).
[[nodiscard]] Text WebAddressFromJson(TextView jsonText);

// The service's message as a person reads it, from its JSON text: a string's value (its escapes
// undone, "\n" a line break), any other value its JSON text; cut after 1,000 characters with
// "…". Empty for a missing (empty) text and for null.
[[nodiscard]] Text ShownMessage(TextView jsonText);

// One link sent and its answer read as 下载 does it, on the window's thread, which delivers
// window messages meanwhile; shows nothing. The request is cancelled at the configuration's
// deadline (a failure) or by Esc (kNothing). Nothing at all when the window was closed meanwhile:
// the program is ending.
[[nodiscard]] std::optional<DownloadOutcome> DownloadLink(MainWindow& window,
                                                         const ProgramConfiguration& configuration, const Text& link);

// Hands a download address to the browser; when none can be started, the box that says so and
// shows the address to copy. False then.
bool OpenDownloadAddress(TextView address);

// The text of a batch's failure when the browser could not be started for its address.
[[nodiscard]] Text NoBrowserReason(TextView address);

}  // namespace brisel
