/*
 * Prints, without assertions, a third round of observations. It evaluates more numeric-looking
 * strings as JavaScript strings and times a set of regex cases. It uses odd Item indexes and
 * writes to Count and Value. It checks whether copied ComObject handles share one script control.
 * Last, it shows how CreateObject treats ADODB.Stream, class ids in either letter case, a
 * versioned ProgID, a leading space and the empty name.
 */
#include <cstdio>
#include <chrono>
#include <string>
#include <gtest/gtest.h>
#include "automation/automation.h"
#include "tests/support/bytes.h"
using namespace brisel;

TEST(Probe, All) {
  CoInitialize();
  ComObject sc;
  CreateObject(sc, "MSScriptControl.ScriptControl");
  WriteProperty(sc, "Language", "JavaScript");
  // Each entry is put inside single quotes before Eval, so only string-to-number and
  // string-to-boolean conversions are seen; the entries include full-width digits and non-breaking
  // spaces.
  const char* nums[] = {"--5", "-+5", "(-5)", "5+", "5 -", "-5-", "( 5 )", "(5", "5)", " ", "1e+", "1e-2", "1E2.", "&H1F ", " &H1F", "&H-1", "1,000,000", "0,5", "12.", "1.e2", ".e2", ".", "1e-310", "1e308", "1e309", "2.2250738585072014e-308", "-(5)", "+(5)", "(+5)", "5-5", "1 ", "1\\u00a0", "\\u00a01", "１２", "1e5 ", "1e 5", "1. 5", "1 .5", ",", "1,", "&H7fffffff", "&H80000000", "&O37777777777", "&O17777777777", "&HFFFF", "&H0", "&", "&H1G", "1e+05", "1E-05", "-1E+21", "0.30000000000000004", "1.7976931348623157e308", "12345678901234567890", "1,5e3", "1e3,5", "$", "-0.0", "+0", "0x"};
  for (const char* n : nums) {
    std::string e = std::string("'") + n + "'";
    printf("NUM [%s] num=%.17g bool=%d\n", n, CallNumberMethod(sc, "Eval", Text(e.c_str())), CallBoolMethod(sc, "Eval", Text(e.c_str())));
  }
  ComObject re;
  CreateObject(re, "VBScript.RegExp");
  WriteProperty(re, "Global", true);
  struct C { const char* pat; const char* subj; const char* rep; };
  // The replacements probe $0, zero-padded and out-of-range group numbers, a trailing lone dollar
  // and doubled dollars. The subjects include a carriage return and non-ASCII bytes next to \\s.
  C cases[] = {{"(b)a", "ba", "$0|$00|$01|$1|$2|$02|$10|$&|$"}, {"(b)a", "xbax", "$`|$'|$$$|$$1"}, {"x*", "ab", "-"}, {"(?=a)", "ba", "X"}, {"a|", "ab", "-"}, {"b*", "abb", "-"},{"a.c", "a\rc", "-"}, {"a\\sc", "a\xa1\xa1" "c", "-"}, {"\\s", "\xa1\xa1", "-"}};
  for (const C& c : cases) {
    // The timing spans the pattern write, Execute, reading every match and Replace, so patterns
    // that match empty text, such as x* and (?=a), report the time for the whole case.
    auto t0 = std::chrono::steady_clock::now();
    WriteProperty(re, "Pattern", c.pat);
    ComObject m = CallObjectMethod(re, "Execute", c.subj);
    int n = (int)ReadNumberProperty(m, "Count");
    printf("RE /%s/ on [%s]: ok=%d count=%d:", c.pat, c.subj, !m.IsEmpty(), n);
    for (int i = 0; i < n; ++i) { ComObject mi = ReadObjectProperty(m, "Item", i); printf(" {%s@%g}", ReadTextProperty(mi, "Value").Data(), ReadNumberProperty(mi, "FirstIndex")); }
    printf(" replace=[%s]", CallTextMethod(re, "Replace", c.subj, c.rep).Data());
    auto t1 = std::chrono::steady_clock::now();
    printf(" ms=%lld\n", (long long)std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count());
  }
  WriteProperty(re, "Pattern", "(a)(b)?");
  ComObject m = CallObjectMethod(re, "Execute", "a");
  ComObject m0 = ReadObjectProperty(m, "Item", 0);
  ComObject sm = ReadObjectProperty(m0, "SubMatches");
  // This reads the default values of SubMatches and of Execute with no argument, calls Count as a
  // method, and reads Item with a negative, a fractional and a text index.
  printf("submatches default=[%s] matches default=[%s] smcount method=%g item neg=%d item 1.7=[%s] item '0'=[%s]\n", VariantToText(ReadProperty(m0, "SubMatches")).Data(), VariantToText(ReadProperty(re, "Execute")).Data(), CallNumberMethod(sm, "Count"), !ReadObjectProperty(m, "Item", -1).IsEmpty(), ReadTextProperty(sm, "Item", 1.7).Data(), ReadTextProperty(sm, "Item", "0").Data());
  printf("match item 0.6=%d\n", !ReadObjectProperty(m, "Item", 0.6).IsEmpty());
  // Writes to Count and Value show whether these members accept assignment.
  printf("count write=%d value write=%d\n", WriteProperty(m, "Count", 3), WriteProperty(m0, "Value", "x"));
  printf("firstindex text=[%s] length=[%s]\n", ReadTextProperty(m0, "FirstIndex").Data(), ReadTextProperty(m0, "Length").Data());
  // copies share
  ComObject sc2; CopyObject(sc2, sc);
  CallMethod(sc2, "AddCode", "var shared = 5");
  printf("shared=%g\n", CallNumberMethod(sc, "Eval", "shared"));
  ClearObject(sc);
  printf("after clear: sc empty=%d sc2 still=%g\n", IsEmptyObject(sc), CallNumberMethod(sc2, "Eval", "shared"));
  ComObject st;
  CreateObject(st, "ADODB.Stream");
  // This stream was never opened or configured, so these are its defaults.
  printf("stream get type=[%s] charset=[%s] readtext=[%s]\n", ReadTextProperty(st, "Type").Data(), ReadTextProperty(st, "Charset").Data(), CallTextMethod(st, "ReadText").Data());
  ComObject st2;
  printf("stream clsid=%d\n", CreateObject(st2, "{00000566-0000-0010-8000-00AA006D2EA4}"));
  ComObject sc3;
  // The same class id is used in upper and lower case, both into sc3.
  printf("sc clsid=%d lower clsid=%d\n", CreateObject(sc3, "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}"), CreateObject(sc3, "{0e59f1d5-1fbe-11d0-8ff2-00a0d10038bc}"));
  printf("progid with version=%d spaces=%d empty=%d\n", CreateObject(sc3, "VBScript.RegExp.5.5"), CreateObject(sc3, " VBScript.RegExp"), CreateObject(sc3, ""));
  CoUninitialize();
}
