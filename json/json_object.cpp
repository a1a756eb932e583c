#include "json/json_object.h"

#include <string>

#include "json/json_text.h"
#include "json/script_prelude.h"
#include "values/code_page_conversions.h"
#include "values/core_operations.h"
#include "values/text_operations.h"

namespace brisel {

namespace {

// Each placeholder character U+2400 of a result becomes one backslash.
constexpr const char* kPlaceholdersToBackslashes = ".replace(str_reg, '\\\\')";

// Plain text as the body of a single-quoted script string: the engine reads it back as exactly
// these characters.
Text QuotedForScript(TextView value) {
  Text escaped = ReplaceSubtext(value, "\\", "\\\\", 1, std::nullopt, true);
  escaped = ReplaceSubtext(escaped, "'", "\\'", 1, std::nullopt, true);
  escaped = ReplaceSubtext(escaped, "\"", "\\\"", 1, std::nullopt, true);
  escaped = ReplaceSubtext(escaped, "\r", "\\r", 1, std::nullopt, true);
  escaped = ReplaceSubtext(escaped, "\n", "\\n", 1, std::nullopt, true);
  return escaped;
}

}  // namespace

JsonObject::JsonObject() {
  // One initialisation per object, ended by its Destroy, so COM stays initialised while any
  // object (and so any engine) lives.
  CoInitialize();
  InitEngine();
}

JsonObject::~JsonObject() { JsonObject::Destroy(); }

void JsonObject::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  ClearObject(engine_);
  CoUninitialize();
}

std::unique_ptr<JsonObject> JsonObject::Clone() const {
  // The copy initialises COM for itself, so that it may be destroyed before or after this one.
  std::unique_ptr<JsonObject> copy(new JsonObject(CloneTag{}));
  CoInitialize();
  copy->rootName_ = rootName_;
  CopyObject(copy->engine_, Engine());
  return copy;
}

void JsonObject::InitEngine() {
  if (destroyed_) return;
  if (!CreateObject(engine_, "MSScriptControl.ScriptControl")) return;
  WriteProperty(engine_, "Language", "JavaScript");
  // Every engine takes the prelude; it is converted for the engines once.
  static const Variant prelude = [] {
    Variant converted;
    VariantAssign(converted, ScriptPrelude());
    return converted;
  }();
  (void)CallBoolMethod(engine_, "AddCode", prelude);
  (void)CallBoolMethod(engine_, "Eval",
                       ConcatTexts("var ", rootName_,
                                   " = {}, str_Code = String.fromCharCode(9216), str_reg = new RegExp(str_Code, 'g')"));
  untouched_ = true;
}

bool JsonObject::Parse(TextView jsonText) {
  if (IsEmptyObject(engine_)) return false;
  // An engine that nothing has used since it was made is as fresh as a new one.
  if (!untouched_) {
    ClearObject(engine_);
    InitEngine();
    if (IsEmptyObject(engine_)) return false;
  }
  untouched_ = false;
  (void)CallBoolMethod(engine_, "Eval", ConcatTexts("var ", rootName_, " = null"));
  // The text is checked here, as the engine will read it, and reaches the engine only as a
  // literal that cannot run code; a text that is not JSON leaves the root null.
  std::string literal;
  if (!JsonTextToScriptLiteral(ToUtf16String(jsonText), literal)) return false;
  (void)CallBoolMethod(engine_, "AddCode", ConcatTexts("var ", rootName_, " = ", Text(literal)));
  return CallBoolMethod(engine_, "Eval", ConcatTexts(rootName_, " != null"));
}

bool JsonObject::Clear() { return CallBoolMethod(Engine(), "Eval", ConcatTexts(rootName_, " = {}")); }

Text JsonObject::ToJson() const {
  return CallTextMethod(Engine(), "Eval", ConcatTexts("JSON.stringify(", rootName_, ")", kPlaceholdersToBackslashes));
}

Text JsonObject::Resolved(TextView path) const {
  Text resolved(path);
  (void)ResolvePath(resolved);
  return resolved;
}

bool JsonObject::ResolvePath(Text& path) const {
  if (TextStartsWith(path, rootName_) && CallBoolMethod(Engine(), "Eval", ConcatTexts(path, " != null"))) {
    return true;
  }
  if (CompareTextBytes(path, "") == 0) {
    path = rootName_;
  } else if (TextStartsWith(path, "[")) {
    path = ConcatTexts(rootName_, path);
  } else {
    path = ConcatTexts(rootName_, ".", path);
  }
  return CallBoolMethod(Engine(), "Eval", ConcatTexts(path, " != null"));
}

bool JsonObject::SetValue(TextView path, TextView value, bool asJson) {
  Text p(path);
  const bool exists = ResolvePath(p);
  if (asJson) {
    const Text json = value.IsEmpty() ? Text("{}") : Text(value);
    if (exists) return CallBoolMethod(Engine(), "Eval", ConcatTexts(p, " = get__extend(", p, ", ", json, ")"));
    return CallBoolMethod(Engine(), "Eval", ConcatTexts(p, " = eval(", json, ")"));
  }
  return CallBoolMethod(Engine(), "Eval",
                        ConcatTexts(p, " = '", QuotedForScript(value), "'.replace(/\\\\/g, str_Code)"));
}

