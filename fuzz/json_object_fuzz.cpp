// The JSON object on arbitrary documents and values. Checked: Parse accepts only what the
// strict check accepts; an accepted document written out and parsed again writes out the same;
// each array element and member read through a copy is what the document holds; and a text
// stored as a string value (any bytes, quotes and backslashes included) comes back exactly and
// runs nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "encoding/code_page_conversions.h"
#include "fuzz/fuzz_check.h"
#include "json/json_object.h"
#include "json/json_text.h"
#include "values/core_operations.h"
#include "values/text.h"
#include "values/text_operations.h"
#include "values/wide_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  FuzzedDataProvider in(data, size);
  const Text value(in.ConsumeRandomLengthString(24));
  const Text document(in.ConsumeRemainingBytesAsString());
  const std::string detail = "document " + Shown(document.View().substr(0, 300));

  JsonObject root;
  const bool parsed = root.Parse(document);
  FUZZ_CHECK(!parsed || IsJsonText(ToUtf16String(document)), detail + " parsed but is no JSON text");
  if (!parsed) return 0;

  const Text written = root.ToJson();
  JsonObject again;
  FUZZ_CHECK(again.Parse(written), detail + " wrote " + Shown(written.View().substr(0, 300)));
  FUZZ_CHECK(again.ToJson() == written, detail + " wrote " + Shown(written.View().substr(0, 300)) + " then " +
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
    if (Utf16ToAnsi(AnsiToUtf16(value)) == value) {
      FUZZ_CHECK(root.SetValue("fuzzValue", value, false) || value.IsEmpty(), detail + " value " + Shown(value.View()));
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
