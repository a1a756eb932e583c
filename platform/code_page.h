#pragma once
// Code-page conversion of the platform: the two Win32 functions with the arguments the
// program's conversions pass. Windows calls the real ones; Linux has a stand-in that gives
// the same results.
#include <cstdint>

namespace brisel::platform {

inline constexpr uint32_t CP_GBK = 936;
inline constexpr uint32_t CP_UTF8 = 65001;
inline constexpr uint32_t WC_COMPOSITECHECK = 0x00000200;

// As Win32: srcLength -1 means zero-terminated (the terminator is converted and counted);
// dstCount 0 asks for the needed count. Returns the count of units written or needed, 0 on failure.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* src, int srcLength,
                        char16_t* dst, int dstCount);
int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* src, int srcLength,
                        char* dst, int dstCount, const char* defaultChar, int* usedDefaultChar);

}  // namespace brisel::platform
