// The stream takes a body as a byte array (lower bound 1, which the runtime's arrays all have).
#include <gtest/gtest.h>

#include "automation/automation.h"
#include "platform/linux/automation/component.h"
#include "tests/support/bytes.h"

namespace brisel {
namespace {

TEST(ByteArrayLayout, HoldsTheBytes) {
  const char* cases[] = {"00 61 FF", ""};
  for (const char* hex : cases) {
    SCOPED_TRACE(hex);
    const ByteSet bytes = BytesFromHex(hex);
    Variant value;
    VariantAssign(value, bytes);
    const auto* array = std::get_if<platform::ByteArray>(&value.Get()->data);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ByteSet(array->bytes.data(), array->bytes.size()), bytes);
  }
}

}  // namespace
}  // namespace brisel
