// WinHTTP of Windows, bound by name from "Winhttp.dll" at first use so that the executable does
// not import it. When the DLL or any of its functions cannot be had, the platform check gives
// false and every other function fails.
//
// WinHTTP runs in its asynchronous mode: closing a handle is then the cancel that WinHTTP
// documents, and every pending call completes as cancelled. Each seam handle is an object of
// ours around the HINTERNET, found through a number that is never given out again. A blocking
// call issues the asynchronous call under the object's lock and waits for its completion outside
// it; a close from another thread closes the HINTERNET under that lock and ends the wait at once,
// whatever WinHTTP then does, so no HINTERNET is used after its close. What a pending call writes
// to (the read buffer, the body, the counts) belongs to the request's completion record, which
// lives until WinHTTP says WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING, however early the caller left.
#include "platform/winhttp.h"

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ownership.h"
#include "platform/windows/system_functions.h"

namespace brisel::platform {

namespace {

using CheckPlatformFn = BOOL(WINAPI*)();
using CrackUrlFn = BOOL(WINAPI*)(const wchar_t*, DWORD, DWORD, void*);
using OpenFn = HINTERNET(WINAPI*)(const wchar_t*, DWORD, const wchar_t*, const wchar_t*, DWORD);
using SetTimeoutsFn = BOOL(WINAPI*)(HINTERNET, int, int, int, int);
using ConnectFn = HINTERNET(WINAPI*)(HINTERNET, const wchar_t*, WORD, DWORD);
using OpenRequestFn = HINTERNET(WINAPI*)(HINTERNET, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                                         const wchar_t**, DWORD);
using SetCredentialsFn = BOOL(WINAPI*)(HINTERNET, DWORD, DWORD, const wchar_t*, const wchar_t*, void*);
using SetOptionFn = BOOL(WINAPI*)(HINTERNET, DWORD, void*, DWORD);
using QueryOptionFn = BOOL(WINAPI*)(HINTERNET, DWORD, void*, DWORD*);
using AddRequestHeadersFn = BOOL(WINAPI*)(HINTERNET, const wchar_t*, DWORD, DWORD);
using SendRequestFn = BOOL(WINAPI*)(HINTERNET, const wchar_t*, DWORD, void*, DWORD, DWORD, DWORD_PTR);
using WriteDataFn = BOOL(WINAPI*)(HINTERNET, const void*, DWORD, DWORD*);
using ReceiveResponseFn = BOOL(WINAPI*)(HINTERNET, void*);
using QueryDataAvailableFn = BOOL(WINAPI*)(HINTERNET, DWORD*);
using ReadDataFn = BOOL(WINAPI*)(HINTERNET, void*, DWORD, DWORD*);
using QueryHeadersFn = BOOL(WINAPI*)(HINTERNET, DWORD, const wchar_t*, void*, DWORD*, DWORD*);
using CloseHandleFn = BOOL(WINAPI*)(HINTERNET);
using SetStatusCallbackFn = WINHTTP_STATUS_CALLBACK(WINAPI*)(HINTERNET, WINHTTP_STATUS_CALLBACK, DWORD, DWORD_PTR);

struct Functions {
  // Never freed: WinHTTP's own threads may still be finishing the work of a cancelled request
  // (and calling OnStatus) while the process ends.
  HMODULE module = nullptr;
  CheckPlatformFn checkPlatform = nullptr;
  CrackUrlFn crackUrl = nullptr;
  OpenFn open = nullptr;
  SetTimeoutsFn setTimeouts = nullptr;
  ConnectFn connect = nullptr;
  OpenRequestFn openRequest = nullptr;
  SetCredentialsFn setCredentials = nullptr;
  SetOptionFn setOption = nullptr;
  QueryOptionFn queryOption = nullptr;
  AddRequestHeadersFn addRequestHeaders = nullptr;
  SendRequestFn sendRequest = nullptr;
  WriteDataFn writeData = nullptr;
  ReceiveResponseFn receiveResponse = nullptr;
  QueryDataAvailableFn queryDataAvailable = nullptr;
  ReadDataFn readData = nullptr;
  QueryHeadersFn queryHeaders = nullptr;
  CloseHandleFn closeHandle = nullptr;
  SetStatusCallbackFn setStatusCallback = nullptr;
  bool complete = false;  // every function was found
};

// The functions, bound on the first call; all null when the DLL or a function is missing.
const Functions& Api() {
  static const Functions functions = [] {
    Functions f;
    f.module = LoadLibraryW(L"Winhttp.dll");
    if (f.module == nullptr) return f;
    const HMODULE m = f.module;
    // Every function is needed: one missing is as no WinHTTP at all.
    const bool all = BindSystemFunction(m, "WinHttpCheckPlatform", f.checkPlatform) &
                     BindSystemFunction(m, "WinHttpCrackUrl", f.crackUrl) &
                     BindSystemFunction(m, "WinHttpOpen", f.open) &
                     BindSystemFunction(m, "WinHttpSetTimeouts", f.setTimeouts) &
                     BindSystemFunction(m, "WinHttpConnect", f.connect) &
                     BindSystemFunction(m, "WinHttpOpenRequest", f.openRequest) &
                     BindSystemFunction(m, "WinHttpSetCredentials", f.setCredentials) &
                     BindSystemFunction(m, "WinHttpSetOption", f.setOption) &
                     BindSystemFunction(m, "WinHttpQueryOption", f.queryOption) &
                     BindSystemFunction(m, "WinHttpAddRequestHeaders", f.addRequestHeaders) &
                     BindSystemFunction(m, "WinHttpSendRequest", f.sendRequest) &
                     BindSystemFunction(m, "WinHttpWriteData", f.writeData) &
                     BindSystemFunction(m, "WinHttpReceiveResponse", f.receiveResponse) &
                     BindSystemFunction(m, "WinHttpQueryDataAvailable", f.queryDataAvailable) &
                     BindSystemFunction(m, "WinHttpReadData", f.readData) &
                     BindSystemFunction(m, "WinHttpQueryHeaders", f.queryHeaders) &
                     BindSystemFunction(m, "WinHttpCloseHandle", f.closeHandle) &
                     BindSystemFunction(m, "WinHttpSetStatusCallback", f.setStatusCallback);
    f.complete = all;
    return f;
  }();
  return functions;
}

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

static_assert(sizeof(wchar_t) == sizeof(char16_t));
// The record goes to the platform as it is: it must be laid out as URL_COMPONENTS.
static_assert(sizeof(UrlComponents) == sizeof(URL_COMPONENTS));
static_assert(kErrorTimeout == ERROR_WINHTTP_TIMEOUT && kErrorOperationCancelled == ERROR_WINHTTP_OPERATION_CANCELLED &&
              kErrorSecureFailure == ERROR_WINHTTP_SECURE_FAILURE &&
              kErrorHeaderSizeOverflow == ERROR_WINHTTP_HEADER_SIZE_OVERFLOW &&
              kErrorResponseDrainOverflow == ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW &&
              kOptionMaxResponseHeaderSize == WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE);

thread_local uint32_t lastError = 0;

bool Fail(DWORD error) {
  lastError = error;
  return false;
}

// ---- a request's completions ----------------------------------------------------------------

// What the status callback reports for one request, and what its pending call writes to. Kept
// alive by `self` until WinHTTP closes the request (HANDLE_CLOSING), and by the seam object.
struct Completion {
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = true;  // the last call issued has completed (or been given up by a close)
  bool succeeded = false;
  DWORD error = 0;
  DWORD count = 0;  // bytes ready, or bytes read

