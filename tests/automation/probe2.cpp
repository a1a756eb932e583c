/*
 * Prints, with no assertions, a second round of observations of the script control and the
 * VBScript regular expression component. Conv evaluates one JavaScript expression as text, number
 * and boolean, so that the three conversions of one value appear on one line. The test first calls
 * members the wrong way: properties as methods and the reverse, and with extra arguments. It then
 * feeds numeric-looking strings, doubles and objects with custom valueOf and toString through
 * Conv. A table of regex cases goes through Execute, Replace and Test. Last come byte arrays and
 * empty Variants, through text conversion and as arguments. CoInitialize opens the run and
 * CoUninitialize closes it.
 */
#include <cstdio>
#include <string>
#include <gtest/gtest.h>
#include "automation/automation.h"
#include "tests/support/bytes.h"
using namespace brisel;

// Each of the three helpers evaluates the expression on its own, so the printed values come from
// three separate evaluations.
static void Conv(const ComObject& sc, const std::string& expr) {
  Text e(expr.c_str());
  Text t = CallTextMethod(sc, "Eval", e);
  double d = CallNumberMethod(sc, "Eval", e);
  bool b = CallBoolMethod(sc, "Eval", e);
  printf("EVAL %-30s text=[%s] num=%.17g bool=%d\n", expr.c_str(), t.Data(), d, b);
}

