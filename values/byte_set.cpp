/*
 * Builds and grows ByteSet storage, checking each requested size against kMaxValueLength first, so
 * an oversized request ends the program before anything is allocated or copied.
 */
#include "values/byte_set.h"

namespace brisel {

ByteSet::ByteSet(const void* bytes, std::size_t count) {
  if (count > 0) Append(bytes, count);
}

ByteSet ByteSet::Zeroed(std::size_t count) {
  CheckValueGrowth(0, count);
  ByteSet set;
  set.bytes_.resize(count);
  return set;
}

void ByteSet::Append(const void* bytes, std::size_t count) {
  // Checked against the current length, so appending 10 bytes to 0x7FFFFFFA reports a failed
  // request instead of growing.
  CheckValueGrowth(bytes_.size(), count);
  const auto* p = static_cast<const uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), p, p + count);
}

void ByteSet::Reserve(std::size_t n) {
  CheckValueGrowth(0, n);
  bytes_.reserve(n);
}

}  // namespace brisel
