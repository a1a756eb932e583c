// "VBScript.RegExp" on Duktape's RegExp, whose dialect is that of the Windows script engines,
// with its match collection, matches and sub-matches.
#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/automation/component.h"
#include "platform/linux/automation/duktape_strings.h"
#include "platform/linux/automation/script_heap.h"
#include "platform/linux/automation/value_conversions.h"

namespace brisel::platform {

namespace {

using Group = std::optional<std::u16string>;  // nothing: the group took no part in the match

// One match copied out of the engine, so it outlives the heap's stack. `value` is the whole match
// (group 0), and `groups` holds groups 1 to n in order.
struct MatchData {
  std::u16string value;
  int32_t firstIndex = 0;  // in UTF-16 units of the subject
  std::vector<Group> groups;
};

// Item(0) is group 1, because `groups` does not include the whole match. A group that took no part
// in the match reads as Empty rather than as an empty string.
class SubMatches final : public Component {
 public:
  explicit SubMatches(std::vector<Group> groups) : groups_(std::move(groups)) {}

  bool Invoke(const MemberCall& call) override {
    if (call.Is(u"Count") && call.IsRead()) {
      call.result = Value{static_cast<int32_t>(groups_.size())};
      return true;
    }
    if (call.Is(u"Item") && call.IsRead(1)) {
      const std::optional<int32_t> index = ValueToInt32(call.Argument(0));
      // An index that does not convert, or is outside 0 to Count-1, fails the call instead of
      // giving Empty.
      if (!index || *index < 0 || static_cast<std::size_t>(*index) >= groups_.size()) return false;
      const Group& group = groups_[static_cast<std::size_t>(*index)];
      call.result = group ? Value{*group} : Value{};
      return true;
    }
    return false;
  }

 private:
  std::vector<Group> groups_;
};

// Read-only: any put, or any read with arguments, fails.
class Match final : public Component {
 public:
  explicit Match(MatchData data) : data_(std::move(data)) {}

  bool Invoke(const MemberCall& call) override {
    if (!call.IsRead()) return false;
    // Value goes through DefaultValue so that reading Value and converting the match itself give
    // the same text.
    if (call.Is(u"Value")) return DefaultValue(call.result);
    if (call.Is(u"FirstIndex")) {
      call.result = Value{data_.firstIndex};
      return true;
    }
    if (call.Is(u"Length")) {
      // Length is in UTF-16 units, as FirstIndex is, so FirstIndex + Length is the end. For
      // example, "cat" found at 4 gives 4 and 3, and the match ends before unit 7.
      call.result = Value{static_cast<int32_t>(data_.value.size())};
      return true;
    }
    if (call.Is(u"SubMatches")) {
      // Each read makes a new SubMatches holding its own copy of the groups.
      call.result = Value{MakeComponent<SubMatches>(data_.groups)};
      return true;
    }
    return false;
  }

  bool DefaultValue(Value& result) override {
    result = Value{data_.value};
    return true;
  }

 private:
  MatchData data_;
};

class MatchCollection final : public Component {
 public:
  explicit MatchCollection(std::vector<MatchData> matches) : matches_(std::move(matches)) {}

  bool Invoke(const MemberCall& call) override {
    if (call.Is(u"Count") && call.IsRead()) {
      call.result = Value{static_cast<int32_t>(matches_.size())};
      return true;
    }
    if (call.Is(u"Item") && call.IsRead(1)) {
      const std::optional<int32_t> index = ValueToInt32(call.Argument(0));
      if (!index || *index < 0 || static_cast<std::size_t>(*index) >= matches_.size()) return false;
      // Each Item read builds a new Match from a copy of the stored data, so two reads give two
      // distinct components.
      call.result = Value{MakeComponent<Match>(matches_[static_cast<std::size_t>(*index)])};
      return true;
    }
    return false;
  }

