/*
 * Prints, without asserting anything, how the automation layer behaves against a script control, a
 * VBScript regular expression and an ADODB stream. Show evaluates one expression through each
 * typed call helper and prints the results side by side, so that conversions of the same value to
 * text, number, boolean and object can be compared. The single test opens with CoInitialize and
 * closes with CoUninitialize, and every object is created and used between the two. Each component
 * is created by ProgID or class id and has its properties set. Its methods are then called,
 * including with misspelled or wrongly cased names and with missing or odd arguments, to record
 * what succeeds and what comes back.
 */
#include <cstdio>
#include <string>
#include <gtest/gtest.h>
#include "automation/automation.h"
#include "tests/support/bytes.h"
using namespace brisel;

// Each helper call evaluates the expression again, so a statement with side effects runs once per
// helper. Text is also printed as hex so that zero bytes and non-ASCII bytes stay visible.
static void Show(const ComObject& sc, const char* expr) {
  Variant v = ReadProperty(sc, "Language");  // dummy
  Text t = CallTextMethod(sc, "Eval", Text(expr));
  double d = CallNumberMethod(sc, "Eval", Text(expr));
  bool b = CallBoolMethod(sc, "Eval", Text(expr));
  ComObject o = CallObjectMethod(sc, "Eval", Text(expr));
  bool ok = CallMethod(sc, "Eval", Text(expr));
  printf("EVAL %-40s ok=%d text=[%s] hex=%s num=%.17g bool=%d obj=%d\n", expr, ok, t.Data(), Hex(t.View()).c_str(), d, b, !o.IsEmpty());
}

