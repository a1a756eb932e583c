/*
 * Thin wrappers over the Win32 code-page conversions that take char16_t text in place of wchar_t,
 * with sizes and return values as the system functions define them.
 */
#include "platform/code_page.h"

#include <windows.h>

namespace brisel::platform {

int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* src, int srcLength, char16_t* dst,
                        int dstCount) {
  return ::MultiByteToWideChar(codePage, flags, src, srcLength, reinterpret_cast<wchar_t*>(dst), dstCount);
}

int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* src, int srcLength, char* dst,
                        int dstCount, const char* defaultChar, int* usedDefaultChar) {
  // The system's BOOL is reported as 0 or 1. When the caller passes no flag pointer, none is
  // passed on to the system.
  BOOL used = FALSE;
  const int n = ::WideCharToMultiByte(codePage, flags, reinterpret_cast<const wchar_t*>(src), srcLength, dst,
                                      dstCount, defaultChar, usedDefaultChar != nullptr ? &used : nullptr);
  if (usedDefaultChar != nullptr) *usedDefaultChar = used ? 1 : 0;
  return n;
}

}  // namespace brisel::platform
