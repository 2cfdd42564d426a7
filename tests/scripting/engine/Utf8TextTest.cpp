// The fast text operations give what juce::String's own give, on every start, end and needle of
// texts that mix long ASCII runs with two-, three- and four-byte characters, and on broken UTF-8.
#include "scripting/engine/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace Utf8TextTest
{
using namespace ovra;

juce::StringArray texts()
{
    return { "",
             "a",
             "key0=v;key1=v;key2=v;",
             juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f" "e, abcdefghijklmnop \xe2\x82\xac" "12345678 \xf0\x9f\x8e\xb9 end,"),
             juce::CharPointer_UTF8 ("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac" "aaaaaaaaaaaaaaaaaaaa" "\xc3\xa9"),
             juce::String::repeatedString ("abcdefgh,", 40),
             // Long ASCII runs are crossed in blocks: characters of every size just before, at and after
             // a block's edge, far enough in that a block test decides.
             juce::CharPointer_UTF8 ("abcdefghabcdefghabcdefghabcdefgh" "\xc3\xa9" "0123456789012345678901234567890"
                                     "\xe2\x82\xac" "x" "\xf0\x9f\x8e\xb9" "0123456789012345678901234567890123456789"
                                     "\xc3\xa9"),
             juce::CharPointer_UTF8 ("abcdefghabcdefghabcdefghabcdefghabcdefghabcdefghabcdefgh" "\xc3\xa9" "abcdefghabcd") };
}

TEST (Utf8Text, LengthIndexOfLastIndexOfAndSubstringAgreeWithJuceString)
{
    for (const auto& text : texts())
    {
        const int n = text.length();
        EXPECT_EQ (Utf8Text::length (text), n) << text;

        for (int start = -2; start <= n + 2; ++start)
        {
            for (int end = start - 1; end <= n + 3; ++end)
                ASSERT_EQ (Utf8Text::substring (text, start, end), text.substring (start, end)) << text << " " << start << " " << end;

            const auto needle = text.substring (start, start + 3);
            EXPECT_EQ (Utf8Text::indexOf (text, needle), text.indexOf (needle)) << text << " / " << needle;
            EXPECT_EQ (Utf8Text::lastIndexOf (text, needle), needle.isEmpty() ? -1 : text.lastIndexOf (needle)) << text << " / " << needle;
        }

        for (const char* absent : { "zz", "\xe2\x82\xad", "" })
        {
            const auto needle = juce::String (juce::CharPointer_UTF8 (absent));
            EXPECT_EQ (Utf8Text::indexOf (text, needle), text.indexOf (needle)) << text;
        }
    }
}

TEST (Utf8Text, SplitCutsAtEveryOccurrenceOfTheCharacter)
{
    for (const auto& text : texts())
    {
        for (const juce::juce_wchar separator : { (juce::juce_wchar) ',', (juce::juce_wchar) 0x20ac, (juce::juce_wchar) 'q' })
        {
            juce::StringArray expected;

            if (text.isNotEmpty())
            {
                int start = 0;

                for (int i = 0; i <= text.length(); ++i)
                {
                    if (i == text.length() || text[i] == separator)
                    {
                        expected.add (text.substring (start, i));
                        start = i + 1;
                    }
                }
            }

            juce::StringArray got;

            for (const auto& piece : Utf8Text::split (text, separator))
                got.add (piece.toString());

            EXPECT_EQ (got, expected) << text << " by " << (int) separator;
        }
    }
}
} // namespace Utf8TextTest

namespace Utf8TextTest
{
/** A text holding exactly these bytes, broken UTF-8 included. Copied into the text's storage:
    juce's constructor re-encodes what it decodes and, for some broken texts, writes past the
    storage it sized. */
juce::String rawText (const char* bytes)
{
    const auto n = std::strlen (bytes);
    juce::String text;
    text.preallocateBytes (n);
    std::memcpy (const_cast<char*> (text.getCharPointer().getAddress()), bytes, n + 1);
    return text;
}

TEST (Utf8Text, LengthAndEqualityAgreeWithJuceStringOnBrokenUtf8)
{
    const char* const broken[] = { "\x80", "a\x80\x80" "b", "\xc3", "x\xc3", "\xe2\x82", "\xff\x80\x80\x80\x80" "z",
                                   "\xc3" "A", "\xc3\x01", "ok\xf0\x9f\x8e", "\xed\xa0\x80", "abcdefgh\x80" "abcdefgh",
                                   "abcdefghijklmnopqrstuvwxyz012345\x80\x80" "abcdefgh", "abcdefghijklmnopqrstuvwxyz01234\xc3",
                                   "abcdefghijklmnopqrstuvwxyz0123456789\x80" "abcdefghijklmnopqrstuvwxyz0123456789" };

    for (const auto* a : broken)
    {
        const auto text = rawText (a);
        EXPECT_EQ (Utf8Text::length (text), text.length()) << a;

        // Pieces of the ASCII start are cut by bytes however broken the rest is. (Further on, juce's
        // substring steps over bytes its length does not count, so the two need not agree there.)
        int asciiStart = 0;

        while (a[asciiStart] != 0 && (juce::uint8) a[asciiStart] < 0x80)
            ++asciiStart;

        for (int start = 0; start <= asciiStart; ++start)
            for (int end = start + 1; end <= asciiStart; ++end)
                ASSERT_EQ (Utf8Text::substring (text, start, end), text.substring (start, end)) << a << " " << start << " " << end;

        for (const auto* b : broken)
            EXPECT_EQ (Utf8Text::equal (text, rawText (b)), text == rawText (b)) << a << " / " << b;

        for (const auto& other : texts())
            EXPECT_EQ (Utf8Text::equal (text, other), text == other) << a;
    }

    for (const auto& x : texts())
        for (const auto& y : texts())
            EXPECT_EQ (Utf8Text::equal (x, y), x == y) << x << " / " << y;
}

TEST (Utf8Text, PiecesAndDecimalsAreTheTextsJuceMakes)
{
    // Short pieces come from a table, one character from another, longer ones are copied; broken
    // bytes go through juce's own constructor.
    for (const auto& text : texts())
    {
        const auto* bytes = text.toRawUTF8();
        const auto n = std::strlen (bytes);

        for (size_t from = 0; from <= n; ++from)
            for (size_t size = 0; from + size <= n && size <= 12; ++size)
                ASSERT_EQ (Utf8Text::fromBytes (bytes + from, size),
                           juce::String (juce::CharPointer_UTF8 (bytes + from), juce::CharPointer_UTF8 (bytes + from + size)));
    }

    // The same short text asked for again and again, between others that share its table slot.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ (Utf8Text::fromBytes (juce::String (i).toRawUTF8(), (size_t) juce::String (i).length()), juce::String (i));

    for (const juce::int64 v : { (juce::int64) 0, (juce::int64) -1, (juce::int64) 9, (juce::int64) 10, (juce::int64) -2147483648LL,
                                 (juce::int64) 3000000000LL, std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() })
    {
        char digits[Utf8Text::maxDecimalBytes];
        const auto size = Utf8Text::writeDecimal (digits, v);
        EXPECT_EQ (juce::String (digits, size), juce::String (v));
    }
}
} // namespace Utf8TextTest