  std::vector<char> body;    // the send's
  std::vector<char> buffer;  // the read's
  std::wstring keyPins;      // "sha256//...;..." or empty
  std::atomic<bool> keyRefused = false;
  std::atomic<bool> closeStarted = false;  // the HINTERNET is being or has been closed
  std::shared_ptr<Completion> self;

  void Finish(bool ok, DWORD failure, DWORD bytes) {
    {
      const std::lock_guard lock(mutex);
      if (finished) return;  // a close gave the call up already
      finished = true;
      succeeded = ok;
      error = failure;
      count = bytes;
    }
    changed.notify_all();
  }
};

// Base64 of bytes, as pins write it.
std::wstring Base64(const unsigned char* bytes, std::size_t length) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::wstring out;
  for (std::size_t at = 0; at < length; at += 3) {
    const unsigned value = (bytes[at] << 16) | (at + 1 < length ? bytes[at + 1] << 8 : 0) |
                           (at + 2 < length ? bytes[at + 2] : 0);
    out += kDigits[(value >> 18) & 63];
    out += kDigits[(value >> 12) & 63];
    out += at + 1 < length ? kDigits[(value >> 6) & 63] : '=';
    out += at + 2 < length ? kDigits[value & 63] : '=';
  }
  return out;
}

using UniqueCertificate = UniqueHandle<PCCERT_CONTEXT, &CertFreeCertificateContext>;
using UniqueLocal = UniqueHandle<void*, &LocalFree>;
using UniqueHashAlgorithm = UniqueHandle<BCRYPT_ALG_HANDLE, [](BCRYPT_ALG_HANDLE h) { BCryptCloseAlgorithmProvider(h, 0); }>;

// "sha256//" and the base64 SHA-256 of the server's SubjectPublicKeyInfo; empty when it cannot be
// had.
std::wstring ServerKeyPin(HINTERNET request) {
  UniqueCertificate certificate;
  DWORD size = sizeof(PCCERT_CONTEXT);
  if (!Api().queryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, certificate.Put(), &size) || !certificate) {
    return {};
  }
  UniqueLocal encoded;
  DWORD encodedLength = 0;
  if (!CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                           &certificate.Get()->pCertInfo->SubjectPublicKeyInfo, CRYPT_ENCODE_ALLOC_FLAG, nullptr,
                           encoded.Put(), &encodedLength)) {
    return {};
  }
  UniqueHashAlgorithm algorithm;
  if (BCryptOpenAlgorithmProvider(algorithm.Put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return {};
  unsigned char digest[32] = {};
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (BCryptCreateHash(algorithm.Get(), &hash, nullptr, 0, nullptr, 0, 0) != 0) return {};
  const bool hashed = BCryptHashData(hash, static_cast<PUCHAR>(encoded.Get()), encodedLength, 0) == 0 &&
                      BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
  BCryptDestroyHash(hash);
  if (!hashed) return {};
  return L"sha256//" + Base64(digest, sizeof digest);
}

// Whether one of the ";"-separated pins is the server's.
bool KeyMatches(HINTERNET request, std::wstring_view pins) {
  const std::wstring pin = ServerKeyPin(request);
  if (pin.empty()) return false;
  std::size_t at = 0;
  while (at <= pins.size()) {
    std::size_t end = pins.find(L';', at);
    if (end == std::wstring_view::npos) end = pins.size();
    std::wstring_view entry = pins.substr(at, end - at);
    while (!entry.empty() && entry.front() == L' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == L' ') entry.remove_suffix(1);
    if (entry == pin) return true;
    at = end + 1;
  }
  return false;
}

// The status callback, on WinHTTP's threads (or inside the call that issued the work). A
// request's context is its completion record; the session's and connection's is 0.
void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, void* information, DWORD length) {
  auto* completion = reinterpret_cast<Completion*>(context);
  if (completion == nullptr) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
      // The handshake is done and nothing is sent yet: a key that matches no pin ends the
      // request here, so the server never receives it.
      if (!completion->keyPins.empty() && !KeyMatches(handle, completion->keyPins)) {
        completion->keyRefused = true;
        if (!completion->closeStarted.exchange(true)) Api().closeHandle(handle);
      }
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      completion->Finish(true, 0, 0);
      break;
    case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
      completion->Finish(true, 0, information != nullptr ? *static_cast<DWORD*>(information) : 0);
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      completion->Finish(true, 0, information != nullptr ? *static_cast<DWORD*>(information) : 0);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      completion->Finish(true, 0, length);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      completion->Finish(false, static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError, 0);
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      completion->Finish(false, ERROR_WINHTTP_OPERATION_CANCELLED, 0);
      const std::shared_ptr<Completion> last = std::move(completion->self);  // may be the last owner
      break;
    }
    default:
      break;
  }
}

