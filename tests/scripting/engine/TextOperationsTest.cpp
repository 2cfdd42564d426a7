// The text operations that read texts where they are stored (the methods of texts, join,
// concatenation chains, `var` declared again) give what juce::JavascriptEngine gives, on texts with
// two-, three- and four-byte characters, negative and out-of-range indices and empty separators.
#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace ovra::test
{

namespace
{
// Inside a function, where declarations write the function's own slots; "u" holds two-, three- and
// four-byte characters, "a" plain ASCII.
const char* const prelude = "var u = \"gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac" "12,\xf0\x9f\x8e\xb9,x\xc3\xa9,\";\n"
                            "var a = \"key0=v;key1=v;key2=v;\";\n";

juce::String describeBoth (const juce::var& v)
{
    // juce's engine keeps integer literals as int64 where ours may give an int: the number counts.
    if (v.isInt() || v.isInt64())
        return "integer:" + v.toString();

    return describe (v);
}

juce::String runInFunction (OvraJavascriptEngine& engine, const juce::String& body)
{
    const auto r = engine.execute ("function t() {\n" + juce::String (prelude) + body + "\n}");
    EXPECT_TRUE (r.wasOk()) << body << " -> " << r.getErrorMessage();
    juce::Result result = juce::Result::ok();
    const auto v = engine.evaluate ("t()", &result);
    return result.wasOk() ? describeBoth (v) : "error";
}

juce::String runInFunction (juce::JavascriptEngine& engine, const juce::String& body)
{
    const auto r = engine.execute ("function t() {\n" + juce::String (prelude) + body + "\n}");
    EXPECT_TRUE (r.wasOk()) << body << " -> " << r.getErrorMessage();
    juce::Result result = juce::Result::ok();
    const auto v = engine.evaluate ("t()", &result);
    return result.wasOk() ? describeBoth (v) : "error";
}
} // namespace

TEST (TextOperations, AgreeWithJuceEngineOnMultiByteTextsAndEdgeIndices)
{
    const char* const bodies[] = {
        // length and indexOf after multi-byte characters (lastIndexOf, which juce's engine lacks, is
        // checked against juce::String in Utf8TextTest)
        "return u.length;",
        "return u.indexOf(\"\xe2\x82\xac\") * 100 + u.indexOf(\"12\");",
        "return u.indexOf(\"\xf0\x9f\x8e\xb9\") * 100 + u.indexOf(\"x\xc3\xa9\");",
        "return u.indexOf(\"zz\") + u.indexOf(\"\") * 10;",
        "return a.indexOf(\";\") * 100 + a.indexOf(\"key2\");",
        // substring and charAt on every side of the text
        "return u.substring(2, 5) + \"|\" + u.substring(6, 8) + \"|\" + u.substring(11, 13);",
        "return u.substring(-3, 4) + \"|\" + u.substring(4, 2) + \"|\" + u.substring(5, 500) + \"|\" + u.substring(500, 600);",
        "return u.substring(0, u.length) == u;",
        "return u.charAt(2) + \"|\" + u.charAt(6) + \"|\" + u.charAt(11) + \"|\" + u.charAt(-1) + \"|\" + u.charAt(99);",
        "return a.charAt(0) + a.charAt(4) + a.substring(5, 6) + a.substring(3, 4);",
        "var s = \"\"; for (var i = 0; i < u.length; i++) s = s + u.charAt(i) + \".\"; return s;",
        // split by ASCII and multi-byte characters, empty separators and empty pieces
        "return u.split(\",\");",
        "return u.split(\"\xe2\x82\xac\");",
        "return u.split(\"\");",
        "return \"a,,b,\".split(\",\").length;",
        "return \",\".split(\",\");",
        "return a.split(\"=v;\");",
        "return u.split(\",\").join(\"\xc3\xa9\");",
        // join of every kind, texts and numbers shared and not
        "return [1, -22, 3000000000, 2.5, \"x\", true, \"\xe2\x82\xac\"].join(\"+\");",
        "return [].join(\",\") + \"|\" + [\"one\"].join(\",\") + \"|\" + [1, 2].join(\"\");",
        "var p = u.split(\",\"); return p.join(\",\") == u;",
        // concatenation chains over integers, doubles and texts
        "var i = -9007199254740991; return \"<\" + i + \"|\" + (i % 7) + \"|\" + 0.5 + \"|\" + u + \">\";",
        "var n = 0; for (var i = 0; i < 50; i++) { var t = \"<\" + i + \"/\" + (i * 3) + u + \">\"; n = n + t.length; } return n;",
        "var s = \"ab\"; for (var i = 0; i < 12; i++) s = s + s; return s.length;",
        "var s = \"x\"; for (var i = 0; i < 200; i++) { s = s + \"k\" + i + \"\xe2\x82\xac;\"; if (s.length > 40) s = s.substring(s.indexOf(\";\") + 1, s.length); } return s;",
        // comparisons of texts as conditions
        "var n = 0; if (u.substring(2, 3) == \"\xc3\xbc\") n = n + 1; if (a.substring(5, 6) != \"v\") n = n + 10; if (\"abc\" < \"abd\") n = n + 100; return n;",
        // a name declared again keeps its array when the new one is equal, as juce's property set does
        "var x = [1, \"2\"]; var y = x; var x = [1, \"2\"]; x.push(3); return y.length;",
        "var x = u.split(\",\"); var y = x; var x = u.split(\",\"); x.push(3); return y.length;",
        "var x = [1]; var y = x; var x = [\"1\"]; return typeof x[0] == typeof y[0];",
        "var x = a.split(\";\"); var y = x; var x = u.split(\",\"); return y.length * 10 + x.length;",
    };

    for (const auto* body : bodies)
    {
        OvraJavascriptEngine ours;
        juce::JavascriptEngine reference;
        EXPECT_EQ (runInFunction (ours, body), runInFunction (reference, body)) << body;
    }
}

} // namespace ovra::test
