/*
 * Checks regex helpers and the conversion of value trees to and from text, mostly at their limits.
 * The regex functions answer with no match or an empty list when a pattern is invalid, an input is
 * too large or a search takes too many steps. The tree writer compresses a tree and encodes it as
 * text, and the reader returns an invalid tree when the text, the compressed data or the tree
 * inside cannot be accepted. Several tests build raw tree streams by hand, because a regular
 * writer would not produce their false counts and extreme nesting.
 */
#include "vq_core/notification/text/RegexFunctions.h"
#include "vq_core/notification/text/ValueTreeText.h"

#include <gtest/gtest.h>

namespace textUtilitiesTest
{

using namespace ovra;

namespace
{
// Group 1 takes the file name between the quotes: word characters and spaces, a dot, then an
// extension. The outer parentheses are escaped and so open no group.
const juce::String includePattern = "include\\(\"([\\w\\s]+\\.\\w+)\"\\);";
} // namespace

TEST (RegexFunctions, MatchesRegexIsAFullMatch)
{
    EXPECT_TRUE (matchesRegex ("[A-Z][a-z][a-z][a-z]", "Word"));
    // The pattern covers four letters, and the fifth one in "Words" is left over, which a full
    // match does not allow.
    EXPECT_FALSE (matchesRegex ("[A-Z][a-z][a-z][a-z]", "Words"));
    EXPECT_FALSE (matchesRegex ("[A-Z][a-z][a-z][a-z]", "word"));
}

TEST (RegexFunctions, InvalidPatternGivesEmptyResultWithoutThrowing)
{
    EXPECT_FALSE (matchesRegex ("(abc", "abc"));
    EXPECT_TRUE (findFirstMatch ("(abc", "abc").isEmpty());
    // The range runs backwards from z to a, which is a syntax error just like the unclosed group
    // above.
    EXPECT_TRUE (collectGroupMatches ("[z-a]", "abc", 0).isEmpty());
}

TEST (RegexFunctions, FindFirstMatchGivesWholeMatchThenGroups)
{
    const auto m = findFirstMatch ("namespace\\s+(\\S*)", "// x\nnamespace Foo\n{\n}");
    ASSERT_EQ (m.size(), 2);
    EXPECT_EQ (m[0], "namespace Foo");
    EXPECT_EQ (m[1], "Foo");
    EXPECT_TRUE (findFirstMatch ("namespace\\s+(\\S*)", "nothing here").isEmpty());

    // Group 1 takes no part in this match but still fills its place with an empty string, so index
    // 2 remains group 2.
    const auto unmatchedGroup = findFirstMatch ("(a)|(b)", "b");
    ASSERT_EQ (unmatchedGroup.size(), 3);
    EXPECT_EQ (unmatchedGroup[1], "");
    EXPECT_EQ (unmatchedGroup[2], "b");
}

TEST (RegexFunctions, FindFirstMatchKeepsECMAScriptAlternationPriority)
{
    // The first alternative that fits wins, although "ab" would be longer. A leftmost-longest
    // search would return "ab" here.
    const auto m = findFirstMatch ("a|ab", "ab");
    ASSERT_EQ (m.size(), 1);
    EXPECT_EQ (m[0], "a");
}

TEST (RegexFunctions, CollectGroupMatchesOfIncludeStatements)
{
    const juce::String script = "include(\"First File.js\");\nvar x = 1;\ninclude(\"second_file.js\");\n";
    EXPECT_EQ (collectGroupMatches (includePattern, script, 1), juce::StringArray ("First File.js", "second_file.js"));
    // The pattern has a single group, so asking for group 2 yields an empty list and not one empty
    // string per match.
    EXPECT_TRUE (collectGroupMatches (includePattern, script, 2).isEmpty());
    EXPECT_EQ (collectGroupMatches (includePattern, script, 0).size(), 2);
}

TEST (RegexFunctions, EmptyMatchesWalkTheWholeText)
{
    // "x*" matches empty text at every position that is not an x: the walk goes on to the end.
    const auto all = collectGroupMatches ("x*", "axxb", 0);
    // The four results are the empty match before "a", "xx" from index 1 to 3, the empty match
    // before "b" and the empty match at the end of the text.
    EXPECT_EQ (all, juce::StringArray ("", "xx", "", ""));
}

TEST (RegexFunctions, ClassEscapeBeforeHyphenNeedsTheEquivalentPattern)
{
    // DECISIONS: "[\w\d-_]" is refused by libstdc++; "[\w\d_-]" accepts the same characters.
    EXPECT_TRUE (matchesRegex ("[\\w\\d_-]+", "a-b_9"));
    EXPECT_FALSE (matchesRegex ("[\\w\\d_-]+", "a b"));
}

TEST (RegexFunctions, OversizedInputsGiveEmptyResults)
{
    // One character over the limit. The pattern "a*" would match this text, so the refusal comes
    // from the length alone.
    const juce::String longText = juce::String::repeatedString ("a", RegexLimits::maxTextLength + 1);
    EXPECT_FALSE (matchesRegex ("a*", longText));
    EXPECT_TRUE (findFirstMatch ("a", longText).isEmpty());

    const juce::String longPattern = juce::String::repeatedString ("a", RegexLimits::maxPatternLength + 1);
    EXPECT_FALSE (matchesRegex (longPattern, "a"));

    // Groups may nest 64 deep: 65 is refused, and the same pattern with 64 matches.
    const juce::String deep = juce::String::repeatedString ("(", 65) + "a" + juce::String::repeatedString (")", 65);
    EXPECT_FALSE (matchesRegex (deep, "a"));
    const juce::String allowed = juce::String::repeatedString ("(", 64) + "a" + juce::String::repeatedString (")", 64);
    EXPECT_TRUE (matchesRegex (allowed, "a"));
    // Within a character class a parenthesis is an ordinary character, so this long run opens no
    // group and must not count towards the nesting limit.
    EXPECT_TRUE (matchesRegex ("[(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((]", "("));
}

TEST (RegexFunctions, LongTextsDoNotExhaustTheStack)
{
    // Each of these overflows an 8 MB stack in libstdc++'s backtracking matcher long before the
    // text limit.
    const auto text = juce::String::repeatedString ("a", 200000);
    EXPECT_TRUE (matchesRegex ("(a|b)*", text));
    EXPECT_TRUE (matchesRegex ("((((((((((a))))))))))*", text));
    const auto m = findFirstMatch ("[\\s\\S]*", text);
    ASSERT_EQ (m.size(), 1);
    EXPECT_EQ (m[0].length(), 200000);

    const auto medium = juce::String::repeatedString ("ab", 20000);
    EXPECT_TRUE (matchesRegex ("(ab)*", medium));
    // The whole text is one match of 20,000 repetitions, and a repeated group keeps only its last
    // one, so the list holds a single "ab".
    EXPECT_EQ (collectGroupMatches ("(ab)+", medium, 1), juce::StringArray ("ab"));
}

TEST (RegexFunctions, BackReferences)
{
    // The group takes "aa", and the back-reference then needs another "aa" after the b. In "aaba"
    // only one a follows, so the full match fails.
    EXPECT_TRUE (matchesRegex ("(a+)b\\1", "aabaa"));
    EXPECT_FALSE (matchesRegex ("(a+)b\\1", "aaba"));
}

TEST (RegexFunctions, BacktrackingPatternsEndOnBoundedWork)
{
    // Each of these backtracks exponentially in a backtracking matcher (std::regex took 1.2 s for
    // the first at 24 letters). RE2 runs those it accepts in linear time; PCRE2 takes the ones with
    // back-references or look-around and stops at its step budget, which counts as no match.
    const auto letters = juce::String::repeatedString ("a", 40);
    const auto many = juce::String::repeatedString ("a", 5000);

    struct Case
    {
        const char* name;
        juce::String pattern, text;
        bool matches;
    };

    // Each text is chosen so that a full match and a search give the same answer, which lets one
    // expected value serve both checks. In the last case a dollar sign that also accepted the
    // place before a final newline would make the search succeed.
    const Case cases[] = {
        { "nested plus, RE2", "(a+)+$", letters + "!", false },
        { "nested star, RE2", "(a*)*b", many, false },
        { "alternation, RE2", "(a|aa)+$", many + "!", false },
        { "back-reference, PCRE2 budget", "^(a|aa)+\\1$", many + "b", false },
        { "look-ahead, PCRE2 budget", "^(?=(a+)+$)", letters + "!", false },
        { "back-reference that matches", "(a+)b\\1", "aabaa", true },
        { "look-ahead that matches", "a(?=b)b", "ab", true },
        { "the end means the end", "a$", "a\n", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (matchesRegex (c.pattern, c.text), c.matches);
        EXPECT_EQ (searchRegex (c.pattern, c.text), c.matches);
    }
}

TEST (RegexFunctions, ResultCountIsBounded)
{
    const auto text = juce::String::repeatedString ("a", 100000);
    // The text holds 100,000 matches, and the list is cut off at the limit instead of being
    // dropped.
    EXPECT_EQ (collectGroupMatches ("a", text, 0).size(), RegexLimits::maxResults);
}

//==============================================================================
TEST (ValueTreeText, RoundTrip)
{
    juce::ValueTree v ("Processor");
    v.setProperty ("ID", "Sine Wave", nullptr);
    v.setProperty ("Gain", 0.5, nullptr);
    // Mixes an integer, a string and a nested array, so the round trip covers values within values
    // as well as plain properties.
    juce::Array<juce::var> arr { 1, "two", juce::Array<juce::var> { 3.0 } };
    v.setProperty ("List", arr, nullptr);
    juce::MemoryBlock mb ("\x01\x02\x03", 3);
    v.setProperty ("Blob", mb, nullptr);
    juce::ValueTree child ("ChildProcessors");
    child.appendChild (juce::ValueTree ("Processor"), nullptr);
    v.appendChild (child, nullptr);

    const auto text = writeValueTreeToText (v);
    // The encoding puts the byte count in front of the data with a dot between them. The tests
    // with false sizes below rely on this form.
    EXPECT_TRUE (text.containsChar ('.'));
    const auto back = readValueTreeFromText (text);
    ASSERT_TRUE (back.isValid());
    EXPECT_TRUE (back.isEquivalentTo (v));
}

TEST (ValueTreeText, UndecodableTextGivesInvalidTree)
{
    EXPECT_FALSE (readValueTreeFromText ("").isValid());
    EXPECT_FALSE (readValueTreeFromText ("not base64 at all").isValid());
    // Claims 12 bytes but has no data after the dot.
    EXPECT_FALSE (readValueTreeFromText ("12.").isValid());

    // The encoding is valid here, so decoding succeeds and the refusal has to come from
    // decompressing bytes that are not compressed data.
    juce::MemoryBlock notGzip ("hello world", 11);
    EXPECT_FALSE (readValueTreeFromText (notGzip.toBase64Encoding()).isValid());
}

TEST (ValueTreeText, AHugeClaimedSizeIsRefusedBeforeAllocating)
{
    EXPECT_FALSE (readValueTreeFromText ("2000000000.abcd").isValid());
    // The first size still fits a signed 32-bit integer, whose maximum is 2,147,483,647. This one
    // does not, so a parser that wraps around could mistake it for a small size.
    EXPECT_FALSE (readValueTreeFromText ("99999999999999.abcd").isValid());
}

namespace
{
// Packs raw stream bytes the way the reader expects them, so that hand-built trees get past
// decoding and decompression and reach the checks on the tree itself.
juce::String compressToText (const juce::MemoryBlock& raw)
{
    juce::MemoryOutputStream out;
    {
        // The compressor writes its last bytes when it is destroyed, so it has to leave this scope
        // before the output is read. Otherwise the data would be cut short.
        juce::GZIPCompressorOutputStream gzip (out, 9);
        gzip.write (raw.getData(), raw.getSize());
    }
    return out.getMemoryBlock().toBase64Encoding();
}
} // namespace

TEST (ValueTreeText, DeeplyNestedTreeIsRefused)
{
    // 100,000 nested trees: JUCE's reader would recurse 100,000 levels.
    juce::MemoryOutputStream raw;
    // Each round writes a type name, a property count of 0 and a child count of 1, so the next
    // round becomes the child of this one. The lines after the loop write the innermost tree with
    // no children.
    for (int i = 0; i < 100000; ++i)
    {
        raw.writeString ("a");
        raw.writeCompressedInt (0);
        raw.writeCompressedInt (1);
    }
    raw.writeString ("a");
    raw.writeCompressedInt (0);
    raw.writeCompressedInt (0);
    EXPECT_FALSE (readValueTreeFromText (compressToText (raw.getMemoryBlock())).isValid());
}

TEST (ValueTreeText, NestingWithinTheLimitReads)
{
    juce::ValueTree root ("L");
    // A copied ValueTree refers to the same underlying tree, so appending through current grows
    // the tree held by root.
    auto current = root;
    // Starts at 1 because the root is itself a level: with maxDepth - 1 children below it, the
    // tree reaches exactly the permitted depth.
    for (int i = 1; i < ValueTreeTextLimits::maxDepth; ++i)
    {
        juce::ValueTree next ("L");
        current.appendChild (next, nullptr);
        current = next;
    }
    EXPECT_TRUE (readValueTreeFromText (writeValueTreeToText (root)).isEquivalentTo (root));
}

TEST (ValueTreeText, ClaimedCountsBeyondTheDataAreRefused)
{
    {
        juce::MemoryOutputStream raw; // a child count of 2^30 with no children behind it
        raw.writeString ("a");
        raw.writeCompressedInt (0);
        raw.writeCompressedInt (1 << 30);
        EXPECT_FALSE (readValueTreeFromText (compressToText (raw.getMemoryBlock())).isValid());
    }
    {
        juce::MemoryOutputStream raw; // a binary property claiming 2 GB
        raw.writeString ("a");
        raw.writeCompressedInt (1);
        raw.writeString ("blob");
        // The length claims 2,147,483,647 bytes, while only two small writes follow, so the claim
        // must be checked against the data that is left.
        raw.writeCompressedInt (0x7fffffff);
        raw.writeByte (8);
        raw.writeCompressedInt (0);
        EXPECT_FALSE (readValueTreeFromText (compressToText (raw.getMemoryBlock())).isValid());
    }
    {
        juce::MemoryOutputStream raw; // deeply nested var arrays
        raw.writeString ("a");
        raw.writeCompressedInt (1);
        raw.writeString ("list");
        for (int i = 0; i < 100000; ++i)
        {
            // The size 3 covers the marker byte and the two bytes of the compressed count 1. It
            // does not include the element that the next round writes.
            raw.writeCompressedInt (3);
            raw.writeByte (7);
            raw.writeCompressedInt (1);
        }
        // The first 0 is an empty value that ends the innermost array, and the second is the child
        // count of the tree.
        raw.writeCompressedInt (0);
        raw.writeCompressedInt (0);
        EXPECT_FALSE (readValueTreeFromText (compressToText (raw.getMemoryBlock())).isValid());
    }
}

TEST (ValueTreeText, DecompressionBombIsRefused)
{
    // Zeros compress to a tiny fraction of their size, so the text is short and only the size
    // after decompression, 1024 bytes over the limit, can cause the refusal.
    juce::MemoryBlock zeros ((size_t) ValueTreeTextLimits::maxDecompressedBytes + 1024, true);
    EXPECT_FALSE (readValueTreeFromText (compressToText (zeros)).isValid());
}
} // namespace textUtilitiesTest