TEST(Probe, All) {
  // CoInitialize has to come before any object is created here, and CoUninitialize at the end
  // closes the run.
  CoInitialize();
  ComObject sc;
  printf("create=%d\n", CreateObject(sc, "MSScriptControl.ScriptControl"));
  // Eval is called before Language is set, to show how the control answers when no script engine
  // has been chosen.
  printf("eval before lang: %d\n", CallMethod(sc, "Eval", "1"));
  printf("lang=%d\n", WriteProperty(sc, "Language", "JavaScript"));
  printf("lang read=[%s]\n", ReadTextProperty(sc, "Language").Data());
  // The expressions cover values around the 32-bit signed integer limits, floating-point edge
  // cases, strings shaped like numbers or booleans, null and undefined, objects and wrappers,
  // statements rather than expressions, empty input, and syntax and runtime errors.
  const char* exprs[] = {"true", "false", "42", "-7", "0", "2147483647", "2147483648", "-2147483649", "0.5", "1/3", "0.1+0.2", "1e21", "1e-7", "123456789012345680000", "-0", "1/0", "-1/0", "0/0",
    "'abc'", "'\xe4\xb8\xad\xe6\x96\x87'", "''", "'12'", "' 12 '", "'1e3'", "'0x10'", "'&H10'", "'true'", "'True'", "'false'", "'abc\\u0000def'", "'1,5'", "'1.5'", "'-1'", "'  '", "'\xe2\x80\x80'",
    "null", "undefined", "({a:1})", "[1,2,3]", "(function(){return 1})", "new Date(0)", "/ab/g", "new String('s')", "new Number(3)", "new Boolean(false)",
    "syntax error here", "throw 1", "undefinedVariable", "var x = 5", "var y = 5, z = 6; y + z", "if (1) { 2 } 3", "if (0) { 2 }", "x = 7; x + 1", "typeof JSON", "typeof Date.prototype.toJSON", "typeof Object.keys", "typeof [].forEach", "'\\u2400'", "String.fromCharCode(0xD83D, 0xDE00)", "String.fromCharCode(0x20AC)", "String.fromCharCode(0xE9)", "{a:1}", "function f(){return 3}", "f()", "  ", "", ";", "1;2;"};
  for (const char* e : exprs) Show(sc, e);
  // AddCode defines g and h in the control's scope, and the later Show calls on g and h(g) read
  // them back. The throwing AddCode shows whether its assignment of 11, made before the throw,
  // stays in effect.
  printf("addcode=%d\n", CallMethod(sc, "AddCode", "var g = 10; function h(a) { return a * 2 }"));
  printf("addcode bool=%d\n", CallBoolMethod(sc, "AddCode", "var g2 = 10"));
  printf("addcode err=%d\n", CallMethod(sc, "AddCode", "var g3 = ;"));
  printf("addcode throw=%d\n", CallMethod(sc, "AddCode", "g = 11; throw 1"));
  Show(sc, "g");
  Show(sc, "h(g)");
  // x was assigned by the "x = 7; x + 1" entry in the list above.
  Show(sc, "x");
  // These calls use an unknown member, no arguments, a number instead of text, and a name in other
  // letter case, to show how names are resolved and how arguments are converted.
  printf("nomember=%d\n", CallMethod(sc, "NoSuchMember"));
  printf("eval noargs=%d\n", CallMethod(sc, "Eval"));
  printf("eval num arg=[%s]\n", CallTextMethod(sc, "Eval", 42.5).Data());
  printf("eval case=[%s]\n", CallTextMethod(sc, "eVAL", "1+1").Data());
  // The language is switched and then set to an unknown name; each read afterwards shows which
  // value the control kept.
  printf("lang case=%d\n", WriteProperty(sc, "language", "jscript"));
  printf("lang vbs=%d\n", WriteProperty(sc, "Language", "VBScript"));
  printf("lang read=[%s]\n", ReadTextProperty(sc, "Language").Data());
  printf("lang bad=%d\n", WriteProperty(sc, "Language", "Klingon"));
  printf("lang read=[%s]\n", ReadTextProperty(sc, "Language").Data());
  // An object returned by Eval is read by property name; c does not exist on it, so its read shows
  // what a missing property yields.
  ComObject o = CallObjectMethod(sc, "Eval", "({a:1, b:'x'})");
  printf("obj.a=[%s] obj.b=[%s] obj.c=[%s]\n", ReadTextProperty(o, "a").Data(), ReadTextProperty(o, "b").Data(), ReadTextProperty(o, "c").Data());
  ComObject arr = CallObjectMethod(sc, "Eval", "[5,6]");
  printf("arr.length=%g\n", ReadNumberProperty(arr, "length"));

  // regexp
  ComObject re;
  // The same component is created by a lowercase ProgID, by class id, by a truncated class id and
  // by an unknown ProgID, to compare which forms CreateObject accepts.
  printf("re create=%d\n", CreateObject(re, "vbscript.regexp"));
  ComObject re2;
  printf("re clsid create=%d\n", CreateObject(re2, "{3F4DACA4-160D-11D2-A8E9-00104B365C9F}"));
  printf("re bad clsid=%d\n", CreateObject(re2, "{3F4DACA4-160D-11D2-A8E9}"));
  printf("bad progid=%d\n", CreateObject(re2, "No.Such.Thing"));
  // Singleline is written along with the other three options, and its result shows whether the
  // component has such a member.
  printf("ic=%d ml=%d sl=%d gl=%d\n", WriteProperty(re, "IgnoreCase", true), WriteProperty(re, "Multiline", true), WriteProperty(re, "Singleline", true), WriteProperty(re, "Global", true));
  // A boolean option is read back both as text and as a number.
  printf("ic read=[%s] num=%g\n", ReadTextProperty(re, "IgnoreCase").Data(), ReadNumberProperty(re, "IgnoreCase"));
  printf("pat=%d\n", WriteProperty(re, "Pattern", "(a)(x)?(b)"));
  printf("pat read=[%s]\n", ReadTextProperty(re, "Pattern").Data());
  // The subject is built from raw bytes rather than a literal, so its non-ASCII content reaches
  // Execute exactly as given.
  Variant subj; VariantAssign(subj, TextFromHex("D6 D0 CE C4 61 62 20 41 42"));
  ComObject m = CallObjectMethod(re, "Execute", subj);
  printf("matches=%d count=%g\n", !m.IsEmpty(), ReadNumberProperty(m, "Count"));
  // Three items are read although the subject may match fewer times, so Item indexes past the end
  // are probed too. Four sub-matches are read against a three-group pattern for the same reason.
  for (int i = 0; i < 3; ++i) {
    ComObject mi = ReadObjectProperty(m, "Item", i);
    Variant val = ReadProperty(mi, "Value");
    // The last field reads Item from the collection without naming Value, showing the default
    // value of a match.
    printf(" item %d: %d value=[%s] fi=%g len=%g default=[%s]\n", i, !mi.IsEmpty(), VariantToText(val).Data(), ReadNumberProperty(mi, "FirstIndex"), ReadNumberProperty(mi, "Length"), VariantToText(ReadProperty(m, "Item", i)).Data());
    ComObject sm = ReadObjectProperty(mi, "SubMatches");
    printf("   sm count=%g\n", ReadNumberProperty(sm, "Count"));
    for (int j = 0; j < 4; ++j) { Variant s = ReadProperty(sm, "Item", j); printf("   sm %d: empty=%d text=[%s] num=%g\n", j, s.IsEmpty(), VariantToText(s).Data(), ReadNumberProperty(sm, "Item", j)); }
  }
  // Item is indexed here with a double, and below it is fetched as a method call, to see whether
  // both forms are accepted.
  ComObject mdbl = ReadObjectProperty(m, "Item", 1.0);
  printf("item by double: %d [%s]\n", !mdbl.IsEmpty(), ReadTextProperty(mdbl, "Value").Data());
  printf("item call: [%s]\n", VariantToText(Variant(ReadProperty(CallObjectMethod(m, "Item", 0), "Value"))).Data());
  // The tokens are groups 1 to 3, the whole match, a literal dollar, the text before and after the
  // match, and the group numbers 0 and 4, which the pattern lacks.
  Variant rep; VariantAssign(rep, Text("[$1|$2|$3|$&|$$|$`|$'|$0|$4]"));
  printf("replace=[%s]\n", CallTextMethod(re, "Replace", subj, rep).Data());
  // With Global off, the second Replace shows the result when only the first match is replaced.
  WriteProperty(re, "Global", false);
  printf("replace1=[%s]\n", CallTextMethod(re, "Replace", subj, rep).Data());
  // Plain text arguments are passed here instead of Variants.
  printf("replace text args=[%s]\n", CallTextMethod(re, "Replace", "ab ab", "x").Data());
  printf("test=%d\n", CallBoolMethod(re, "Test", "zzab"));
  // An unbalanced pattern shows whether Execute fails.
  WriteProperty(re, "Pattern", "(");
  printf("bad pattern exec=%d\n", !CallObjectMethod(re, "Execute", subj).IsEmpty());
  printf("glob read=[%s]\n", ReadTextProperty(re, "Global").Data());

  // stream
  ComObject st;
  // The stream is created with a mixed-case ProgID.
  printf("stream create=%d\n", CreateObject(st, "Adodb.Stream"));
  printf("type=%d mode=%d open=%d\n", WriteProperty(st, "Type", 1), WriteProperty(st, "Mode", 3), CallMethod(st, "Open"));
  Variant bytes; VariantAssign(bytes, BytesFromHex("E4 B8 AD 61"));
  printf("write=%d pos=%d type=%d cs=%d\n", CallMethod(st, "Write", bytes), WriteProperty(st, "Position", 0), WriteProperty(st, "Type", 2), WriteProperty(st, "Charset", "utf-8"));
  printf("readtext=[%s] close=%d\n", CallTextMethod(st, "ReadText").Data(), CallMethod(st, "Close"));
  // bytes is the Variant passed to Write; this prints how a byte-array Variant converts to text
  // and whether it reads as empty.
  printf("bytes text=[%s] empty=%d\n", VariantToText(bytes).Data(), bytes.IsEmpty());
  // VariantCopy of the byte-built subject shows whether the copy converts to the same text.
  Variant copy; VariantCopy(copy, subj);
  printf("copy=[%s]\n", VariantToText(copy).Data());
  CoUninitialize();
}
