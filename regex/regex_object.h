#pragma once
// RegexObject: searches a Text with a regular expression on the "VBScript.RegExp" component and
// hands out the matches and their sub-matches by number.
//
// Ownership and COM:
// - The object is owned by the routine that makes it, as a local or through the
//   std::unique_ptr that Clone gives. It is neither copied nor moved: Clone is the copy.
// - Making an object (Clone included) calls CoInitialize; Destroy releases the component, the
//   matches and the searched text and calls CoUninitialize. Destroy runs once: the destructor
//   runs it when nobody did, so every path out of the owner releases the object. After Destroy
//   the object is empty and every operation gives its empty result.
//
// Numbers and positions:
// - Match and sub-match numbers are 1-based; a number outside the matches or sub-matches that
//   exist gives the empty Text, and a position of -2.
// - Positions are 0-based byte offsets into the searched Text (code page 936), worked out from
//   the component's "FirstIndex", which counts characters.
//
// Failures are values: nothing is reported; Search gives false, texts are empty, counts are 0.
// Only the GUI thread uses the object.
//
// The virtual operations keep a fixed order, Destroy and Clone first; new ones go after
// SubMatchCount. The charset step uses Search and SubMatchText; the other operations are the
// object's surface for other callers and stay, covered by the tests.
#include <cstdint>
#include <memory>

#include "automation/automation.h"
#include "values/text.h"

namespace brisel {

struct RegexSearchOptions {
  bool caseSensitive = false;
  bool multiline = true;
  bool global = true;
  // Replace every "#引号" in the pattern by a double quote before it is used.
  bool expandQuotes = false;
};

class RegexObject {
 public:
  RegexObject();
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Releases the component, the matches and the searched text and ends this object's COM
  // initialisation. Later calls do nothing.
  virtual void Destroy();
  // A new object sharing this one's component and matches, with a copy of the searched text.
  [[nodiscard]] virtual std::unique_ptr<RegexObject> Clone() const;
  // Searches `text` with a fresh component. True when the component gave a match collection,
  // even an empty one; false when it could not be made or rejected the pattern.
  virtual bool Search(TextView pattern, TextView text, const RegexSearchOptions& options = {});
  // Does nothing: the fourth slot of the method table, kept so the operations after it keep theirs.
  virtual void Reserved();
  // The pattern as the last Search gave it to the component, quotes expanded.
  [[nodiscard]] virtual Text GetPattern() const;
  // The searched text with its matches replaced (all or the first, as "global" was); the
  // component interprets the replacement ($1, $& ...).
  [[nodiscard]] virtual Text ReplaceMatches(TextView replacement) const;
  [[nodiscard]] virtual int32_t MatchCount() const;
  // Match `matchIndex`; `position`, when given, receives the byte offset of its first byte.
  [[nodiscard]] virtual Text MatchText(int32_t matchIndex, int32_t* position = nullptr) const;
  // Sub-match `subMatchIndex` of match `matchIndex` (an empty Text for a group that took no
  // part). The component gives no offset of its own for a sub-match: `position`, when given,
  // receives the offset of the first occurrence of its text from the start of the match, -2
  // when the text is empty.
  [[nodiscard]] virtual Text SubMatchText(int32_t matchIndex, int32_t subMatchIndex,
                                          int32_t* position = nullptr) const;
  // The number of sub-matches of the first match; 0 when there is no match.
  [[nodiscard]] virtual int32_t SubMatchCount() const;

  virtual ~RegexObject();

 private:
  // Match `matchIndex`, or an empty holder.
  [[nodiscard]] ComObject MatchAt(int32_t matchIndex) const;
  // The byte offset of the first byte of `match` in the searched text.
  [[nodiscard]] int32_t MatchStart(TextView subject, const ComObject& match) const;

  ComObject regExp_;   // the component of the last search
  ComObject matches_;  // its match collection; empty when that search failed
  Variant subject_;    // the text last searched, as a BSTR
  bool destroyed_ = false;
};

}  // namespace brisel
