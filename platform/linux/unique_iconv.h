#pragma once
// An iconv conversion descriptor, closed with its owner.
#include <iconv.h>

#include "platform/ownership.h"

namespace brisel::platform {

inline iconv_t InvalidIconv() { return reinterpret_cast<iconv_t>(-1); }
using UniqueIconv = UniqueHandle<iconv_t, iconv_close, InvalidIconv>;

}  // namespace brisel::platform
