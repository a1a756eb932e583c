// WinHTTP of Windows, bound by name from "Winhttp.dll" at first use so that the executable does
// not import it. When the DLL or any of the fifteen functions cannot be had, the platform check
// gives false and every other function fails.
#include "platform/winhttp.h"

#include <windows.h>

#include "platform/ownership.h"

namespace brisel::platform {

namespace {

using UniqueModule = UniqueHandle<HMODULE, &FreeLibrary>;

using HandleRaw = void*;
using CheckPlatformFn = BOOL(WINAPI*)();
using CrackUrlFn = BOOL(WINAPI*)(const wchar_t*, DWORD, DWORD, void*);
using OpenFn = HandleRaw(WINAPI*)(const wchar_t*, DWORD, const wchar_t*, const wchar_t*, DWORD);
using SetTimeoutsFn = BOOL(WINAPI*)(HandleRaw, int, int, int, int);
using ConnectFn = HandleRaw(WINAPI*)(HandleRaw, const wchar_t*, WORD, DWORD);
using OpenRequestFn = HandleRaw(WINAPI*)(HandleRaw, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                                         const wchar_t**, DWORD);
using SetCredentialsFn = BOOL(WINAPI*)(HandleRaw, DWORD, DWORD, const wchar_t*, const wchar_t*, void*);
using SetOptionFn = BOOL(WINAPI*)(HandleRaw, DWORD, void*, DWORD);
using AddRequestHeadersFn = BOOL(WINAPI*)(HandleRaw, const wchar_t*, DWORD, DWORD);
using SendRequestFn = BOOL(WINAPI*)(HandleRaw, const wchar_t*, DWORD, void*, DWORD, DWORD, DWORD_PTR);
using ReceiveResponseFn = BOOL(WINAPI*)(HandleRaw, void*);
using QueryDataAvailableFn = BOOL(WINAPI*)(HandleRaw, DWORD*);
using ReadDataFn = BOOL(WINAPI*)(HandleRaw, void*, DWORD, DWORD*);
using QueryHeadersFn = BOOL(WINAPI*)(HandleRaw, DWORD, const wchar_t*, void*, DWORD*, DWORD*);
using CloseHandleFn = BOOL(WINAPI*)(HandleRaw);

struct Functions {
  UniqueModule module;
  CheckPlatformFn checkPlatform = nullptr;
  CrackUrlFn crackUrl = nullptr;
  OpenFn open = nullptr;
  SetTimeoutsFn setTimeouts = nullptr;
  ConnectFn connect = nullptr;
  OpenRequestFn openRequest = nullptr;
  SetCredentialsFn setCredentials = nullptr;
  SetOptionFn setOption = nullptr;
  AddRequestHeadersFn addRequestHeaders = nullptr;
  SendRequestFn sendRequest = nullptr;
  ReceiveResponseFn receiveResponse = nullptr;
  QueryDataAvailableFn queryDataAvailable = nullptr;
  ReadDataFn readData = nullptr;
  QueryHeadersFn queryHeaders = nullptr;
  CloseHandleFn closeHandle = nullptr;
  bool complete = false;  // every function was found
};

template <class Fn>
bool Bind(HMODULE module, const char* name, Fn& target) {
  target = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return target != nullptr;
}

// The functions, bound on the first call; all null when the DLL or a function is missing.
const Functions& Api() {
  static const Functions functions = [] {
    Functions f;
    f.module.Reset(LoadLibraryW(L"Winhttp.dll"));
    if (!f.module) return f;
    const HMODULE m = f.module.Get();
    const bool all = Bind(m, "WinHttpCheckPlatform", f.checkPlatform) & Bind(m, "WinHttpCrackUrl", f.crackUrl) &
                     Bind(m, "WinHttpOpen", f.open) & Bind(m, "WinHttpSetTimeouts", f.setTimeouts) &
                     Bind(m, "WinHttpConnect", f.connect) & Bind(m, "WinHttpOpenRequest", f.openRequest) &
                     Bind(m, "WinHttpSetCredentials", f.setCredentials) &
                     Bind(m, "WinHttpSetOption", f.setOption) &
                     Bind(m, "WinHttpAddRequestHeaders", f.addRequestHeaders) &
                     Bind(m, "WinHttpSendRequest", f.sendRequest) &
                     Bind(m, "WinHttpReceiveResponse", f.receiveResponse) &
                     Bind(m, "WinHttpQueryDataAvailable", f.queryDataAvailable) &
                     Bind(m, "WinHttpReadData", f.readData) & Bind(m, "WinHttpQueryHeaders", f.queryHeaders) &
                     Bind(m, "WinHttpCloseHandle", f.closeHandle);
    f.complete = all;
    return f;
  }();
  return functions;
}

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
HandleRaw Raw(WinHttpHandle handle) { return handle; }
WinHttpHandle Own(HandleRaw handle) { return static_cast<WinHttpHandle>(handle); }

static_assert(sizeof(wchar_t) == sizeof(char16_t));
// The record goes to the platform as it is: it must be laid out as URL_COMPONENTS.
static_assert(sizeof(UrlComponents) == 15 * sizeof(DWORD) || sizeof(void*) != 4);

}  // namespace

bool WinHttpCheckPlatform() { return Api().complete && Api().checkPlatform(); }

bool WinHttpCrackUrl(const char16_t* url, uint32_t length, uint32_t flags, UrlComponents* components) {
  return Api().complete && Api().crackUrl(Wide(url), length, flags, components);
}

WinHttpHandle WinHttpOpen(const char16_t* userAgent, uint32_t accessType, const char16_t* proxyName,
                          const char16_t* proxyBypass, uint32_t flags) {
  if (!Api().complete) return nullptr;
  return Own(Api().open(Wide(userAgent), accessType, Wide(proxyName), Wide(proxyBypass), flags));
}

bool WinHttpSetTimeouts(WinHttpHandle session, int32_t resolveTimeout, int32_t connectTimeout,
                        int32_t sendTimeout, int32_t receiveTimeout) {
  return Api().complete && Api().setTimeouts(Raw(session), resolveTimeout, connectTimeout, sendTimeout, receiveTimeout);
}

WinHttpHandle WinHttpConnect(WinHttpHandle session, const char16_t* serverName, uint16_t port, uint32_t reserved) {
  if (!Api().complete) return nullptr;
  return Own(Api().connect(Raw(session), Wide(serverName), port, reserved));
}

WinHttpHandle WinHttpOpenRequest(WinHttpHandle connection, const char16_t* verb, const char16_t* objectName,
                                 const char16_t* version, const char16_t* referrer,
                                 const char16_t* const* acceptTypes, uint32_t flags) {
  if (!Api().complete) return nullptr;
  return Own(Api().openRequest(Raw(connection), Wide(verb), Wide(objectName), Wide(version), Wide(referrer),
                               const_cast<const wchar_t**>(reinterpret_cast<const wchar_t* const*>(acceptTypes)),
                               flags));
}

bool WinHttpSetCredentials(WinHttpHandle request, uint32_t authTargets, uint32_t authScheme,
                           const char16_t* userName, const char16_t* password, void* authParams) {
  return Api().complete &&
         Api().setCredentials(Raw(request), authTargets, authScheme, Wide(userName), Wide(password), authParams);
}

bool WinHttpSetOption(WinHttpHandle handle, uint32_t option, void* buffer, uint32_t bufferLength) {
  return Api().complete && Api().setOption(Raw(handle), option, buffer, bufferLength);
}

bool WinHttpAddRequestHeaders(WinHttpHandle request, const char16_t* headers, uint32_t headersLength,
                              uint32_t modifiers) {
  return Api().complete && Api().addRequestHeaders(Raw(request), Wide(headers), headersLength, modifiers);
}

bool WinHttpSendRequest(WinHttpHandle request, const char16_t* headers, uint32_t headersLength,
                        const void* optional, uint32_t optionalLength, uint32_t totalLength, uintptr_t context) {
  return Api().complete && Api().sendRequest(Raw(request), Wide(headers), headersLength, const_cast<void*>(optional),
                                             optionalLength, totalLength, context);
}

bool WinHttpReceiveResponse(WinHttpHandle request, void* reserved) {
  return Api().complete && Api().receiveResponse(Raw(request), reserved);
}

bool WinHttpQueryDataAvailable(WinHttpHandle request, uint32_t* bytesAvailable) {
  DWORD count = 0;
  const bool ok = Api().complete && Api().queryDataAvailable(Raw(request), &count);
  if (bytesAvailable != nullptr) *bytesAvailable = count;
  return ok;
}

bool WinHttpReadData(WinHttpHandle request, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
  DWORD count = 0;
  const bool ok = Api().complete && Api().readData(Raw(request), buffer, bytesToRead, &count);
  if (bytesRead != nullptr) *bytesRead = count;
  return ok;
}

bool WinHttpQueryHeaders(WinHttpHandle request, uint32_t infoLevel, const char16_t* name, void* buffer,
                         uint32_t* bufferLength, uint32_t* index) {
  if (!Api().complete) return false;
  DWORD length = bufferLength != nullptr ? *bufferLength : 0;
  DWORD position = index != nullptr ? *index : 0;
  const bool ok = Api().queryHeaders(Raw(request), infoLevel, Wide(name), buffer, &length,
                                     index != nullptr ? &position : nullptr);
  if (bufferLength != nullptr) *bufferLength = length;
  if (index != nullptr) *index = position;
  return ok;
}

bool WinHttpCloseHandle(WinHttpHandle handle) { return Api().complete && Api().closeHandle(Raw(handle)); }

}  // namespace brisel::platform
