// The assembly view's colouring: which token each leading character starts and how far it runs.

#include "devtools/playground/AssemblyTokeniser.h"

#include <gtest/gtest.h>

namespace AssemblyTokeniserTest
{
using tumo::jit::AssemblyTokeniser;

// One token as the tests compare it: its type and exactly the characters it covered, without
// leading whitespace.
struct Token
{
    int type;
    juce::String text;
};

// Runs the tokeniser over the text until nothing is left. Each call picks up where the last token
// ended, so the loop ends only because every token moves the iterator on.
std::vector<Token> tokenise (const juce::String& text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent (text);
    AssemblyTokeniser tokeniser;
    juce::CodeDocument::Iterator it (doc);
    std::vector<Token> tokens;

    while (! it.isEOF())
    {
        it.skipWhitespace();
        // Whitespace at the end of the text leaves the iterator with nothing to read, so the end
        // has to be tested again after the skip.
        if (it.isEOF() || it.peekNextChar() == 0)
            break;
        auto start = it.getPosition();
        auto type = tokeniser.readNextToken (it);
        EXPECT_GT (it.getPosition(), start) << "a token always consumes";
        tokens.push_back ({ type, doc.getTextBetween (juce::CodeDocument::Position (doc, start),
                                                      juce::CodeDocument::Position (doc, it.getPosition())) });
    }

    return tokens;
}

TEST (AssemblyTokeniserTest, LeadingCharacterChoosesTheToken)
{
    struct Case
    {
        const char* text;
        int type;
        const char* token;
    };

    // Only the first token is compared. A comma does not end a number, a location keeps its
    // closing colon or bracket, and a comment takes its newline along. An unknown character stands
    // alone, so "Xmm" gives just "X".
    const Case cases[] = {
        { "; spill x\nmov", AssemblyTokeniser::Comment, "; spill x\n" },
        { "42,eax", AssemblyTokeniser::Number, "42,eax" },
        { "L3: ret", AssemblyTokeniser::Location, "L3:" },
        { "[rsp+8] x", AssemblyTokeniser::Location, "[rsp+8]" },
        { "movss\txmm0", AssemblyTokeniser::Instruction, "movss" },
        { ".section text", AssemblyTokeniser::Label, ".section" },
        { "Xmm", AssemblyTokeniser::Unknown, "X" },
        { ",", AssemblyTokeniser::Unknown, "," },
        { "mov", AssemblyTokeniser::Instruction, "mov" }, // the end of the text ends the token
    };

    for (const auto& c : cases)
    {
        auto tokens = tokenise (c.text);
        ASSERT_FALSE (tokens.empty()) << c.text;
        EXPECT_EQ (tokens[0].type, c.type) << c.text;
        EXPECT_EQ (tokens[0].text, c.token) << c.text;
    }
}

TEST (AssemblyTokeniserTest, ALineReadsAsItsTokens)
{
    auto tokens = tokenise ("L1:\n  addss xmm0, [rdi+4] ; x += 1\n");
    std::vector<int> types;
    for (auto& t : tokens)
        types.push_back (t.type);

    using T = AssemblyTokeniser;
    // In order: "L1:", "addss", "xmm0,", "[rdi+4]" and the comment. The comma belongs to the
    // operand's token; on its own it would add an Unknown.
    EXPECT_EQ (types, (std::vector<int> { T::Location, T::Instruction, T::Instruction, T::Location, T::Comment }));
}

// JUCE's code editor uses a token's type as the index into scheme.types, so the order of the
// entries matters as much as their colours.
TEST (AssemblyTokeniserTest, ColoursInTokenOrder)
{
    auto scheme = AssemblyTokeniser().getDefaultColourScheme();
    const std::pair<const char*, juce::uint32> expected[] = {
        { "Unknown", 0xffbbbbbb }, { "Comment", 0xff88cc88 }, { "Location", 0xffddbb77 },
        { "Number", 0xffffbbbb }, { "Label", 0xffffffff }, { "Instruction", 0xffbbbbff },
    };

    ASSERT_EQ (scheme.types.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (scheme.types[i].name, expected[i].first);
        EXPECT_EQ (scheme.types[i].colour.getARGB(), expected[i].second);
    }
}

} // namespace AssemblyTokeniserTest