 private:
  std::vector<MatchData> matches_;
};

// Runs the expression over the subject: every match when all is true, else the first. An empty
// match moves the search on by one unit, so that it ends.
constexpr const char kMatcherSource[] =
    "(function (pattern, flags, subject, all) {"
    "  var re = new RegExp(pattern, flags), out = [], m;"
    "  while ((m = re.exec(subject)) !== null) {"
    "    out.push(m);"
    "    if (!all) break;"
    "    if (m[0].length === 0) re.lastIndex++;"
    "  }"
    "  return out;"
    "})";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The heap the matcher runs in, with the matcher compiled in it. A heap takes far longer to make
// than most searches take to run, and a search leaves nothing behind in it: the expressions of one
// thread share one heap.
struct MatcherHeap {
  std::shared_ptr<ScriptHeap> heap;
  uint32_t matcher = 0;
};

// Built on a thread's first search and kept for the thread's life. The guard pops the evaluated
// function once Keep has stored it in the heap's stash, so the heap's value stack is left as it
// was.
const MatcherHeap& ThreadMatcherHeap() {
  thread_local const MatcherHeap shared = [] {
    MatcherHeap made{std::make_shared<ScriptHeap>(), 0};
    duk_context* context = made.heap->Context();
    const StackGuard guard = KeepStackTop(context);
    // The source is the program's own; it fails to compile only when the engine has no memory.
    if (duk_peval_string(context, kMatcherSource) != 0) duk_fatal(context, "the matcher does not compile");
    made.matcher = made.heap->Keep(-1);
    return made;
  }();
  return shared;
}

// A new RegExp has an empty pattern and all three flags false.
class RegExp final : public Component {
 public:
  bool Invoke(const MemberCall& call) override {
    if (call.Is(u"Pattern")) return Property(call, pattern_);
    if (call.Is(u"IgnoreCase")) return Property(call, ignoreCase_);
    if (call.Is(u"Global")) return Property(call, global_);
    if (call.Is(u"Multiline")) return Property(call, multiline_);
    if (call.Is(u"Execute") && call.IsMethod(1)) {
      // With Global false, the collection holds at most the first match.
      std::optional<std::vector<MatchData>> matches = Run(call.Argument(0));
      if (!matches) return false;
      call.result = Value{MakeComponent<MatchCollection>(std::move(*matches))};
      return true;
    }
    if (call.Is(u"Test") && call.IsMethod(1)) {
      // Test also follows Global: when it is true, every match is collected only to see whether
      // there is one.
      std::optional<std::vector<MatchData>> matches = Run(call.Argument(0));
      if (!matches) return false;
      call.result = Value{!matches->empty()};
      return true;
    }
    if (call.Is(u"Replace") && call.IsMethod(2)) return Replace(call.Argument(0), call.Argument(1), call.result);
    return false;
  }

 private:
  // A read needs no arguments and a write exactly one. A value that does not convert fails the
  // call and leaves the field unchanged.
  static bool Property(const MemberCall& call, std::u16string& field) {
    if (call.IsRead()) {
      call.result = Value{field};
      return true;
    }
    if (!call.IsWrite()) return false;
    std::optional<std::u16string> text = ValueToString(call.Argument(0));
    if (!text) return false;
    field = std::move(*text);
    return true;
  }

  static bool Property(const MemberCall& call, bool& field) {
    if (call.IsRead()) {
      call.result = Value{field};
      return true;
    }
    if (!call.IsWrite()) return false;
    const std::optional<bool> truth = ValueToBool(call.Argument(0));
    if (!truth) return false;
    field = *truth;
    return true;
  }

  // The matches in the subject, or nothing when the pattern is not a valid expression.
  std::optional<std::vector<MatchData>> Run(const Value& subjectValue) {
    const std::optional<std::u16string> subject = ValueToString(subjectValue);
    if (!subject) return std::nullopt;
    return Run(*subject, global_);
  }

  std::optional<std::vector<MatchData>> Run(const std::u16string& subject, bool all) {
    const MatcherHeap& shared = ThreadMatcherHeap();
    duk_context* context = shared.heap->Context();
    const StackGuard guard = KeepStackTop(context);
    // The pushes follow the matcher's parameters: pattern, flags, subject, all.
    shared.heap->PushKept(shared.matcher);
    PushUtf16(context, pattern_);
    // "g" is always set, because the matcher's loop relies on exec advancing lastIndex. Without
    // it, exec would return the same first match forever when all is true. The all argument alone
    // decides how many matches are taken.
    std::string flags = "g";
    if (ignoreCase_) flags += 'i';
    if (multiline_) flags += 'm';
    duk_push_string(context, flags.c_str());
    PushUtf16(context, subject);
    duk_push_boolean(context, all);
    // The call fails when RegExp throws on an invalid pattern; the guard then clears the stack.
    if (duk_pcall(context, 4) != DUK_EXEC_SUCCESS) return std::nullopt;

    std::vector<MatchData> matches;
    const duk_size_t count = duk_get_length(context, -1);
    for (duk_size_t i = 0; i < count; ++i) {
      // The match array is now at -1 and the result array at -2.
      duk_get_prop_index(context, -1, static_cast<duk_uarridx_t>(i));
      MatchData match;
      duk_get_prop_string(context, -1, "index");
      // The index counts UTF-16 units, since PushUtf16 keeps one script character per unit.
      match.firstIndex = static_cast<int32_t>(duk_get_number(context, -1));
      duk_pop(context);
      const duk_size_t parts = duk_get_length(context, -1);
      for (duk_size_t k = 0; k < parts; ++k) {
        duk_get_prop_index(context, -1, static_cast<duk_uarridx_t>(k));
        Group part;
        // A group that took no part comes back undefined and stays nothing.
        if (duk_is_string(context, -1)) part = GetUtf16(context, -1);
        duk_pop(context);
        if (k == 0) {
          match.value = part.value_or(u"");
        } else {
          match.groups.push_back(std::move(part));
        }
      }
      // Pops the match array, so the result array is at -1 again for the next index.
      duk_pop(context);
      matches.push_back(std::move(match));
    }
    return matches;
  }

