#pragma once
// Code-page conversion of the platform: the two Win32 functions with the arguments the
// program's conversions pass. Windows calls the real ones; Linux has a stand-in that gives
// the same results.
#include <cstdint>

namespace brisel::platform {

inline constexpr uint32_t kCodePage936 = 936;         // CP_GBK of Windows: GBK
inline constexpr uint32_t kCodePageUtf8 = 65001;     // CP_UTF8
inline constexpr uint32_t kCompositeCheck = 0x0200;  // WC_COMPOSITECHECK

// As Win32: srcLength -1 means zero-terminated (the terminator is converted and counted);
// dstCount 0 asks for the needed count. Returns the count of units written or needed, 0 on failure.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* src, int srcLength,
                        char16_t* dst, int dstCount);
int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* src, int srcLength,
                        char* dst, int dstCount, const char* defaultChar, int* usedDefaultChar);

}  // namespace brisel::platform
