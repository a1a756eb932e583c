#pragma once
// JsonObject: one JSON value, its root, kept in a private script engine
// ("MSScriptControl.ScriptControl" with JavaScript) and reached by path.
//
// Paths are script text in JavaScript member syntax, relative to the root: "" is the root,
// "meta" or "meta.items[2].name" a member, "[0]" or "[\"a b\"]" a bracket access. A path may
// also be a whole expression that starts with the root's name ("da.meta"). Paths are inserted
// into the engine's statements as they are: pass only paths of the program's own.
//
// Ownership and COM:
// - The object is owned by the routine that makes it, as a local or through the
//   std::unique_ptr that Clone, GetMember and GetElement give. It is neither copied nor moved:
//   Clone is the copy.
// - Construction creates the engine and loads the script prelude into it; each engine
//   creation calls CoInitialize first. Destroy releases this object's reference to the engine
//   and calls CoUninitialize; it runs once (the destructor runs it when nobody did).
// - Clone shares the engine: both objects see each other's changes until one of them runs
//   Parse, which gives that one a fresh engine of its own. GetMember and GetElement give an
//   independent copy with an engine of its own.
//
// Parse accepts exactly the JSON texts of RFC 8259 and checks the text itself before anything
// reaches the engine; a text that is not JSON (a script expression included) gives false and
// is never evaluated.
//
// Failures are values: nothing is reported; operations give false, the empty Text, 0 or -1.
// Setters give the value of their statement as a truth value (assigning 0 gives false).
// Only the GUI thread uses the object.
//
// The virtual operations keep a fixed order, Destroy and Clone first; new ones go after
// GetEngine. The download command uses Parse, GetJson and SetValue; the other operations are the
// object's surface for other callers and stay, covered by the tests.
#include <cstdint>
#include <memory>

#include "automation/automation.h"
#include "values/text.h"
#include "values/value_array.h"

namespace brisel {

// What GetType finds at a path.
// Its enumerators keep the names that the object's users know, not this code's kCamelCase.
enum JsonType : int32_t {
  TypeOther = -1,  // anything else (a function), or a path whose evaluation fails
  TypeNull = 0,    // null or undefined, a missing member included
  TypeBoolean = 1,
  TypeNumber = 2,
  TypeObject = 4,
  TypeArray = 5,
  TypeString = 6,
};

class JsonObject {
 public:
  // The name of the engine variable that holds the root.
  static constexpr const char* kRootName = "da";

  // Creates the engine (InitEngine); the root is an empty object. When the engine cannot be
  // created the object stays without one and every operation gives its empty result.
  JsonObject();
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  // Releases this object's reference to the engine and ends its COM initialisation. Later
  // calls do nothing.
  virtual void Destroy();
  // A new object on the same engine.
  [[nodiscard]] virtual std::unique_ptr<JsonObject> Clone() const;
  // Creates the engine, loads the script prelude and declares an empty root.
  virtual void InitEngine();
  // Replaces the engine by a fresh one and makes `jsonText` its root. True when the text is a
  // JSON text (RFC 8259) whose value is not null.
  virtual bool Parse(TextView jsonText);
  // The root becomes an empty object.
  virtual bool Clear();
  // The root as compact JSON text.
  [[nodiscard]] virtual Text ToJson() const;
  // With `asJson`, `value` is a script value ("" counts as {}) merged into what is at the path,
  // or put there when nothing is; without, `value` is stored as a string, exactly.
  virtual bool SetValue(TextView path, TextView value, bool asJson);
  // Puts the value of the script expression `expression` at the path.
  virtual bool AssignJson(TextView path, TextView expression);
  // Rewrites `path` into a whole expression from the root; true when a value is there.
  virtual bool ResolvePath(Text& path) const;
  [[nodiscard]] virtual int32_t GetType(TextView path) const;
  // With `asJson`, the value as JSON text; without, the value converted to a string.
  [[nodiscard]] virtual Text GetText(TextView path, bool asJson) const;
  // The member names of the object at the path, in the engine's order; `names` receives a new
  // array (empty for anything that is not an object). Gives its element count.
  virtual int32_t GetMemberNames(ValueArray<Text>& names, TextView path) const;
  // The element count of the array at the path; 0 for anything else.
  [[nodiscard]] virtual int32_t GetCount(TextView path) const;
  // An independent copy of the value at the path.
  [[nodiscard]] virtual std::unique_ptr<JsonObject> GetMember(TextView path) const;
  // Appends `value` (a script value with `asJson`, else a string) to the array at the path;
  // whatever else is there becomes a new array first.
  virtual bool AppendElement(TextView value, TextView path, bool asJson);
  // Indexes count from 0.
  [[nodiscard]] virtual std::unique_ptr<JsonObject> GetElement(int32_t index, TextView path) const;
  // With `asJson`, the element as JSON text; without, the element only when it is a string.
  [[nodiscard]] virtual Text GetElementText(int32_t index, TextView path, bool asJson) const;
  virtual bool SetElement(int32_t index, TextView path, TextView value, bool asJson);
  virtual bool RemoveElement(int32_t index, TextView path);
  virtual bool DeleteMember(TextView path);
  virtual bool SetNumber(TextView path, double number);
  [[nodiscard]] virtual double GetNumber(TextView path) const;
  // The value at the path as compact JSON text: a string in double quotes, true, null, ...;
  // the empty Text when nothing is there.
  [[nodiscard]] virtual Text GetJson(TextView path) const;
  // Another reference to the engine; empty when there is none.
  [[nodiscard]] virtual ComObject GetEngine() const;

  virtual ~JsonObject();

 private:
  struct CloneTag {};
  explicit JsonObject(CloneTag) {}

  // The caller's path after ResolvePath.
  [[nodiscard]] Text Resolved(TextView path) const;
  // A new object whose root is the value that `expression` gives in this engine.
  [[nodiscard]] std::unique_ptr<JsonObject> Transfer(TextView expression) const;

  // The engine, for an operation: it is no longer untouched.
  [[nodiscard]] const ComObject& Engine() const {
    untouched_ = false;
    return engine_;
  }

  Text rootName_ = kRootName;
  ComObject engine_;
  // Nothing has run in the engine since InitEngine made it, and no other object shares it.
  mutable bool untouched_ = false;
  bool destroyed_ = false;
};

}  // namespace brisel
