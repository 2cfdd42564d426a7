/*
 * Checks how script text is cut into tokens: their kinds and values, number literals,
 * documentation comments and the error for an unexpected token. The iterator holds one current
 * token, and its constructor already reads the first, so tests inspect the fields before calling
 * skip(). Most token streams are flattened to one line of text for comparison.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/engine/ScriptTokeniser.h"
#include "tests/support/HostileNumbers.h"

namespace ovra::test
{

using Iterator = OvraJavascriptEngine::RootObject::ScriptTokenIterator;

/** The token stream as text: identifiers and literals by kind and value, other tokens by name. */
static juce::String tokens (const juce::String& code)
{
    Iterator it (code, {});
    juce::StringArray out;

    // Empty or comment-only code starts at eof, so the loop body never runs and the result is
    // empty.
    while (it.currentType != ScriptTokens::eof)
    {
        if (it.currentType == ScriptTokens::identifier)
            out.add ("id:" + it.currentValue.toString());
        else if (it.currentType == ScriptTokens::literal)
            out.add (describe (it.currentValue));
        else
            out.add (ScriptTokens::getTokenName (it.currentType));

        it.skip();
    }

    return out.joinIntoString (" ");
}

TEST (ScriptTokeniser, TokenStreams)
{
    // A leading 0 means octal, so 017 is 8 + 7 = 15. The dot in "1.abs" belongs to the number,
    // which makes it a double, and ">>>=" splits in two because no single token covers it.
    const std::pair<const char*, const char*> cases[] = {
        { "", "" },
        { "  /* only */ // comments\n", "" },
        { "a/*x*/b", "id:a id:b" },
        { "a//x\nb", "id:a id:b" },
        { "0x1F 017 0 0.5 .5 1e3 12", "int64:31 int64:15 int64:0 double:0.5 double:0.5 double:1000 int64:12" },
        { "x.y", "id:x '.' id:y" },
        { "1.abs", "double:1 id:abs" },
        { "a>>>=b", "id:a '>>>' '=' id:b" },
        { "'it\\'s' \"\\u0041\"", "string:it's string:A" },
        { "in reg local include inlineX", "'in' 'reg' 'local' 'include' id:inlineX" },
        { "a === b !== c # d", "id:a '===' id:b '!==' id:c '#' id:d" },
    };

    for (auto& c : cases)
        EXPECT_EQ (tokens (c.first), juce::String (c.second)) << c.first;
}

// Number literals of a script (no sign: that is an operator) with long exponents and mantissas
// read as the double their digits mean, and the literal ends where its digits do.
TEST (ScriptTokeniser, GeneratedHostileNumberLiteralsReadAsTheNearestDoubleOfTheirDigits)
{
    for (const auto& n : hostileNumbers::generate (2000, 2542, { false, true, false }))
    {
        // A minus would be a token of its own, so it is cut off and the value compared without its
        // sign.
        const auto text = n.text[0] == '-' ? n.text.substr (1) : n.text;
        SCOPED_TRACE (text.substr (0, 200));
        // The added semicolon shows where the literal ended: a digit left over would appear as the
        // next token instead.
        Iterator it (juce::String (text.c_str()) + ";", {});
        ASSERT_EQ (it.currentType, ScriptTokens::literal);
        ASSERT_EQ ((double) it.currentValue, std::abs (n.value));
        it.skip();
        EXPECT_EQ (it.currentType, ScriptTokens::semicolon);
    }
}

TEST (ScriptTokeniser, DocumentationCommentsAndCurrentValue)
{
    Iterator it ("/** Adds two numbers. */ foo (", {});
    EXPECT_EQ (it.pendingComment, "Adds two numbers.");
    it.skip();
    EXPECT_EQ (it.currentType, ScriptTokens::openParen);
    // Moving on to the parenthesis leaves the identifier's text in currentValue, so the name can
    // still be read after the skip.
    EXPECT_EQ (it.currentValue.toString(), "foo");

    Iterator plain ("/** doc */ a /* plain */ b", {});
    plain.skip();
    // A plain block comment clears the pending documentation, whereas the line comment below
    // leaves it in place.
    EXPECT_TRUE (plain.pendingComment.isEmpty());

    Iterator line ("/** doc */ a // line\n b", {});
    line.skip();
    EXPECT_EQ (line.pendingComment, "doc");
}

TEST (ScriptTokeniser, MatchReportsTokenNames)
{
    Iterator it ("", {});

    try
    {
        it.match (ScriptTokens::semicolon);
        // Reached only if match() accepts the wrong token. FAIL() returns from the test, so the
        // handler below does not hide it.
        FAIL();
    }
    catch (const OvraJavascriptEngine::RootObject::Error& e)
    {
        EXPECT_EQ (e.errorMessage, "Found eof when expecting ';'");
    }
}

} // namespace ovra::test
