#include "values/byte_set.h"

namespace brisel {

ByteSet::ByteSet(const void* bytes, std::size_t count) {
  if (count > 0) Append(bytes, count);
}

ByteSet ByteSet::Zeroed(std::size_t count) {
  ByteSet set;
  set.bytes_.resize(count);
  return set;
}

void ByteSet::Append(const void* bytes, std::size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), p, p + count);
}

}  // namespace brisel