bool JsonObject::AssignJson(TextView path, TextView expression) {
  return CallBoolMethod(Engine(), "Eval", ConcatTexts(Resolved(path), " = eval(", expression, ")"));
}

int32_t JsonObject::GetType(TextView path) const {
  const Text p = Resolved(path);
  if (CallBoolMethod(Engine(), "Eval", ConcatTexts(p, " == null"))) return TypeNull;
  const Text kind = CallTextMethod(Engine(), "Eval", ConcatTexts("Object.prototype.toString.call(", p, ")"));
  struct Known {
    const char* name;
    JsonType type;
  };
  static constexpr Known kKnown[] = {{"[object String]", TypeString},
                                     {"[object Array]", TypeArray},
                                     {"[object Object]", TypeObject},
                                     {"[object Number]", TypeNumber},
                                     {"[object Boolean]", TypeBoolean}};
  for (const Known& known : kKnown) {
    if (CompareTextBytes(kind, known.name) == 0) return known.type;
  }
  return TypeOther;
}

Text JsonObject::GetText(TextView path, bool asJson) const {
  const Text p = Resolved(path);
  if (asJson) return CallTextMethod(Engine(), "Eval", ConcatTexts("JSON.stringify(", p, ")", kPlaceholdersToBackslashes));
  return CallTextMethod(Engine(), "Eval", ConcatTexts(p, ".toString()", kPlaceholdersToBackslashes));
}

int32_t JsonObject::GetMemberNames(ValueArray<Text>& names, TextView path) const {
  const Text joined = CallTextMethod(Engine(), "Eval", ConcatTexts("get__name_All(", Resolved(path), ")"));
  names = SplitText(joined, "\r\n");
  return names.Count();
}

int32_t JsonObject::GetCount(TextView path) const {
  return ToInt(CallNumberMethod(Engine(), "Eval", ConcatTexts("get__count(", Resolved(path), ")")));
}

std::unique_ptr<JsonObject> JsonObject::Transfer(TextView value) const {
  auto copy = std::make_unique<JsonObject>();
  // The value travels as JSON text in plain ASCII: every character above U+007F, the
  // placeholder character included, as a \uXXXX escape. So nothing is lost to the code page on
  // the way, and a placeholder arrives as a placeholder, reading back as the backslash it
  // stands for.
  const Text json = CallTextMethod(
      Engine(), "Eval",
      ConcatTexts("JSON.stringify(", value,
                  ").replace(/[\\u0080-\\uffff]/g, function (c) { return '\\\\u' + (c.charCodeAt(0) + 65536).toString(16).substr(1) })"));
  (void)copy->Parse(json);
  return copy;
}

std::unique_ptr<JsonObject> JsonObject::GetMember(TextView path) const { return Transfer(Resolved(path)); }

bool JsonObject::AppendElement(TextView value, TextView path, bool asJson) {
  const Text p = Resolved(path);
  const Text element = asJson ? Text(value) : ConcatTexts("'", QuotedForScript(value), "'");
  return CallBoolMethod(Engine(), "Eval",
                        ConcatTexts("if (Object.prototype.toString.call(", p, ") != '[object Array]') { ", p,
                                    " = new Array() } ", p, ".push(", element, ")"));
}

std::unique_ptr<JsonObject> JsonObject::GetElement(int32_t index, TextView path) const {
  return Transfer(ConcatTexts(Resolved(path), "[", ToText(index), "]"));
}

Text JsonObject::GetElementText(int32_t index, TextView path, bool asJson) const {
  const Text element = ConcatTexts(Resolved(path), "[", ToText(index), "]");
  if (asJson) {
    return CallTextMethod(Engine(), "Eval", ConcatTexts("JSON.stringify(", element, ")", kPlaceholdersToBackslashes));
  }
  return CallTextMethod(Engine(), "Eval", ConcatTexts(element, kPlaceholdersToBackslashes));
}

bool JsonObject::SetElement(int32_t index, TextView path, TextView value, bool asJson) {
  const Text element = asJson ? Text(value) : ConcatTexts("'", QuotedForScript(value), "'");
  return CallBoolMethod(Engine(), "Eval", ConcatTexts(Resolved(path), "[", ToText(index), "] = ", element));
}

bool JsonObject::RemoveElement(int32_t index, TextView path) {
  return CallBoolMethod(Engine(), "Eval", ConcatTexts(Resolved(path), ".splice(", ToText(index), ", 1)"));
}

bool JsonObject::DeleteMember(TextView path) {
  return CallBoolMethod(Engine(), "Eval", ConcatTexts("delete ", Resolved(path)));
}

bool JsonObject::SetNumber(TextView path, double number) {
  const Text numberText = ToText(number);
  return CallBoolMethod(Engine(), "Eval", ConcatTexts(Resolved(path), " = ", numberText));
}

double JsonObject::GetNumber(TextView path) const {
  return CallNumberMethod(Engine(), "Eval", Resolved(path));
}

Text JsonObject::GetJson(TextView path) const {
  return CallTextMethod(Engine(), "Eval", ConcatTexts("JSON.stringify(", Resolved(path), ")", kPlaceholdersToBackslashes));
}

ComObject JsonObject::GetEngine() const {
  ComObject copy;
  CopyObject(copy, Engine());
  return copy;
}

}  // namespace brisel
