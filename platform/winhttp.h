#pragma once
// WinHTTP as the web request routine uses it: fifteen functions, each blocking until its work is
// done, with the values the routine passes and the results it relies on, and the last error of a
// failed call. Strings are UTF-16 and zero-terminated. Windows binds the real functions by name
// from "Winhttp.dll" at first use (when that fails, the platform check says no) and runs them in
// WinHTTP's asynchronous mode beneath these calls; Linux has a stand-in on libcurl that behaves
// the same on the wire.
//
// Handles: WinHttpOpen gives a session, WinHttpConnect a connection of a session,
// WinHttpOpenRequest a request of a connection. Each is closed once with WinHttpCloseHandle,
// request before connection before session.
//
// Threads: the calls on one handle come from one thread, except WinHttpCloseHandle, which any
// thread may call at any moment: a call blocked on that handle (or on one beneath it) then
// returns at once and fails with kErrorOperationCancelled, and every later call with it fails the
// same way without reaching the platform. A handle's value is never given out again, so a closed
// one can never reach another object.
#include <cstdint>

namespace brisel::platform {

// An open session, connection or request (HINTERNET); null means none.
struct WinHttpObject;
using WinHttpHandle = WinHttpObject*;

// URL_COMPONENTS: laid out as the platform's record. A length of -1 (as uint32_t) asks for a
// pointer into the URL and the length of that part; 0 leaves the part out.
struct UrlComponents {
  uint32_t structSize = sizeof(UrlComponents);
  char16_t* scheme = nullptr;
  uint32_t schemeLength = 0;
  int32_t schemeNumber = 0;  // kSchemeHttp or kSchemeHttps
  char16_t* hostName = nullptr;
  uint32_t hostNameLength = 0;
  uint16_t port = 0;
  char16_t* userName = nullptr;
  uint32_t userNameLength = 0;
  char16_t* password = nullptr;
  uint32_t passwordLength = 0;
  char16_t* urlPath = nullptr;
  uint32_t urlPathLength = 0;
  char16_t* extraInfo = nullptr;  // the query, with its "?" (and a fragment, with its "#")
  uint32_t extraInfoLength = 0;
};

inline constexpr uint32_t kUrlPartWanted = 0xFFFFFFFFu;  // (DWORD)-1 in UrlComponents lengths

inline constexpr int32_t kSchemeHttp = 1;   // INTERNET_SCHEME_HTTP
inline constexpr int32_t kSchemeHttps = 2;  // INTERNET_SCHEME_HTTPS

// WinHttpOpen access types.
inline constexpr uint32_t kAccessNoProxy = 1;     // WINHTTP_ACCESS_TYPE_NO_PROXY
inline constexpr uint32_t kAccessNamedProxy = 3;  // WINHTTP_ACCESS_TYPE_NAMED_PROXY

// WinHttpOpenRequest flags.
inline constexpr uint32_t kRequestSecure = 0x00800000;  // WINHTTP_FLAG_SECURE

// WinHttpSetCredentials targets and scheme.
inline constexpr uint32_t kAuthTargetServer = 0;  // WINHTTP_AUTH_TARGET_SERVER
inline constexpr uint32_t kAuthTargetProxy = 1;   // WINHTTP_AUTH_TARGET_PROXY
inline constexpr uint32_t kAuthSchemeBasic = 1;   // WINHTTP_AUTH_SCHEME_BASIC

// WinHttpSetOption options and their values (each a 4-byte value).
inline constexpr uint32_t kOptionSecurityFlags = 31;   // WINHTTP_OPTION_SECURITY_FLAGS
inline constexpr uint32_t kOptionDisableFeature = 63;  // WINHTTP_OPTION_DISABLE_FEATURE
inline constexpr uint32_t kOptionEnableFeature = 79;   // WINHTTP_OPTION_ENABLE_FEATURE
inline constexpr uint32_t kIgnoreUnknownCa = 0x0100;        // SECURITY_FLAG_IGNORE_UNKNOWN_CA
inline constexpr uint32_t kIgnoreCertWrongUsage = 0x0200;   // SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE
inline constexpr uint32_t kIgnoreCertCnInvalid = 0x1000;    // SECURITY_FLAG_IGNORE_CERT_CN_INVALID
inline constexpr uint32_t kIgnoreCertDateInvalid = 0x2000;  // SECURITY_FLAG_IGNORE_CERT_DATE_INVALID
inline constexpr uint32_t kDisableCookies = 1;    // WINHTTP_DISABLE_COOKIES (option 63)
inline constexpr uint32_t kDisableRedirects = 2;  // WINHTTP_DISABLE_REDIRECTS (option 63)
inline constexpr uint32_t kEnableSslRevocation = 1;  // WINHTTP_ENABLE_SSL_REVOCATION (option 79)
// The largest response header block taken, in bytes; a larger one fails the receive.
inline constexpr uint32_t kOptionMaxResponseHeaderSize = 91;  // WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE
// The seam's own option, not WinHTTP's: the request accepts only a server whose public key
// matches one of these pins ("sha256//BASE64" of a SubjectPublicKeyInfo, separated by ";"; the
// buffer is the UTF-16 text without its terminator, the length in bytes). It is checked after the
// handshake and before the request goes out; a mismatch fails the send with kErrorSecureFailure.
// Meant with the certificate-error flags set: the pins then stand in for the chain's check.
inline constexpr uint32_t kOptionServerKeyPins = 0x42520001;

// The last errors of failed calls that the routine tells apart (GetLastError).
inline constexpr uint32_t kErrorTimeout = 12002;              // ERROR_WINHTTP_TIMEOUT
inline constexpr uint32_t kErrorOperationCancelled = 12017;   // ERROR_WINHTTP_OPERATION_CANCELLED
inline constexpr uint32_t kErrorSecureCertDateInvalid = 12037;  // ERROR_WINHTTP_SECURE_CERT_DATE_INVALID
inline constexpr uint32_t kErrorSecureCertCnInvalid = 12038;    // ERROR_WINHTTP_SECURE_CERT_CN_INVALID
inline constexpr uint32_t kErrorSecureInvalidCa = 12045;        // ERROR_WINHTTP_SECURE_INVALID_CA
inline constexpr uint32_t kErrorSecureCertRevFailed = 12057;    // ERROR_WINHTTP_SECURE_CERT_REV_FAILED
inline constexpr uint32_t kErrorSecureChannelError = 12157;     // ERROR_WINHTTP_SECURE_CHANNEL_ERROR
inline constexpr uint32_t kErrorSecureInvalidCert = 12169;      // ERROR_WINHTTP_SECURE_INVALID_CERT
inline constexpr uint32_t kErrorSecureCertRevoked = 12170;      // ERROR_WINHTTP_SECURE_CERT_REVOKED
inline constexpr uint32_t kErrorSecureFailure = 12175;          // ERROR_WINHTTP_SECURE_FAILURE
inline constexpr uint32_t kErrorSecureCertWrongUsage = 12179;   // ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE
inline constexpr uint32_t kErrorHeaderSizeOverflow = 12182;     // ERROR_WINHTTP_HEADER_SIZE_OVERFLOW
inline constexpr uint32_t kErrorResponseDrainOverflow = 12184;  // ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW

// WinHttpAddRequestHeaders modifier.
inline constexpr uint32_t kAddHeaderAdd = 0x20000000;  // WINHTTP_ADDREQ_FLAG_ADD
// A header length meaning "up to the zero terminator".
inline constexpr uint32_t kZeroTerminated = 0xFFFFFFFFu;

// WinHttpQueryHeaders info level.
inline constexpr uint32_t kQueryRawHeadersCrlf = 22;  // WINHTTP_QUERY_RAW_HEADERS_CRLF

bool WinHttpCheckPlatform();
// length in characters (0: zero-terminated); flags 0.
bool WinHttpCrackUrl(const char16_t* url, uint32_t length, uint32_t flags, UrlComponents* components);
// userAgent and proxyBypass null; flags 0. proxyName null or "" with kAccessNoProxy.
WinHttpHandle WinHttpOpen(const char16_t* userAgent, uint32_t accessType, const char16_t* proxyName,
                          const char16_t* proxyBypass, uint32_t flags);
// Milliseconds.
bool WinHttpSetTimeouts(WinHttpHandle session, int32_t resolveTimeout, int32_t connectTimeout,
                        int32_t sendTimeout, int32_t receiveTimeout);
WinHttpHandle WinHttpConnect(WinHttpHandle session, const char16_t* serverName, uint16_t port,
                             uint32_t reserved);
// version, referrer and acceptTypes null (HTTP/1.1, none, none).
WinHttpHandle WinHttpOpenRequest(WinHttpHandle connection, const char16_t* verb, const char16_t* objectName,
                                 const char16_t* version, const char16_t* referrer,
                                 const char16_t* const* acceptTypes, uint32_t flags);
bool WinHttpSetCredentials(WinHttpHandle request, uint32_t authTargets, uint32_t authScheme,
                           const char16_t* userName, const char16_t* password, void* authParams);
// A 4-byte value, or kOptionServerKeyPins' text.
bool WinHttpSetOption(WinHttpHandle handle, uint32_t option, void* buffer, uint32_t bufferLength);
// headersLength in characters, or kZeroTerminated.
bool WinHttpAddRequestHeaders(WinHttpHandle request, const char16_t* headers, uint32_t headersLength,
                              uint32_t modifiers);
// headers null, headersLength 0; optional/optionalLength the body; totalLength the same length.
bool WinHttpSendRequest(WinHttpHandle request, const char16_t* headers, uint32_t headersLength,
                        const void* optional, uint32_t optionalLength, uint32_t totalLength,
                        uintptr_t context);
bool WinHttpReceiveResponse(WinHttpHandle request, void* reserved);
bool WinHttpQueryDataAvailable(WinHttpHandle request, uint32_t* bytesAvailable);
bool WinHttpReadData(WinHttpHandle request, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead);
// name null; *bufferLength in bytes (in: the buffer's size; out: the bytes written, or the bytes
// needed when the buffer is too small or null, and then false); index may be null.
bool WinHttpQueryHeaders(WinHttpHandle request, uint32_t infoLevel, const char16_t* name, void* buffer,
                         uint32_t* bufferLength, uint32_t* index);
// Any thread, at any moment (see Threads above).
bool WinHttpCloseHandle(WinHttpHandle handle);

// The calling thread's last error (a kError... value above, or another of WinHTTP's), set by the
// last of these calls that failed on this thread.
[[nodiscard]] uint32_t GetLastError();

}  // namespace brisel::platform
