// A fuzz pass over the lexer with fixed seeds: random bytes and mutated program texts. Run under
// AddressSanitizer (scripts/test --sanitize address) it also proves that no text makes the lexer
// read outside it.
#include "tests/jit/support/LexerFuzzCheck.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lexerFuzzTest
{

// Besides its use as raw material for mutate(), each seed is lexed unchanged by
// MutatedProgramsEndInTokensOrLocatedErrors, so a new entry must pass checkLexerOnText as it
// stands.
const char* const seedPrograms[] = {
    "int x = 5; float y = 2.5f; double z = .5e-3;\n",
    "namespace A { struct S { span<float, 4> d = { 1.0f, 2.0f, 3.0f, 4.0f }; }; }\n",
    "void processFrame(block b) { for (auto& s: b) { s *= 0.5f; } } // done\n",
    "/* comment */ using namespace A; wrap<8> w; w = 0x1F >> 2; if (x != 017) return;\n",
    "int f(int a){ return a+++a - -1 ? a : 'str\\u00e9' == \"q\"; }",
    "d = 1.0000001; e = 2E+10f; g = 9223372036854775807; h = -2147483648;",
};

// Returns 0 to maxLength bytes, both ends included, because nextInt (n) stops at n - 1. An empty
// text is therefore a possible input.
juce::String randomBytes (juce::Random& r, int maxLength)
{
    juce::MemoryBlock bytes;
    const auto length = r.nextInt (maxLength + 1);

    for (int i = 0; i < length; ++i)
    {
        // Mostly bytes that mean something to the lexer, sometimes anything at all.
        static const char interesting[] = "0123456789xXeEf.+-*/\"'\\ \n\t_aZ:;<>=!&|^%{}[]()#";
        // One byte in four is drawn from 1 to 255, so invalid UTF-8 turns up but never a zero
        // byte, which would end the text early. The - 1 keeps the array's own terminator out of
        // the draw.
        const auto b = r.nextInt (4) == 0 ? static_cast<char> (r.nextInt (255) + 1)
                                          : interesting[r.nextInt (static_cast<int> (sizeof (interesting) - 1))];
        bytes.append (&b, 1);
    }

    return tumo::jit::test::textFromBytes (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// Applies 1 to 6 edits, each to the result of the one before.
juce::String mutate (juce::Random& r, const char* seed)
{
    std::string text (seed);
    const auto numEdits = 1 + r.nextInt (6);

    for (int e = 0; e < numEdits; ++e)
    {
        // nextInt needs a positive limit, hence the test for an empty text, which an earlier
        // truncation at 0 can leave behind. Erasing and overwriting then do nothing, while an
        // insertion at 0 lets the text grow again.
        const auto at = text.empty() ? 0 : static_cast<size_t> (r.nextInt (static_cast<int> (text.size())));
        const auto byte = static_cast<char> (r.nextInt (255) + 1);

        switch (r.nextInt (4))
        {
            case 0: text.insert (at, 1, byte); break;
            case 1: if (! text.empty()) text.erase (at, 1); break;
            case 2: if (! text.empty()) text[at] = byte; break;
            default: text = text.substr (0, at); break;
        }
    }

    return tumo::jit::test::textFromBytes (text.data(), text.size());
}

TEST (LexerFuzz, RandomBytesEndInTokensOrLocatedErrors)
{
    juce::Random r (0x70);

    for (int i = 0; i < 20000; ++i)
    {
        const auto text = randomBytes (r, 64);
        const auto fault = tumo::jit::test::checkLexerOnText (text);
        ASSERT_TRUE (fault.isEmpty()) << fault << " in " << text.toStdString();
    }
}

TEST (LexerFuzz, MutatedProgramsEndInTokensOrLocatedErrors)
{
    juce::Random r (0x71);

    // Checked before any mutation, so that a seed which fails by itself is reported as such.
    for (const auto* seed : seedPrograms)
        EXPECT_TRUE (tumo::jit::test::checkLexerOnText (seed).isEmpty()) << seed;

    for (int i = 0; i < 20000; ++i)
    {
        // The index goes round the six seeds, which gives each of them 3333 or 3334 mutations.
        const auto text = mutate (r, seedPrograms[i % juce::numElementsInArray (seedPrograms)]);
        const auto fault = tumo::jit::test::checkLexerOnText (text);
        ASSERT_TRUE (fault.isEmpty()) << fault << " in " << text.toStdString();
    }
}

// For example, 0xe1 announces three bytes but only one more follows. The last text is the
// counterpart, with its three-byte character complete.
TEST (LexerFuzz, TextsEndingInsideACharacter)
{
    // Lead bytes whose sequences the text cuts short, right after letters and in identifiers.
    const char* const texts[] = { "a\xe1\x81", "\xe1\x81", "ab\xf0\x9f", "x\xc3", "\xf8\x80\x80", "_\xe1\x81\x81" };

    for (const auto* t : texts)
    {
        const auto fault = tumo::jit::test::checkLexerOnText (tumo::jit::test::textFromBytes (t, std::strlen (t)));
        EXPECT_TRUE (fault.isEmpty()) << fault;
    }
}

} // namespace lexerFuzzTest
