/*
 * Joins texts or byte sets into one new value, summing the parts' lengths first so the result is
 * reserved once before any bytes are copied, and orders two texts by their bytes. The variadic
 * overloads in the header gather their arguments into the list forms defined here.
 */
#include "values/core_operations.h"

#include <cstring>

namespace brisel {

Text ConcatTexts(std::initializer_list<TextView> parts) {
  std::size_t total = 0;
  for (const TextView part : parts) total += part.View().size();
  Text result;
  result.Reserve(total);
  for (const TextView part : parts) result.Append(part.View());
  return result;
}

ByteSet ConcatByteSets(std::initializer_list<const ByteSet*> parts) {
  std::size_t total = 0;
  for (const ByteSet* part : parts) total += static_cast<std::size_t>(part->Length());
  ByteSet result;
  // With every part empty, the empty set is returned without reserving any storage.
  if (total == 0) return result;
  result.Reserve(total);
  for (const ByteSet* part : parts) {
    if (!part->IsEmpty()) result.Append(part->Data(), static_cast<std::size_t>(part->Length()));
  }
  return result;
}

int32_t CompareTextBytes(TextView a, TextView b) {
  const std::size_t na = static_cast<std::size_t>(a.Length());
  const std::size_t nb = static_cast<std::size_t>(b.Length());
  const int c = std::memcmp(a.Data(), b.Data(), na < nb ? na : nb);  // memcmp compares unsigned bytes
  // Example: "ab" against "abc" compares two bytes equal, so the lengths decide and the result is
  // -1.
  if (c != 0) return c < 0 ? -1 : 1;
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

bool ByteSetsEqual(const ByteSet& a, const ByteSet& b) { return a == b; }

}  // namespace brisel