  bool Replace(const Value& subjectValue, const Value& replacementValue, Value& result) {
    const std::optional<std::u16string> subject = ValueToString(subjectValue);
    const std::optional<std::u16string> replacement = ValueToString(replacementValue);
    if (!subject || !replacement) return false;
    // With Global false, only the first match is replaced.
    const std::optional<std::vector<MatchData>> matches = Run(*subject, global_);
    if (!matches) return false;
    std::u16string out;
    std::size_t copied = 0;
    // Matches come in increasing order and do not overlap, so `start` is never below `copied`. For
    // example, subject "a1b2", pattern "\d", Global true and replacement "<$&>" give matches at 1
    // and 3, and the result "a<1>b<2>".
    for (const MatchData& match : *matches) {
      const auto start = static_cast<std::size_t>(match.firstIndex);
      out.append(*subject, copied, start - copied);
      Expand(*replacement, *subject, match, out);
      // For an empty match, `copied` stays at `start`, so the unit the matcher stepped over is
      // copied with the next stretch.
      copied = start + match.value.size();
    }
    // The rest after the last match; with no matches, the result is the whole subject.
    out.append(*subject, copied);
    result = Value{std::move(out)};
    return true;
  }

  // The replacement with its substitutions: $& the match, $` the text before it, $' the text
  // after it, $$ one dollar sign, $n and $nn a group (two digits when that group exists).
  static void Expand(const std::u16string& replacement, const std::u16string& subject, const MatchData& match,
                     std::u16string& out) {
    const std::size_t groupCount = match.groups.size();
    // Group numbers start at 1, and groups[0] is group 1; a group that did not match adds nothing.
    auto appendGroup = [&](std::size_t number) { out += match.groups[number - 1].value_or(u""); };
    const std::size_t n = replacement.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = replacement[i];
      // Any unit other than '$' is copied, and so is a '$' at the very end.
      if (c != u'$' || i + 1 == n) {
        out.push_back(c);
        continue;
      }
      const char16_t next = replacement[i + 1];
      const auto start = static_cast<std::size_t>(match.firstIndex);
      if (next == u'$') {
        out.push_back(u'$');
      } else if (next == u'&') {
        out += match.value;
      } else if (next == u'`') {
        out.append(subject, 0, start);
      } else if (next == u'\'') {
        out.append(subject, start + match.value.size());
      } else if (IsDigit(next)) {
        const std::size_t first = next - u'0';
        // Two digits are tried first. With 12 groups, "$12" is group 12; with 3 groups it is group
        // 1 followed by a literal "2".
        if (i + 2 < n && IsDigit(replacement[i + 2])) {
          const std::size_t both = first * 10 + (replacement[i + 2] - u'0');
          if (both >= 1 && both <= groupCount) {
            appendGroup(both);
            i += 2;
            continue;
          }
        }
        // "$0", or a number beyond the groups, writes the '$' alone. The loop then copies the
        // digit as it is, so "$5" with 2 groups stays "$5".
        if (first >= 1 && first <= groupCount) {
          appendGroup(first);
        } else {
          out.push_back(u'$');
          continue;
        }
      } else {
        out.push_back(u'$');
        continue;
      }
      // Steps over the unit after '$' that the branch above has consumed.
      ++i;
    }
  }

  std::u16string pattern_;
  bool ignoreCase_ = false;
  bool global_ = false;
  bool multiline_ = false;
};

}  // namespace

ComponentRef CreateRegExp() { return MakeComponent<RegExp>(); }

}  // namespace brisel::platform
