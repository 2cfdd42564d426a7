// A mutation pass over the program corpus with a fixed seed: token deletions and swaps,
// truncations and random bytes. Every text compiles or fails with one located error whose line
// lies inside the text; nothing crashes and no exception escapes the compiler. Run under
// AddressSanitizer and UBSan it also proves that no text makes the compiler touch memory it
// does not own.
#include "tests/jit/support/DifferentialRun.h"
#include "tests/jit/support/JitCorpus.h"
#include "tests/jit/support/LexerFuzzCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace ProgramFuzzTest
{

using namespace tumo::jit;

/** The byte ranges of a text's tokens; stops at the first lexer error. */
std::vector<std::pair<size_t, size_t>> tokenRanges (const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    const auto s = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    const auto start = s.getCharPointer();

    try
    {
        ParserHelpers::TokenIterator it (start, start);

        while (! it.is (JitTokens::eof))
        {
            const auto from = static_cast<size_t> (it.location.location.getAddress() - start.getAddress());
            it.skip();
            auto to = static_cast<size_t> (it.location.location.getAddress() - start.getAddress());
            ranges.push_back ({ from, to > from ? to - from : 0 });
        }
    }
    catch (ParserHelpers::CodeLocation::Error&)
    {
    }

    return ranges;
}

std::string mutate (juce::Random& r, const std::string& seed)
{
    auto text = seed;
    const auto numEdits = 1 + r.nextInt (3);

    for (int e = 0; e < numEdits; ++e)
    {
        const auto tokens = tokenRanges (text);
        const auto pickToken = [&] { return tokens[static_cast<size_t> (r.nextInt (static_cast<int> (tokens.size())))]; };

        switch (r.nextInt (5))
        {
            case 0: // delete a token
                if (! tokens.empty())
                {
                    const auto [at, length] = pickToken();
                    text.erase (at, length);
                }
                break;

            case 1: // swap two tokens
                if (tokens.size() > 1)
                {
                    auto a = pickToken();
                    auto b = pickToken();

                    if (a.first > b.first)
                        std::swap (a, b);

                    if (a.first + a.second <= b.first)
                    {
                        const auto ta = text.substr (a.first, a.second);
                        const auto tb = text.substr (b.first, b.second);
                        text.replace (b.first, b.second, ta);
                        text.replace (a.first, a.second, tb);
                    }
                }
                break;

            case 2: // duplicate a token somewhere else
                if (! tokens.empty())
                {
                    const auto [at, length] = pickToken();
                    const auto copy = text.substr (at, length);
                    text.insert (pickToken().first, copy + " ");
                }
                break;

            case 3: // truncate
                text = text.substr (0, static_cast<size_t> (r.nextInt (static_cast<int> (text.size()) + 1)));
                break;

            default: // random bytes
            {
                const auto at = text.empty() ? 0 : static_cast<size_t> (r.nextInt (static_cast<int> (text.size())));
                static const char interesting[] = "{}()[];,.=+-*/%!?:<>&|'\"\\ \n0123456789fxabc_";

                for (int i = 0, n = 1 + r.nextInt (4); i < n; ++i)
                {
                    const auto b = r.nextInt (5) == 0 ? static_cast<char> (r.nextInt (255) + 1)
                                                      : interesting[r.nextInt (static_cast<int> (sizeof (interesting) - 1))];
                    text.insert (at, 1, b);
                }
            }
        }
    }

    return text;
}

/** Empty when the compiler behaved on the text. */
juce::String checkCompile (GlobalScope& global, const std::string& bytes, bool& compiled)
{
    const auto text = test::textFromBytes (bytes.data(), bytes.size());
    int numLines = 1;

    for (auto c : bytes)
        if (c == '\n')
            ++numLines;

    juce::String error;

    try
    {
        Compiler c (global);
        auto obj = c.compileJitObject (text);
        error = c.getLastError();
    }
    catch (...)
    {
        return "an exception escaped the compiler";
    }

    compiled = error.isEmpty();

    if (compiled)
        return {};

    if (! error.startsWith ("Line "))
        return "unlocated error: " + error;

    const auto line = error.fromFirstOccurrenceOf ("Line ", false, false).upToFirstOccurrenceOf (": ", false, false);

    if (! line.containsOnly ("0123456789") || line.getIntValue() < 1 || line.getIntValue() > numLines)
        return "line outside the text: " + error;

    if (error.fromFirstOccurrenceOf (": ", false, false).isEmpty())
        return "error without message";

    return {};
}

void runMutations (GlobalScope& global, juce::int64 seed)
{
    const auto programs = test::loadCorpus();
    ASSERT_FALSE (programs.empty());

    juce::Random r (seed);
    int numCompiled = 0;

    for (int i = 0; i < 10000; ++i)
    {
        const auto& seed = programs[static_cast<size_t> (i) % programs.size()];
        const auto text = mutate (r, seed.code.toStdString());
        bool compiled = false;
        const auto problem = checkCompile (global, text, compiled);
        ASSERT_EQ (problem, "") << "mutation " << i << " of " << seed.fileName << ":\n" << text;

        if (compiled)
            ++numCompiled;
    }

    // Many mutations still compile, so the passes behind the parser are reached too.
    EXPECT_GT (numCompiled, 1000);
    std::cout << numCompiled << " of 10000 mutations compiled\n";
}

TEST (ProgramFuzz, TenThousandMutationsOfTheCorpus)
{
    GlobalScope global;
    runMutations (global, 76);
}

TEST (ProgramFuzz, TenThousandMutationsWithAllOptimisations)
{
    GlobalScope global;

    for (const auto& o : test::allOptimisations())
        global.addOptimizationPass (juce::Identifier (o));

    runMutations (global, 77);
}

} // namespace ProgramFuzzTest