// ---- the seam's handles ----------------------------------------------------------------------

// A session, connection or request of ours. `raw` is null once closed; it is read and used only
// under `mutex`, so a close cannot come between the check and the call.
struct Object {
  std::mutex mutex;
  HINTERNET raw = nullptr;
  std::shared_ptr<Completion> completion;  // requests only
};

struct HandleTable {
  std::mutex mutex;
  uintptr_t lastValue = 0;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
};

HandleTable& Handles() {
  static auto* table = new HandleTable;  // used until the process ends, by any thread
  return *table;
}

WinHttpHandle Keep(std::shared_ptr<Object> object) {
  HandleTable& table = Handles();
  const std::lock_guard lock(table.mutex);
  const uintptr_t value = ++table.lastValue;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<WinHttpHandle>(value);
}

// The object of an open handle; null (and the last error set) for a closed or unknown one.
std::shared_ptr<Object> Find(WinHttpHandle handle) {
  HandleTable& table = Handles();
  const std::lock_guard lock(table.mutex);
  const auto value = reinterpret_cast<uintptr_t>(handle);
  const auto found = table.objects.find(value);
  if (found != table.objects.end()) return found->second;
  // Values are given out in order and never again: a past one not in the table was closed.
  Fail(value != 0 && value <= table.lastValue ? ERROR_WINHTTP_OPERATION_CANCELLED : ERROR_INVALID_HANDLE);
  return nullptr;
}

