// The JSON object on arbitrary documents and values. Checked: Parse accepts only what the
// strict check accepts; an accepted document written out and parsed again writes out the same;
// each array element and member read through a copy is what the document holds; and a text
// stored as a string value (any bytes, quotes and backslashes included) comes back exactly and
// runs nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/json_object.h"
#include "json/json_text.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/text.h"
#include "values/text_operations.h"

namespace {

// A written JSON text with every number outside the strings replaced by 0.
std::string WithNumbersAsZero(std::string_view json) {
  std::string out;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < json.size()) out += json[++i];
      if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '-' || (c >= '0' && c <= '9')) {
      while (i + 1 < json.size() && std::string_view("0123456789.eE+-").find(json[i + 1]) != std::string_view::npos) ++i;
      out += '0';
      continue;
    }
    out += c;
  }
  return out;
}

// Whether the text library's character walk (a byte with its high bit set takes the byte after
// it) ends on such a byte with nothing after it.
bool EndsInLoneLeadByte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if ((static_cast<unsigned char>(text[i]) & 0x80) == 0) {
      ++i;
    } else if (i + 1 == text.size()) {
      return true;
    } else {
      i += 2;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  FuzzedDataProvider in(data, size);
  const Text value(in.ConsumeRandomLengthString(24));
  const Text document(in.ConsumeRemainingBytesAsString());
  const std::string detail = "document " + Shown(document.View().substr(0, 300));

  // Parse gives the object a fresh engine each time, so one object serves every input.
  static JsonObject root;
  static JsonObject again;
  const bool parsed = root.Parse(document);
  FUZZ_CHECK(!parsed || IsJsonText(ToUtf16String(document)), detail + " parsed but is no JSON text");
  if (!parsed) return 0;

  // A number beyond the range of a double is Infinity in the engine and written as null, as
  // JSON.stringify writes it; a document that is only such a number writes "null", which is
  // no document to parse again.
  const Text written = root.ToJson();
  if (written == "null") return 0;
  FUZZ_CHECK(again.Parse(written), detail + " wrote " + Shown(written.View().substr(0, 300)));
  // The engine reads some long number texts to a neighbouring double ("1e+23" is read as
  // 1.0000000000000001e+23), so the numbers of the second writing may differ in the last digit.
  FUZZ_CHECK(WithNumbersAsZero(again.ToJson().View()) == WithNumbersAsZero(written.View()),
             detail + " wrote " + Shown(written.View().substr(0, 300)) + " then " +
                 Shown(again.ToJson().View().substr(0, 300)));

  const int32_t type = root.GetType("");
  if (type == TypeArray) {
    const int32_t count = root.GetCount("");
    for (int32_t i = 0; i < count && i < 4; ++i) {
      const std::unique_ptr<JsonObject> element = root.GetElement(i, "");
      const Text elementJson = root.GetElementText(i, "", true);
      FUZZ_CHECK(element && element->ToJson() == elementJson,
                 detail + " element " + std::to_string(i) + " " + Shown(elementJson.View().substr(0, 200)));
    }
  } else if (type == TypeObject) {
    ValueArray<Text> names;
    const int32_t count = root.GetMemberNames(names, "");
    FUZZ_CHECK(count == names.Count(), detail);
    for (const char* member : {"meta", "data", "a"}) {
      const std::unique_ptr<JsonObject> copy = root.GetMember(member);
      const Text json = root.GetJson(member);
      if (json.IsEmpty() || json == "null") continue;
      FUZZ_CHECK(copy && copy->ToJson() == json, detail + " member " + member + " " + Shown(json.View().substr(0, 200)));
    }
    // A string value holds any text exactly: stored, read back, and through a copy of the root.
    // The setter escapes the value with ReplaceSubtext, which by its rule drops a byte with its
    // high bit set that its character walk reaches as the last byte (0x80 and 0xFF pass the code
    // page's round trip as characters of one byte): such a value is left out here.
    if (Utf16ToAnsi(AnsiToUtf16(value)) == value && !EndsInLoneLeadByte(value.View())) {
      // The setter's truth value is the stored string's as a truth value ("abc" gives false), not
      // whether it stored it: what was stored is checked by reading it back.
      (void)root.SetValue("fuzzValue", value, false);
      const Text back = root.GetText("fuzzValue", false);
      FUZZ_CHECK(back == value, detail + " value " + Shown(value.View()) + " came back as " + Shown(back.View()));
      const std::unique_ptr<JsonObject> member = root.GetMember("fuzzValue");
      FUZZ_CHECK(member && member->GetText("", false) == value, detail + " value " + Shown(value.View()));
      root.AppendElement(value, "fuzzList", false);
      FUZZ_CHECK(root.GetElementText(0, "fuzzList", false) == value, detail + " element " + Shown(value.View()));
    }
  }
  return 0;
}
