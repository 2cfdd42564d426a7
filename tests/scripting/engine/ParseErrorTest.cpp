/*
 * Checks which message a faulty script produces and where the error is located. A helper runs each
 * text in a fresh engine, catches the thrown error and hands it back, so message, line and column
 * can be compared one by one. A table covers the grammar; further tests look at the scan that
 * precedes parsing, at the counting of characters and bytes, at the text the engine returns to its
 * callers and at nesting too deep to parse.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/engine/ScriptParser.h"

namespace ovra::test
{

using Root = OvraJavascriptEngine::RootObject;

struct ParseErrorCase
{
    const char* script;
    const char* message;
    // Both count from 1. An error at the end of the text lies one past the last character, so
    // \"var x = (1\" with its 10 characters reports column 11.
    int line, column;
};

static const ParseErrorCase parseErrorCases[] = {
    { "var x = 1\nvar y = 2;", "Found 'var' when expecting ';'", 2, 1 },
    { "if (x) y = 1 else y = 2;", "Found 'else' when expecting ';'", 1, 14 },
    { "var x = (1", "Found eof when expecting ')'", 1, 11 },
    { "f(1", "Found eof when expecting ','", 1, 4 },
    { "var a = 1;\n/* open", "Unterminated '/*' comment", 2, 1 },
    { "var n = 019;", "Decimal digit in octal constant", 1, 9 },
    { "var s = $;", "Unexpected character '$' in source", 1, 9 },
    { "var s = \"abc", "Unexpected end-of-input in string constant", 1, 9 },
    { "var u = \"\\u00zz\";", "Syntax error in unicode escape sequence", 1, 9 },
    { "# x", "Found '#' when expecting a statement", 1, 1 },
    { "var x = ;", "Found ';' when expecting an expression", 1, 9 },
    { "var o = new Foo();", "new is not supported anymore", 1, 13 },
    { "var f = function foo() {};", "Inline functions definitions cannot have a name", 1, 26 },
    { "Math.foo(1);", "Function / constant not found: Math.foo", 1, 9 },
    { "var m = Math.abs();", "Call to Math.abs(): argument number mismatch : 0 (Expected : 1)", 1, 18 },
    { "var m = Math.abs(1, 2);", "Too many arguments in API call Math.abs(). Expected: 1", 1, 21 },
    { "inline function f(a, b) { return a; }\nvar r = f(1);",
      "Inline function call f: parameter amount mismatch: 1 (Expected: 2)", 2, 12 },
    { "const var x = 1;\nvar x = 2;", "Identifier x is already defined as const variable", 2, 5 },
    { "var y;\nreg y;", "Identifier y is already defined as register variable", 1, 5 },
    { "reg x;\nreg x;", "root.x: error at definition", 2, 5 },
    { "namespace N { reg x; reg x; }", "N.x: error at definition", 1, 26 },
    { "namespace A {}\nnamespace A {}", "Duplicate namespace A", 2, 11 },
    { "namespace A {", "Parsing error (open namespace)", 1, 14 },
    { "namespace A { namespace B {} }", "Nesting of namespaces is not allowed", 1, 15 },
    { "function f() { const var x = 1; }", "const var declaration must be on global level", 1, 26 },
    { "const var x = 1;\nconst var x = 2;", "Duplicate const var declaration.", 2, 11 },
    { "const var = 5;", "Expected identifier for const var declaration", 1, 11 },
    { "local x = 1;", "Cannot define local variables outside of inline functions or callbacks.", 1, 7 },
    { "function () {}", "Functions defined at statement-level must have a name", 1, 15 },
    { "inline function f() { inline function g() {} }", "No nested inline functions allowed.", 1, 30 },
    { "namespace N { include(\"a.js\"); }", "Including files inside namespaces is not supported", 1, 22 },
    { "include \"a.js\";", "Found literal when expecting '('", 1, 9 },
    { "do x++; while (x);", "Found identifier when expecting '{'", 1, 4 },
    { "for (;;) {}", "Found ';' when expecting an expression", 1, 6 },
    { "for (var x in list) {}", "Found ')' when expecting ';'", 1, 19 },
    { "var o = {1: 2};", "Found literal when expecting identifier", 1, 10 },
    { "extern \"lib\" { }", "Found 'extern' when expecting a statement", 1, 1 },
    { "function onControl(a) {}", "Found ')' when expecting ','", 1, 21 },
    { "var s = \"\xc3\xa4\"; $", "Unexpected character '$' in source", 1, 14 },
    { "", nullptr, 0, 0 },
};

// The engine is new for each call, so a name declared by one script cannot clash with the next.
// Passing false for allowDeclarations leaves out the scan that registers declarations.
static Root::Error parseError (const juce::String& script, bool allowDeclarations = true)
{
    OvraJavascriptEngine engine;
    // Needed by the row that defines onControl with one parameter: only a registered callback has
    // its parameter count checked, here against 2.
    engine.addCallback ("onControl", 2, 0.0);

    try
    {
        engine.getRoot()->execute (script, allowDeclarations);
    }
    catch (const Root::Error& e)
    {
        return e;
    }

    // Reached when the script raises no error; the expected message then fails to match in the
    // caller.
    return {};
}

TEST (ScriptParseErrors, TableOfMessagesWithLineAndColumn)
{
    for (auto& c : parseErrorCases)
    {
        // The row with a null message marks the end of the table and is not run.
        if (c.message == nullptr)
            break;

        // Wrapping the bytes as UTF-8 matters for the row with a two-byte character, whose column
        // counts it as one.
        auto e = parseError (juce::CharPointer_UTF8 (c.script));
        EXPECT_EQ (e.errorMessage, juce::String (c.message)) << c.script;
        EXPECT_EQ (e.lineNumber, c.line) << c.script;
        EXPECT_EQ (e.columnNumber, c.column) << c.script;
    }
}

TEST (ScriptParseErrors, WithoutThePreScanInlineFunctionsAndNamespacesAreUnknown)
{
    // The function itself is well formed. It fails because its name was not registered beforehand,
    // and the parser relies on finding it there.
    EXPECT_EQ (parseError ("inline function g(a) { return a; }", false).errorMessage, "Error at inline function parsing");
    EXPECT_EQ (parseError ("namespace Z { }", false).errorMessage, "Error at parsing namespace");
}

TEST (ScriptParseErrors, LocationsCountCharactersAndBytes)
{
    auto e = parseError (juce::CharPointer_UTF8 ("var s = \"\xc3\xa4\"; $"));
    EXPECT_EQ (e.columnNumber, 14);
    // The column counts characters from 1, the index counts bytes from 0. Thirteen characters
    // precede the $, one of them two bytes long, so both come to 14.
    EXPECT_EQ (e.charIndex, 14);

    e = parseError ("$");
    EXPECT_EQ (e.lineNumber, 1);
    EXPECT_EQ (e.columnNumber, 1);
    EXPECT_EQ (e.charIndex, 0);

    e = parseError ("\n\n$");
    EXPECT_EQ (e.lineNumber, 3);
    EXPECT_EQ (e.columnNumber, 1);

    Root::Error located;
    located.lineNumber = 12;
    located.columnNumber = 5;
    EXPECT_EQ (located.getLocationString(), "Line 12, column 5");
    located.externalLocation = "Lib.js";
    // With an external file set, the location gives the file and the line, and the column is left
    // out.
    EXPECT_EQ (located.getLocationString(), "Lib.js (12)");
    // A tab separates the location from the message, which is empty here.
    EXPECT_EQ (located.toString(), "Lib.js (12)\t");
    located.externalLocation = "onNoteOn()";
    // A location ending in parentheses names a callback and not a file, so the line and column
    // form is used.
    EXPECT_EQ (located.getLocationString(), "Line 12, column 5");
}

TEST (ScriptParseErrors, TheEngineReturnsAParseErrorWithItsLocation)
{
    OvraJavascriptEngine engine;
    // The engine's execute catches the thrown error and returns it as a Result, with the location
    // in front and a space at the end.
    EXPECT_EQ (engine.execute ("var x = ;").getErrorMessage(), "Line 1, column 9: Found ';' when expecting an expression ");
    EXPECT_EQ (engine.execute ("var x = 1;\n\nvar y = [1, 2;").getErrorMessage(), "Line 3, column 14: Found ';' when expecting ',' ");

    juce::Result r = juce::Result::ok();
    // A failed evaluate returns undefined and tells of the error only through the Result passed
    // in, so a caller without one cannot tell it from a real undefined.
    EXPECT_TRUE (engine.evaluate ("1 +", &r).isUndefined());
    EXPECT_EQ (r.getErrorMessage(), "Line 1, column 4: Found eof when expecting an expression ");
}

TEST (ScriptParseErrors, DeeplyNestedTextFailsCleanly)
{
    OvraJavascriptEngine engine;
    // The text is valid apart from its depth: 5000 brackets are all closed, so the error can only
    // come from the nesting limit. Blocks and unary operators follow because they nest through
    // other parts of the grammar.
    auto deep = juce::String::repeatedString ("(", 5000) + "1" + juce::String::repeatedString (")", 5000);
    EXPECT_TRUE (engine.execute ("var x = " + deep + ";").getErrorMessage().contains ("Script nesting too deep"));

    auto blocks = juce::String::repeatedString ("{", 5000) + juce::String::repeatedString ("}", 5000);
    EXPECT_TRUE (engine.execute (blocks).getErrorMessage().contains ("Script nesting too deep"));

    // Prefix operators need no closing sign, yet each one nests the operand after it a level
    // deeper.
    auto unary = juce::String::repeatedString ("!", 5000) + "1";
    EXPECT_TRUE (engine.execute ("var y = " + unary + ";").getErrorMessage().contains ("Script nesting too deep"));
}

} // namespace ovra::test
