// This build's code-page calls against the reference table that the Windows build made: every
// single byte and double-byte code of code page 936, every UTF-16 unit written back, composed
// pairs, surrogates, and UTF-8 that is malformed in every way a decoder has to take a side on.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/encoding/code_page_table.h"

namespace brisel::code_page_table {
namespace {

class CodePageTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(BRISEL_CODE_PAGE_TABLE, std::ios::binary);
    ASSERT_TRUE(in) << "cannot open " << BRISEL_CODE_PAGE_TABLE;
    std::string error;
    ASSERT_TRUE(Read(in, reference_, error)) << error;
  }
  static std::vector<Probe> reference_;
};
std::vector<Probe> CodePageTable::reference_;

TEST_F(CodePageTable, CoversEveryInput) {
  const std::vector<Probe> inputs = AllInputs();
  ASSERT_EQ(reference_.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    ASSERT_TRUE(reference_[i].kind == inputs[i].kind && reference_[i].input == inputs[i].input)
        << "entry " << i << ": " << Describe(reference_[i]) << " where the input of " << Describe(inputs[i])
        << " belongs; make the table again";
  }
}

TEST_F(CodePageTable, EveryEntryConvertsAsOnWindows) {
  int mismatches = 0;
  for (const Probe& expected : reference_) {
    const Probe got{expected.kind, expected.input, code_page_table::Run(expected.kind, expected.input)};
    if (got == expected) continue;
    // Report the first few in full; one fault usually shows in many entries.
    if (++mismatches <= 20) ADD_FAILURE() << "want " << Describe(expected) << "\n got " << Describe(got);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace brisel::code_page_table
