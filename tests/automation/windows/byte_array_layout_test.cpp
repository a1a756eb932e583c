// The stream takes a body as a SAFEARRAY of bytes: one dimension, lower bound 1.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "automation/automation.h"
#include "tests/support/bytes.h"

namespace brisel {
namespace {

TEST(ByteArrayLayout, IsOneDimensionOfBytesFromIndexOne) {
  // The empty case checks the layout of an array with no elements, where the lower bound is still
  // 1 and the upper bound is 0.
  const char* cases[] = {"00 61 FF", ""};
  for (const char* hex : cases) {
    SCOPED_TRACE(hex);
    const ByteSet bytes = BytesFromHex(hex);
    Variant value;
    VariantAssign(value, bytes);
    // The Variant's storage is read as a VARIANT so that the array handed to the stream can be
    // inspected with the SAFEARRAY calls.
    const auto* variant = reinterpret_cast<const VARIANT*>(value.Get());
    ASSERT_EQ(V_VT(variant), VT_ARRAY | VT_UI1);
    SAFEARRAY* array = V_ARRAY(variant);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    LONG lower = 0, upper = 0;
    ASSERT_HRESULT_SUCCEEDED(SafeArrayGetLBound(array, 1, &lower));
    ASSERT_HRESULT_SUCCEEDED(SafeArrayGetUBound(array, 1, &upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, bytes.Length());
    // Indices run from 1 to upper, so index i holds byte i-1; for "00 61 FF", index 3 holds 0xFF.
    for (LONG i = 1; i <= upper; ++i) {
      unsigned char byte = 0;
      ASSERT_HRESULT_SUCCEEDED(SafeArrayGetElement(array, &i, &byte));
      EXPECT_EQ(byte, bytes.Data()[i - 1]);
    }
  }
}

}  // namespace
}  // namespace brisel
