/*
 * Checks compactScript, which rewrites a script with as little whitespace as possible, from three
 * sides: the exact text for small inputs, the same variable values when original and compacted
 * script are both run, and the line breaks and errors of the printer itself.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace ovra::test
{

TEST (ScriptCompactPrinter, DropsCommentsAndWhitespace)
{
    struct Case
    {
        const char* script;
        const char* expected;
    };

    // Some spaces have to stay: "a- -b" without its space would contain the decrement operator,
    // and "1 .abs" would start with the number "1.". Doubles keep a decimal point, so 2.5e3
    // becomes 2500.0 and not an integer, and single-quoted text is requoted with its inner double
    // quotes escaped.
    const Case cases[] = {
        { "var   x  =  1; // trailing comment", "var x=1;" },
        { "var s = \"a\nb\";", "var s=\"a\\nb\";" },
        { "for (x in y) { f(x); }", "for(x in y){f(x);}" },
        { "function f(a) /* c */ { return a; }", "function f(a){return a;}" },
        { "if (a) b(); else c();", "if(a)b();else c();" },
        { "var q = 'say \"hi\" \\\\ now';", "var q=\"say \\\"hi\\\" \\\\ now\";" },
        { "x = a - -b;", "x=a- -b;" },
        { "x = a + +b; y = a < <b;", "x=a+ +b;y=a< <b;" },
        { "x = 1 .abs;", "x=1 .abs;" },
        { "x = a / /*c*/ b;", "x=a/b;" },
        { "x = 1.0 + 2.5e3;", "x=1.0+2500.0;" },
    };

    for (auto& c : cases)
    {
        juce::Result r = juce::Result::ok();
        EXPECT_EQ (OvraJavascriptEngine::compactScript (c.script, &r), juce::String (c.expected)) << c.script;
        EXPECT_TRUE (r.wasOk());
    }
}

TEST (ScriptCompactPrinter, OutputReadsBackAsTheSameProgram)
{
    auto script = "var s = 'q\"uote\\\\d';\nvar n = 1 - -2;\nvar d = 3.0;\nvar t = typeof d;\n"
                  "for (i = 0; i < 3; i++) { n += i; }";
    auto compact = OvraJavascriptEngine::compactScript (script);

    // Separate engines keep the variables of one run from hiding a mistake in the other. The loop
    // adds 0, 1 and 2 to n, which starts at 3, so both should end with 6.
    OvraJavascriptEngine a, b;
    ASSERT_TRUE (a.execute (script).wasOk());
    ASSERT_TRUE (b.execute (compact).wasOk()) << compact;

    for (auto name : { "s", "n", "d", "t" })
        EXPECT_EQ (describe (a.evaluate (name)), describe (b.evaluate (name))) << name << " in " << compact;
}

TEST (ScriptCompactPrinter, BreaksLinesEvery256TokensAndFailsOnTokeniserErrors)
{
    auto script = juce::String::repeatedString ("x;", 200);
    auto compact = OvraJavascriptEngine::compactScript (script);
    // The 200 repeats make 400 tokens of one character each, so the break after 256 tokens falls
    // at character 256.
    EXPECT_EQ (compact.indexOf ("\r\n"), 256);

    juce::Result r = juce::Result::ok();
    // A tokeniser error yields an empty text, and the reason is given only through the Result.
    EXPECT_TRUE (OvraJavascriptEngine::compactScript ("var x = $;", &r).isEmpty());
    EXPECT_EQ (r.getErrorMessage(), "Unexpected character '$' in source");
}

} // namespace ovra::test