TEST(Probe, All) {
  CoInitialize();
  ComObject sc;
  CreateObject(sc, "MSScriptControl.ScriptControl");
  // Language is read before it is set, printing both its text and whether the Variant is empty.
  printf("lang before=[%s] ok=%d\n", ReadTextProperty(sc, "Language").Data(), !ReadProperty(sc, "Language").IsEmpty());
  WriteProperty(sc, "Language", "JavaScript");
  // The member kinds are crossed here: Eval is read as a property with an argument, Language is
  // called as a method, Eval is written to, and one-argument methods get two arguments.
  printf("eval as property=[%s]\n", ReadTextProperty(sc, "Eval", "1+1").Data());
  printf("lang as method=[%s]\n", CallTextMethod(sc, "Language").Data());
  printf("write to method=%d\n", WriteProperty(sc, "Eval", "1"));
  printf("addcode 2 args=%d eval 2 args=%d\n", CallMethod(sc, "AddCode", "var q=1", "x"), CallMethod(sc, "Eval", "1", "x"));
  // The loop below wraps each entry in single quotes, so Eval returns a JavaScript string and the
  // helpers show how that string converts. Escapes such as \\t are doubled so that the script sees
  // them, not the C++ compiler. The entries cover signs, exponents, decimal commas, &H/&O/&B and
  // 0x prefixes, special words, overflow and underflow, and boolean words in various letter cases.
  const char* nums[] = {"12", " 12 ", "\\t12\\n", "+5", "-5", "5-", "(5)", "1e3", "1E+3", "1e", "e3", ".5", "5.", "1.2.3", "1,5", "1,,5", ",5", "5,", "1 000", "&H10", "&h10", "&HFFFFFFFF", "&H7FFFFFFF", "&HFFFFFFFFF", "&O17", "&o17", "&B101", "&H", "0x10", "1d2", "Infinity", "NaN", "$5", "5%", "", "-", "1e400", "4.9e-324", "12abc", "00012", "1e-400", "- 5", "+-5", "1.5e3.2", "123456789012345678901234567890", "0.1", "1,234.5", "1.234,5",
    "true", "TRUE", "tRuE", " true", "true ", "false", "False", "yes", "on", "1", "0", "0.0", "-0", "2", "#TRUE#", "#FALSE#"};
  for (const char* n : nums) Conv(sc, std::string("'") + n + "'");
  // These are unquoted number expressions: very small and very large magnitudes, values with many
  // digits, the limits of double, and the 32-bit integer limits, to see how each converts to text.
  const char* dbls[] = {"1e-4", "1e-5", "1e-6", "1.5e-5", "0.000123456789012345678", "1e14", "1e15", "1e16", "999999999999999", "9999999999999999", "123456789.123456789", "-1.5", "2.5e-10", "1.7976931348623157e308", "5e-324", "100.25", "Math.pow(2,53)", "1e20", "-1e20", "0.1", "1/7", "-2147483648", "2147483647.5", "12345678901234.5", "123456789012345.5", "0.5e-5", "99999999999999.99", "999999999999999.9", "0.000099999999999999999", "1e100", "-1e-100"};
  for (const char* n : dbls) Conv(sc, n);
  // The cases are objects whose valueOf or toString returns a primitive or another object, or
  // throws, plus wrapper objects, arrays and built-ins, to see which conversion each helper
  // applies.
  const char* objs[] = {"[]", "[5]", "[true]", "[1.5]", "['a','b']", "new Boolean(true)", "new Number(0)", "new String('')", "new String('7')", "({valueOf:function(){return 42}})", "({toString:function(){return 'ts'}})", "({valueOf:function(){return 42}, toString:function(){return 'ts'}})", "({valueOf:function(){throw 1}})", "[null]", "[[1,2],[3]]", "Math", "new Error('boom')", "({valueOf:function(){return {}}, toString:function(){return {}}})", "({valueOf:function(){return true}})", "({valueOf:function(){return null}})", "({valueOf:function(){return undefined}})"};
  for (const char* n : objs) Conv(sc, n);

  ComObject re;
  CreateObject(re, "VBScript.RegExp");
  // These are the defaults before anything is written.
  printf("pattern before=[%s] ic before=[%s] gl before=[%s] ml before=[%s]\n", ReadTextProperty(re, "Pattern").Data(), ReadTextProperty(re, "IgnoreCase").Data(), ReadTextProperty(re, "Global").Data(), ReadTextProperty(re, "Multiline").Data());
  // With no pattern set, Execute runs twice, once for the emptiness check and once for Count.
  printf("exec before pattern=%d count=%g\n", !CallObjectMethod(re, "Execute", "abc").IsEmpty(), ReadNumberProperty(CallObjectMethod(re, "Execute", "abc"), "Count"));
  printf("pattern as method=[%s]\n", CallTextMethod(re, "Pattern").Data());
  printf("execute as property=%d\n", !ReadObjectProperty(re, "Execute", "abc").IsEmpty());
  // IgnoreCase is written with a number, an arbitrary string and the string "true"; each read
  // shows how the value was coerced or kept.
  printf("write ic num=%d read=[%s]\n", WriteProperty(re, "IgnoreCase", 5), ReadTextProperty(re, "IgnoreCase").Data());
  printf("write ic str=%d read=[%s]\n", WriteProperty(re, "IgnoreCase", "abc"), ReadTextProperty(re, "IgnoreCase").Data());
  printf("write ic strtrue=%d read=[%s]\n", WriteProperty(re, "IgnoreCase", "true"), ReadTextProperty(re, "IgnoreCase").Data());
  // Pattern is written with a double, and the read shows its text form.
  printf("write pattern num=%d read=[%s]\n", WriteProperty(re, "Pattern", 1.5), ReadTextProperty(re, "Pattern").Data());
  WriteProperty(re, "IgnoreCase", false);
  // One regex case holds the pattern, the subject, the Global, IgnoreCase and Multiline flags, and
  // the replacement text.
  struct C { const char* pat; const char* subj; bool g; bool ic; bool ml; const char* rep; };
  // The cases cover empty matches, anchors with and without multi-line, '.' against a line break,
  // \\w on non-ASCII bytes, one- and two-digit group references, $` and $', lookahead,
  // quantifiers, back references and a charset-finding pattern. Non-ASCII bytes are written as
  // escapes and passed through unchanged.
  C cases[] = {
    {"x*", "ab", true, false, false, "-"},
    {"", "ab", true, false, false, "-"},
    {"^b", "a\nb", true, false, false, "-"},
    {"^b", "a\nb", true, false, true, "-"},
    {"a$", "a\nb", true, false, true, "-"},
    {"a.b", "a\nb", true, false, false, "-"},
    {"\\w+", "ab\xd6\xd0\xce\xc4 cd", true, false, false, "<$&>"},
    {"(a)", "aaa", true, false, false, "$10|$01|$00|$|$x|$11"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", true, false, false, "$11|$10|$1|$12|$011|$111"},
    {"\xd6\xd0", "\xd6\xd0\xce\xc4\xd6\xd0", true, false, false, "[$`]"},
    {"A", "aAa", true, true, false, "x"},
    {"A", "aAa", false, true, false, "x"},
    {"b", "abc", true, false, false, "$'$`"},
    {"(?:a)(b)?", "a", true, false, false, "[$1]"},
    {"(a)|(b)", "b", true, false, false, "[$1,$2]"},
    {"\\bfoo\\b", "foo foobar", true, false, false, "X"},
    {"[\\u4e00-\\u9fa5]+", "ab\xd6\xd0\xce\xc4", true, false, false, "X"},
    {"(?=a)", "ba", true, false, false, "X"},
    {"a{2}", "aaaa", true, false, false, "X"},
    {"\\d+", "a12b345", true, false, false, "<$&>"},
    {"(\\d)\\1", "1122", true, false, false, "<$1>"},
    {"<meta.+?charset=[^\\w]?([-\\w]+)", "<html><META http-equiv=\"Content-Type\" content=\"text/html; charset=GB2312\">", true, true, true, "$1"},
    {"\xc4\xe3", "\xc4\xe3\xc4\xe3", true, true, false, "x"},
  };
  for (const C& c : cases) {
    // Every option is written for each case, so no setting carries over from the case before.
    WriteProperty(re, "Pattern", c.pat); WriteProperty(re, "Global", c.g); WriteProperty(re, "IgnoreCase", c.ic); WriteProperty(re, "Multiline", c.ml);
    Variant s; VariantAssign(s, Text(c.subj));
    ComObject m = CallObjectMethod(re, "Execute", s);
    // Count comes back as a double and is truncated to drive the loop.
    int n = (int)ReadNumberProperty(m, "Count");
    printf("RE /%s/ on [%s] g=%d i=%d m=%d: ok=%d count=%d:", c.pat, c.subj, c.g, c.ic, c.ml, !m.IsEmpty(), n);
    for (int i = 0; i < n; ++i) {
      ComObject mi = ReadObjectProperty(m, "Item", i);
      ComObject sm = ReadObjectProperty(mi, "SubMatches");
      int k = (int)ReadNumberProperty(sm, "Count");
      printf(" {%s@%g len%g", ReadTextProperty(mi, "Value").Data(), ReadNumberProperty(mi, "FirstIndex"), ReadNumberProperty(mi, "Length"));
      // E marks an empty Variant, which is a group that took no part; S marks a group that holds
      // text.
      for (int j = 0; j < k; ++j) { Variant v = ReadProperty(sm, "Item", j); printf(" %s[%s]", v.IsEmpty() ? "E" : "S", VariantToText(v).Data()); }
      printf("}");
    }
    Variant r; VariantAssign(r, Text(c.rep));
    // Replace and Test run on the same subject and settings as the Execute above.
    printf(" replace=[%s] test=%d\n", CallTextMethod(re, "Replace", s, r).Data(), CallBoolMethod(re, "Test", s));
  }
  // byte arrays to text
  const char* hexes[] = {"", "61", "61 00", "61 00 62", "61 00 00 00 62 00", "D6 D0"};
  // Each byte array is converted to text twice, once to print and once as hex, so zero bytes and
  // odd lengths show.
  for (const char* h : hexes) { Variant v; VariantAssign(v, BytesFromHex(h)); printf("bytes [%s] -> [%s] hex=%s num=%g\n", h, VariantToText(v).Data(), Hex(VariantToText(v).View()).c_str(), 0.0); }
  // empty variant conversions
  Variant empty;
  // This is a default-constructed Variant.
  printf("empty variant text=[%s] isEmpty=%d\n", VariantToText(empty).Data(), empty.IsEmpty());
  // This checks whether empty Text gives an empty Variant, as a default-constructed one is.
  Variant et; VariantAssign(et, Text(""));
  printf("empty text variant isEmpty=%d\n", et.IsEmpty());
  // pass empty variant as argument
  printf("eval empty variant=[%s] ok=%d\n", CallTextMethod(sc, "Eval", empty).Data(), CallMethod(sc, "Eval", empty));
  printf("execute empty variant ok=%d count=%g\n", !CallObjectMethod(re, "Execute", empty).IsEmpty(), ReadNumberProperty(CallObjectMethod(re, "Execute", empty), "Count"));
  // A byte array goes in as an argument to Eval.
  Variant bytesArg; VariantAssign(bytesArg, BytesFromHex("61 00 62 00"));
  printf("eval bytes variant=[%s] ok=%d\n", CallTextMethod(sc, "Eval", bytesArg).Data(), CallMethod(sc, "Eval", bytesArg));
  // A bool and an int are passed to Eval, to see their text forms.
  printf("eval bool arg=[%s] int arg=[%s]\n", CallTextMethod(sc, "Eval", true).Data(), CallTextMethod(sc, "Eval", 7).Data());
  // eval returns, pass obj variant
  Variant ov = ReadProperty(sc, "Eval", "1");  // just to see
  CoUninitialize();
}