// Runs a call that completes at once on the open HINTERNET of `handle`.
template <class Call>
bool OnOpen(WinHttpHandle handle, Call call) {
  const std::shared_ptr<Object> object = Find(handle);
  if (object == nullptr) return false;
  const std::lock_guard lock(object->mutex);
  if (object->raw == nullptr) return Fail(ERROR_WINHTTP_OPERATION_CANCELLED);
  if (!call(object->raw)) return Fail(::GetLastError());
  return true;
}

// Issues an asynchronous call on a request under its lock and waits for its completion outside
// it. False with the call's error, or kErrorOperationCancelled when the request was closed.
template <class Issue>
bool Await(WinHttpHandle handle, Issue issue, DWORD* count = nullptr) {
  const std::shared_ptr<Object> object = Find(handle);
  if (object == nullptr) return false;
  if (object->completion == nullptr) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
  Completion& completion = *object->completion;
  {
    const std::lock_guard lock(object->mutex);
    if (object->raw == nullptr || completion.closeStarted) return Fail(ERROR_WINHTTP_OPERATION_CANCELLED);
    {
      const std::lock_guard state(completion.mutex);
      completion.finished = false;
    }
    if (!issue(object->raw, completion)) {
      const DWORD error = ::GetLastError();
      const std::lock_guard state(completion.mutex);
      completion.finished = true;
      return Fail(error);
    }
  }
  std::unique_lock state(completion.mutex);
  completion.changed.wait(state, [&] { return completion.finished; });
  if (completion.keyRefused) return Fail(ERROR_WINHTTP_SECURE_FAILURE);
  if (!completion.succeeded) return Fail(completion.error);
  if (count != nullptr) *count = completion.count;
  return true;
}

}  // namespace

bool WinHttpCheckPlatform() { return Api().complete && Api().checkPlatform(); }

bool WinHttpCrackUrl(const char16_t* url, uint32_t length, uint32_t flags, UrlComponents* components) {
  return Api().complete && Api().crackUrl(Wide(url), length, flags, components);
}

