#pragma once
// WebRequest: the program's one HTTP client call. One synchronous HTTP or HTTPS request over
// WinHTTP; every call opens its own session, connection and request and closes them (request,
// connection, session) before it returns, on every path. Nothing is kept between calls but what
// the caller keeps, cookie lists above all.
//
// How to call it: the address, then an options record written with designated initialisers,
// in the order of the fields below; every field may be left out.
//
//     Text status;
//     Text reply = WebRequest(url, {.method = 1, .bodyText = document,
//                                   .extraHeaders = "Content-Type: application/json",
//                                   .statusText = &status});
//
// Inputs are values with the defaults shown. Outputs are pointers to the caller's variables
// (null: the routine writes into a scratch value of its own). An output is written only when
// the step that fills it runs; nothing is cleared first, and a failed call leaves the outputs
// it did not reach as they were. `newCookies` is appended to.
//
// Failures are values: a failed step stores its error text ("700 ..." to "713 ...", or the
// certificate-flag text) in *statusText and the result is the empty Text; the HTTP status never
// counts as a failure. A failed read of the body ("713 读取数据失败!") is not an ending: what was
// read so far is returned, and *statusText then shows the status line. A body longer than
// maxReplyBytes is an ending: 713, the empty Text, and no output but *statusText written.
//
// The call runs on the caller's thread, which may be a worker: ProcessEvents does nothing on a
// thread other than the window's, and another thread ends the call through the stop source of
// `stopToken`: its stop callback closes the call's handles, which ends a transport call blocked
// on them, and the call fails at the step it was in (kCancelled). A stop requested before the call
// fails it at its first handle; between body chunks the call looks at the token itself, so that
// it stops reading even where the transport would go on.
//
// Window messages are dispatched (ProcessEvents) once per response header line, once in the
// charset step and once before the handles are closed; never while the transport waits or reads.
#include <cstdint>
#include <stop_token>

#include "http/texts.h"
#include "values/byte_set.h"
#include "values/text.h"

namespace brisel {

// The method numbers of `WebRequestOptions::method`; any other number sends "GET".
enum RequestMethod : int32_t {
  kMethodGet = 0,
  kMethodPost = 1,
  kMethodHead = 2,
  kMethodPut = 3,
  kMethodOptions = 4,
  kMethodDelete = 5,
  kMethodTrace = 6,
  kMethodConnect = 7,
};

// The verb sent for a method number: "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE",
// "CONNECT" for 0 to 7, "GET" for any other number.
[[nodiscard]] const char* RequestVerb(int32_t method);

// Why a call gave no reply: its step and, where the transport tells, its cause
// (WebRequestOptions::failure). The error text in *statusText stays as the steps give it.
enum class RequestFailure : int32_t {
  kNone,          // the call went through (a failed read after the head keeps what it read)
  kBeforeAnswer,  // a step up to and including sending the request failed (700 to 711)
  kNoAnswer,      // the request went out, but no response came ("712 服务器未响应!")
  kTimedOut,      // one of the transport's stage time-outs passed (in the body: what was read is
                  // still returned, as for any failed read)
  kCertificate,   // the server's certificate, or its key against the caller's pins, was refused
  kReplyTooLong,  // the reply was more than is taken: the body past maxReplyBytes ("713 读取数据失败!"),
                  // the header block past the transport's limit, or a redirect's body past what
                  // the transport reads of it
  kNoHeaders,     // the response's header block could not be had
  kCancelled,     // the caller cancelled the call (stopToken)
};

struct WebRequestOptions {
  // The method number (RequestMethod).
  int32_t method = kMethodGet;
  // Request body as text, sent byte for byte without a terminator; used when bodyBytes is empty.
  Text bodyText{};
  // In and out: the cookie list to send ('a=1; b=2') or a whole "Cookie: ..." line. Null or
  // empty: no cookies are sent and WinHTTP's own cookie handling is off for the call. When the
  // lists are merged (mergeCookies), receives the merged list.
  Text* cookies = nullptr;
  // In and out: the cookies the response set are appended ('a=1; b=2'); when the lists are
  // merged it receives the merged list instead.
  Text* newCookies = nullptr;
  // The caller's request header lines, separated by CR LF, the last without CR LF.
  Text extraHeaders{};
  // Out: the raw response header block (status line and header lines each ended by CR LF, then
  // the empty line). After redirects, the last response's block.
  Text* responseHeaders = nullptr;
  // True: redirects are not followed; the redirect response itself is returned.
  bool noRedirect = false;
  // Basic credentials at the server; set only when both are given.
  Text userName{};
  Text password{};
  // Proxy 'host:port'; empty: no proxy. Used for http URLs ("http=host:port") and for https
  // URLs as given.
  Text proxyAddress{};
  // Basic credentials at the proxy; set only when both are given.
  Text proxyUserName{};
  Text proxyPassword{};
  // Time-out of each stage (resolve, connect, send, receive) in seconds; 0 or less: 30 seconds.
  int32_t timeoutSeconds = 0;
  // Out: the value of the response's (last) Location header line.
  Text* location = nullptr;
  // Out: on success the status code and reason phrase ('200 OK'); on failure the error text.
  Text* statusText = nullptr;
  // Out: the reply body, byte for byte.
  ByteSet* responseBytes = nullptr;
  // Merge the sent cookie list with the received one (when cookies is not empty).
  bool mergeCookies = true;
  // Add the default request headers that extraHeaders lacks.
  bool completeHeaders = true;
  // Request body as bytes; when not empty it is sent instead of bodyText.
  ByteSet bodyBytes{};
  // Rewrite request header names with capitalised words.
  bool normaliseNames = true;
  // Largest reply body the call accepts; 0 (or less): no limit but the values' own (a ByteSet
  // holds at most kMaxValueLength bytes; more ends the program with the fatal error box). A reply
  // that grows past it is not read on: the call fails with "713 读取数据失败!". A call with a
  // limit also limits the response's header block to 64 KB (as Windows does by default); a larger
  // block fails the receive ("712 服务器未响应!").
  int64_t maxReplyBytes = 0;
  // Re-decode an HTML reply by the charset its meta tag declares (below). False: the reply is
  // the body's bytes as they came, whatever it declares.
  bool decodeDeclaredCharset = true;
  // Lets another thread cancel the call through its stop source; a token without one: it cannot
  // be.
  std::stop_token stopToken{};
  // False (the default): certificate errors never stop an HTTPS request, as every caller of the
  // routine expects. True: the server's certificate must chain to a root that the system
  // trusts, name the host and be in date; or, when keyPins is given, the server's public key
  // must match one of the pins (self-signed included; the chain, name and dates are then not
  // looked at). A refused certificate ends the call before the request is sent (kCertificate,
  // with the send's error text).
  bool verifyCertificate = false;
  // With verifyCertificate: "sha256//BASE64" pins of SubjectPublicKeyInfo, separated by ";".
  Text keyPins{};
  // Out: why the call failed, written when it fails (RequestFailure); kNone is written on success.
  RequestFailure* failure = nullptr;
};

// Performs the request and returns the reply body as Text (byte for byte, or, unless switched
// off, re-decoded when an HTML meta tag in its first 1024 bytes declares a charset other than
// "gbk" / "gb2312").
// The empty Text on failure.
[[nodiscard]] Text WebRequest(TextView url, const WebRequestOptions& options = {});

// The error texts, exactly as *statusText receives them: kErrorNoWinHttp ("700 ...") to
// kErrorRead ("713 ...") and kErrorSecurityFlags, in http/texts.txt.

}  // namespace brisel
