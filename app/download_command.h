#pragma once
// The download command's work: the service's request, its reply read as JSON, and what the
// user is to see. DownloadCommand (app/commands.h) runs it between disabling and enabling 按钮2.
//
// The service's format: POST serviceBaseUrl + "/downLoad" with the header line
// "Content-Type: application/json" and the body '{"url":"' + link + '"}' in GBK, the link written
// as a JSON string's characters and not checked; the reply is UTF-8 JSON, {"meta":{"success":true,"message":...},
// "data":"http(s) address"}.

#include <stop_token>

#include "app/program_configuration.h"
#include "http/web_request.h"
#include "json/json_object.h"
#include "values/text.h"

namespace brisel {

// What one run ends in: a message box with this text, or the browser opening this address.
struct DownloadOutcome {
  enum Kind { kShowMessage, kOpenAddress };
  Kind kind = kShowMessage;
  Text text;
};

// One run of the download command, without the window. Owns the JSON object of the run (the
// reply's root, whose engine also answers for its "meta" member) from construction to
// destruction.
class DownloadRun {
 public:
  DownloadRun();

  // The request document: '{"url":"' + link + '"}', the link's '"', '\' and control characters
  // escaped as a JSON string's (EscapeJsonStringCharacters); any other link as it is.
  [[nodiscard]] static Text RequestBody(const Text& link);

  // Posts the link to the service; the reply as the request routine gives it, its bytes as they
  // came (empty on failure, when cancelled, and for a reply longer than the 1 MB that a reply of
  // the service can need). Only the service gets the link: its certificate is verified, or its
  // key checked against the configuration's pins, before anything is sent. *failure (when
  // given) receives why the request failed. Runs on any thread.
  [[nodiscard]] static Text Ask(const ProgramConfiguration& configuration, const Text& link,
                                std::stop_token stopToken = {}, RequestFailure* failure = nullptr);

  // Reads the reply: "下载失败" when it is not JSON, the JSON text of meta.message when
  // meta.success is not the literal true (cut to 1,000 characters and "…"), the address of
  // "data" when it is and "data" is a web address that every conversion on its way leaves as
  // it is, "下载失败" when it is not.
  [[nodiscard]] DownloadOutcome Read(const Text& reply);

 private:
  [[nodiscard]] bool IsDataUnchanged(const Text& address);

  JsonObject root_;
};

// The address that a JSON text names, fit for the browser: the value of a JSON string
// (DecodeJsonString) of at most 2,048 UTF-16 units that is an absolute http:// or https:// address
// with a host (IsWebAddress),
// without the quotes and with the escapes undone, and that the conversion back to the program's
// text leaves as it is. The empty Text for anything else (another JSON value, another scheme, a
// path, a missing host, userinfo, control, blank or invisible formatting characters, or the
// characters that may not stand unescaped in an address: " < > \ ^ ` { | }).
[[nodiscard]] Text WebAddressFromJson(const Text& jsonText);

}  // namespace brisel