// The session runs asynchronously, whatever `flags` say, and reports to OnStatus; its
// connections and requests inherit both.
WinHttpHandle WinHttpOpen(const char16_t* userAgent, uint32_t accessType, const char16_t* proxyName,
                          const char16_t* proxyBypass, uint32_t flags) {
  if (!Api().complete) return nullptr;
  auto object = std::make_shared<Object>();
  object->raw = Api().open(Wide(userAgent), accessType, Wide(proxyName), Wide(proxyBypass), flags | WINHTTP_FLAG_ASYNC);
  if (object->raw == nullptr) return nullptr;
  if (Api().setStatusCallback(object->raw, &OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
      WINHTTP_INVALID_STATUS_CALLBACK) {
    Api().closeHandle(object->raw);
    return nullptr;
  }
  return Keep(std::move(object));
}

bool WinHttpSetTimeouts(WinHttpHandle session, int32_t resolveTimeout, int32_t connectTimeout,
                        int32_t sendTimeout, int32_t receiveTimeout) {
  return Api().complete && OnOpen(session, [&](HINTERNET raw) {
           return Api().setTimeouts(raw, resolveTimeout, connectTimeout, sendTimeout, receiveTimeout);
         });
}

WinHttpHandle WinHttpConnect(WinHttpHandle session, const char16_t* serverName, uint16_t port, uint32_t reserved) {
  if (!Api().complete) return nullptr;
  auto object = std::make_shared<Object>();
  if (!OnOpen(session, [&](HINTERNET raw) {
        object->raw = Api().connect(raw, Wide(serverName), port, reserved);
        return object->raw != nullptr;
      })) {
    return nullptr;
  }
  return Keep(std::move(object));
}

WinHttpHandle WinHttpOpenRequest(WinHttpHandle connection, const char16_t* verb, const char16_t* objectName,
                                 const char16_t* version, const char16_t* referrer,
                                 const char16_t* const* acceptTypes, uint32_t flags) {
  if (!Api().complete) return nullptr;
  auto object = std::make_shared<Object>();
  auto completion = std::make_shared<Completion>();
  if (!OnOpen(connection, [&](HINTERNET raw) {
        object->raw = Api().openRequest(
            raw, Wide(verb), Wide(objectName), Wide(version), Wide(referrer),
            const_cast<const wchar_t**>(reinterpret_cast<const wchar_t* const*>(acceptTypes)), flags);
        return object->raw != nullptr;
      })) {
    return nullptr;
  }
  // From here on WinHTTP reports this request's events with its completion record, which then
  // lives until the request's HANDLE_CLOSING.
  completion->self = completion;
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(completion.get());
  if (!Api().setOption(object->raw, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
    Api().closeHandle(object->raw);  // reported without the record, which therefore goes now
    completion->self.reset();
    return nullptr;
  }
  object->completion = std::move(completion);
  return Keep(std::move(object));
}

bool WinHttpSetCredentials(WinHttpHandle request, uint32_t authTargets, uint32_t authScheme,
                           const char16_t* userName, const char16_t* password, void* authParams) {
  return Api().complete && OnOpen(request, [&](HINTERNET raw) {
           return Api().setCredentials(raw, authTargets, authScheme, Wide(userName), Wide(password), authParams);
         });
}

bool WinHttpSetOption(WinHttpHandle handle, uint32_t option, void* buffer, uint32_t bufferLength) {
  if (!Api().complete) return false;
  if (option == kOptionServerKeyPins) {
    const std::shared_ptr<Object> object = Find(handle);
    if (object == nullptr || object->completion == nullptr || buffer == nullptr || bufferLength == 0) return false;
    std::wstring pins(bufferLength / sizeof(wchar_t), L'\0');
    std::memcpy(pins.data(), buffer, pins.size() * sizeof(wchar_t));
    const std::lock_guard lock(object->mutex);
    object->completion->keyPins = std::move(pins);  // read by the callback only once a send is under way
    return true;
  }
  return OnOpen(handle, [&](HINTERNET raw) { return Api().setOption(raw, option, buffer, bufferLength); });
}

bool WinHttpAddRequestHeaders(WinHttpHandle request, const char16_t* headers, uint32_t headersLength,
                              uint32_t modifiers) {
  return Api().complete && OnOpen(request, [&](HINTERNET raw) {
           return Api().addRequestHeaders(raw, Wide(headers), headersLength, modifiers);
         });
}

// With key pins the body goes after the send has completed and the key was found among them:
// Wine's WinHTTP goes on sending when the request is closed in WINHTTP_CALLBACK_STATUS_SENDING_REQUEST
// (Windows stops), so there the pin check keeps at least the body, the user's link, from a
// server with another key.
bool WinHttpSendRequest(WinHttpHandle request, const char16_t* headers, uint32_t headersLength,
                        const void* optional, uint32_t optionalLength, uint32_t totalLength, uintptr_t /*context*/) {
  if (!Api().complete) return false;
  bool pinned = false;
  const bool sent = Await(request, [&](HINTERNET raw, Completion& completion) {
    // WinHTTP reads the body while the send is pending: it must outlive the caller's.
    const auto* bytes = static_cast<const char*>(optional);
    completion.body.assign(bytes, bytes + (optional != nullptr ? optionalLength : 0));
    pinned = !completion.keyPins.empty() && !completion.body.empty();
    return Api().sendRequest(raw, Wide(headers), headersLength,
                             completion.body.empty() || pinned ? nullptr : completion.body.data(),
                             pinned ? 0 : static_cast<DWORD>(completion.body.size()), totalLength,
                             reinterpret_cast<DWORD_PTR>(&completion));
  });
  if (!sent || !pinned) return sent;
  return Await(request, [&](HINTERNET raw, Completion& completion) {
    if (completion.keyRefused) {
      ::SetLastError(ERROR_WINHTTP_SECURE_FAILURE);
      return false;
    }
    return Api().writeData(raw, completion.body.data(), static_cast<DWORD>(completion.body.size()), nullptr) != FALSE;
  });
}

bool WinHttpReceiveResponse(WinHttpHandle request, void* reserved) {
  return Api().complete &&
         Await(request, [&](HINTERNET raw, Completion&) { return Api().receiveResponse(raw, reserved); });
}

bool WinHttpQueryDataAvailable(WinHttpHandle request, uint32_t* bytesAvailable) {
  DWORD count = 0;
  const bool ok = Api().complete &&
                  Await(request, [&](HINTERNET raw, Completion&) { return Api().queryDataAvailable(raw, nullptr); },
                        &count);
  if (ok && bytesAvailable != nullptr) *bytesAvailable = count;
  return ok;
}

bool WinHttpReadData(WinHttpHandle request, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
  if (!Api().complete) return false;
  std::shared_ptr<Completion> completion;
  DWORD count = 0;
  const bool ok = Await(
      request,
      [&](HINTERNET raw, Completion& c) {
        // WinHTTP writes while the read is pending: into the record's buffer, not the caller's.
        c.buffer.assign(bytesToRead, 0);
        completion = c.self;
        return Api().readData(raw, c.buffer.data(), bytesToRead, nullptr);
      },
      &count);
  if (!ok) return false;
  count = std::min<DWORD>(count, bytesToRead);
  if (count > 0 && completion != nullptr) std::memcpy(buffer, completion->buffer.data(), count);
  if (bytesRead != nullptr) *bytesRead = count;
  return true;
}

bool WinHttpQueryHeaders(WinHttpHandle request, uint32_t infoLevel, const char16_t* name, void* buffer,
                         uint32_t* bufferLength, uint32_t* index) {
  if (!Api().complete) return false;
  DWORD length = bufferLength != nullptr ? *bufferLength : 0;
  DWORD position = index != nullptr ? *index : 0;
  const bool ok = OnOpen(request, [&](HINTERNET raw) {
    return Api().queryHeaders(raw, infoLevel, Wide(name), buffer, &length, index != nullptr ? &position : nullptr);
  });
  if (bufferLength != nullptr) *bufferLength = length;
  if (index != nullptr) *index = position;
  return ok;
}

// Any thread: the HINTERNET is closed under the object's lock, and a call waiting on the request
// is given up at once (its completion record stays for WinHTTP until HANDLE_CLOSING).
bool WinHttpCloseHandle(WinHttpHandle handle) {
  if (!Api().complete) return false;
  std::shared_ptr<Object> object;
  {
    HandleTable& table = Handles();
    const std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end()) return Fail(ERROR_INVALID_HANDLE);
    object = std::move(found->second);
    table.objects.erase(found);
  }
  {
    const std::lock_guard lock(object->mutex);
    const HINTERNET raw = std::exchange(object->raw, nullptr);
    const bool closeHere = object->completion == nullptr || !object->completion->closeStarted.exchange(true);
    if (raw != nullptr && closeHere) Api().closeHandle(raw);
  }
  if (object->completion != nullptr) object->completion->Finish(false, ERROR_WINHTTP_OPERATION_CANCELLED, 0);
  return true;
}

uint32_t GetLastError() { return lastError; }

}  // namespace brisel::platform
