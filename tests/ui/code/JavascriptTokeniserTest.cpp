/*
 * Runs a tokeniser for a JavaScript-like language over short texts and compares what it reads with
 * hand-written expectations. Text goes into a CodeDocument, a helper reads it token by token
 * through the document's iterator, and the resulting list of types and texts is compared as a
 * whole. The same rules are then driven through a plain string iterator, which must give the same
 * types. The remaining tests pin down what the helper's loop relies on at the end of a text, the
 * keyword lists and the order of the colour scheme.
 */
#include "ui/code/JavascriptTokeniser.h"

#include <gtest/gtest.h>

namespace JavascriptTokeniserTest
{
using namespace ovra;
using T = JavascriptTokeniser;

// Equality and the stream operator below let gtest compare whole vectors of tokens and print both
// lists in readable form when they differ.
struct Token
{
    int type;
    juce::String text;

    bool operator== (const Token& o) const { return type == o.type && text == o.text; }
};

std::ostream& operator<< (std::ostream& os, const Token& t) { return os << t.type << " '" << t.text << "'"; }

/** Every token of a text as the code editor reads them: the type and the text consumed (white
    space skipped before it left out; a line comment or '#' line takes its line end with it), up
    to the end of the text. */
std::vector<Token> tokenise (const juce::String& text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent (text);
    juce::CodeDocument::Iterator it (doc);
    T tokeniser;
    std::vector<Token> tokens;

    while (! it.isEOF())
    {
        // The white space is skipped on a copy, so start is where the token itself begins while
        // the tokeniser still gets the iterator in front of the blanks.
        auto probe = it;
        probe.skipWhitespace();
        const auto start = probe.getPosition();
        const auto type = tokeniser.readNextToken (it);
        const auto end = it.getPosition();

        // A read that does not move would repeat for ever, so it fails the test and ends the loop.
        // The one exception is white space at the end: for "a " the second read has start 2 and
        // end 2 at the end of the text, which is a normal finish.
        if (end <= start && ! (start == end && it.isEOF()))
        {
            ADD_FAILURE() << "no progress at " << start;
            break;
        }

        // The read that only swallowed closing white space has no text of its own and is left out
        // of the list.
        if (end > start)
            tokens.push_back ({ type, text.substring (start, end) });
    }

    return tokens;
}

struct Case
{
    const char* text;
    std::vector<Token> tokens;
};

TEST (JavascriptTokeniser, TokenSequences)
{
    // This is the long word of the table below: it begins with the keyword "function" but has nine
    // more letters, and must come out as one identifier.
    const auto longWord = juce::String ("functionAbcdefghi");
    ASSERT_EQ (longWord.length(), 17);

    // The expected texts fix where tokens split: in "x-1" the minus belongs to the number, in "x -
    // y" it is an operator. A number that runs into letters gives one error per digit, so "10ms"
    // reads as "1", "0" and "ms".
    const Case cases[] = {
        { "Engine.getSampleRate()",
          { { T::tokenType_keyword, "Engine" }, { T::tokenType_punctuation, "." }, { T::tokenType_identifier, "getSampleRate" },
            { T::tokenType_bracket, "(" }, { T::tokenType_bracket, ")" } } },
        { "local reg Local Sampler",
          { { T::tokenType_keyword, "local" }, { T::tokenType_keyword, "reg" }, { T::tokenType_identifier, "Local" },
            { T::tokenType_identifier, "Sampler" } } },
        { "x-1", { { T::tokenType_identifier, "x" }, { T::tokenType_integer, "-1" } } },
        { "x - y", { { T::tokenType_identifier, "x" }, { T::tokenType_operator, "-" }, { T::tokenType_identifier, "y" } } },
        { "...", { { T::tokenType_punctuation, "." }, { T::tokenType_punctuation, "." }, { T::tokenType_punctuation, "." } } },
        { "0x1F 0x1FL", { { T::tokenType_integer, "0x1F" }, { T::tokenType_integer, "0x1FL" } } },
        { "0x", { { T::tokenType_error, "0" }, { T::tokenType_identifier, "x" } } },
        { "1.5f 2e10 10L 077",
          { { T::tokenType_float, "1.5f" }, { T::tokenType_float, "2e10" }, { T::tokenType_integer, "10L" },
            { T::tokenType_integer, "077" } } },
        { "10ms", { { T::tokenType_error, "1" }, { T::tokenType_error, "0" }, { T::tokenType_identifier, "ms" } } },
        { "@value1 x", { { T::tokenType_identifier, "@value1" }, { T::tokenType_identifier, "x" } } },
        { "var s = \"open\nline 2;", { { T::tokenType_keyword, "var" }, { T::tokenType_identifier, "s" },
                                       { T::tokenType_operator, "=" }, { T::tokenType_string, "\"open\nline 2;" } } },
        { "#include x \\\n  y\nz", { { T::tokenType_preprocessor, "#include x \\\n  y\n" }, { T::tokenType_identifier, "z" } } },
        { "functionAbcdefghi function", { { T::tokenType_identifier, "functionAbcdefghi" }, { T::tokenType_keyword, "function" } } },
        // Operators and comments as one token each, keywords only at their exact length and case.
        { "a >>= b && c++ // rest\n/* x */ isDefined NAN",
          { { T::tokenType_identifier, "a" }, { T::tokenType_operator, ">>=" }, { T::tokenType_identifier, "b" },
            { T::tokenType_operator, "&&" }, { T::tokenType_identifier, "c" }, { T::tokenType_operator, "++" },
            { T::tokenType_comment, "// rest\n" }, { T::tokenType_comment, "/* x */" }, { T::tokenType_keyword, "isDefined" },
            { T::tokenType_identifier, "NAN" } } },
        { "'it\\'s' $", { { T::tokenType_string, "'it\\'s'" }, { T::tokenType_error, "$" } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tokenise (c.text), c.tokens) << "text: " << c.text;
}

TEST (JavascriptTokeniser, TheRulesReadAnyCharacterSourceAlike)
{
    const juce::String text ("namespace N { reg x = -0x1F + 2.5e3f; // c\n#line\n\"s\" } @id 10ms ...");
    std::vector<int> fromDocument;

    for (const auto& t : tokenise (text))
        fromDocument.push_back (t.type);

    juce::CppTokeniserFunctions::StringIterator source (text);
    std::vector<int> fromString;

    while (! source.isEOF())
    {
        // numChars counts the characters consumed, so a read that leaves it unchanged found no
        // further token and ends the loop.
        const auto before = source.numChars;
        const auto type = JavascriptTokeniserFunctions::readNextToken (source);

        if (source.numChars == before)
            break;

        fromString.push_back (type);
    }

    EXPECT_EQ (fromString, fromDocument);
    // Equal lists alone would also pass if both runs stopped early. The count rules that out:
    // "10ms" and "..." give three tokens each, the rest of the text fifteen.
    EXPECT_EQ (fromDocument.size(), 21u);
}

TEST (JavascriptTokeniser, EndOfTextConsumesNothingAndWhiteSpaceIsConsumed)
{
    juce::CodeDocument doc;
    T tokeniser;

    {
        juce::CodeDocument::Iterator it (doc);
        EXPECT_EQ (tokeniser.readNextToken (it), T::tokenType_error);
        EXPECT_EQ (it.getPosition(), 0);
        EXPECT_TRUE (it.isEOF());
    }

    // Five blanks of three kinds: the read reports the error type yet moves to position 5, so a
    // caller must look at the position to tell this from a real error token.
    doc.replaceAllContent ("  \n\t ");
    juce::CodeDocument::Iterator it (doc);
    EXPECT_EQ (tokeniser.readNextToken (it), T::tokenType_error);
    EXPECT_EQ (it.getPosition(), 5);
}

TEST (JavascriptTokeniser, KeywordListsByLength)
{
    using F = JavascriptTokeniserFunctions;

    for (auto* w : { "if", "or", "NaN", "reg", "with", "eval", "Synth", "Array", "local", "Engine", "inline",
                     "Content", "private", "continue", "protected", "readLock", "writeLock", "namespace", "isDefined" })
        EXPECT_TRUE (F::isReservedKeyword (juce::String (w))) << w;

    // Words of other lists, wrong case, words not listed (the language has them but the lists do not).
    for (auto* w : { "", "i", "IF", "Sampler", "Colours", "instanceof", "throw", "functions", "localx", "console" })
        EXPECT_FALSE (F::isReservedKeyword (juce::String (w))) << w;
}

TEST (JavascriptTokeniser, ColourSchemeHasTheElevenTypesInOrder)
{
    // The code editor uses a token's type number as the index into this list, so an entry out of
    // place would give tokens the colour of another type.
    const std::pair<const char*, juce::uint32> expected[] = {
        { "Error", 0xffbb3333 },    { "Comment", 0xff77cc77 },    { "Keyword", 0xffbbbbff },    { "Operator", 0xffcccccc },
        { "Identifier", 0xffddddff }, { "Integer", 0xffddaadd },  { "Float", 0xffeeaa00 },      { "String", 0xffddaaaa },
        { "Bracket", 0xffffffff },  { "Punctuation", 0xffcccccc }, { "Preprocessor Text", 0xffcc7777 }
    };

    T tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    ASSERT_EQ (scheme.types.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (scheme.types[i].name, expected[i].first) << i;
        EXPECT_EQ (scheme.types[i].colour.getARGB(), expected[i].second) << i;
    }
}
} // namespace JavascriptTokeniserTest
