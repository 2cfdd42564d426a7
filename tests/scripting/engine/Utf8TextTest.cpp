// The fast text operations give what juce::String's own give, on every start, end and needle of
// texts that mix long ASCII runs with two-, three- and four-byte characters.
#include "scripting/engine/Utf8Text.h"

#include <gtest/gtest.h>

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
             juce::String::repeatedString ("abcdefgh,", 40) };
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
