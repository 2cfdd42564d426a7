// Bytes from outside become text without JUCE ever decoding invalid UTF-8: valid sequences stay as
// they are, every byte that begins none becomes U+FFFD, and a text file read through SafeFiles and
// a pool stream come back repaired (AddressSanitizer sees any read past the bytes).
#include "tests/support/HostileNumbers.h"
#include "tests/support/TestPaths.h"

#include "vq_core/util/OutsideText.h"
#include "vq_core/util/SafeFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace outsideTextTest
{
using namespace ovra;

// The expected text, written with "?" for U+FFFD.
juce::String expected (const char* withMarks)
{
    return juce::String::fromUTF8 (withMarks).replace ("?", juce::String::charToString ((juce::juce_wchar) 0xFFFD));
}

TEST (OutsideText, ValidSequencesStayAndEveryOtherByteBecomesAReplacementCharacter)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* text; // "?" stands for U+FFFD
        bool valid;
    };

    const Case cases[] = {
        { "ascii", "plain text", "plain text", true },
        { "two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e", "\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", true },
        { "stray continuation", "a\x80" "b", "a?b", false },
        { "lead byte cut at the end", "ab\xc3", "ab?", false },
        { "four-byte lead cut at the end", "\xf0\x9d\x84", "???", false },
        { "lead byte before ascii", "\xc3(", "?(", false },
        { "overlong two bytes", "\xc0\x80", "??", false },
        { "overlong three bytes", "\xe0\x80\x80", "???", false },
        { "surrogate", "\xed\xa0\x80", "???", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", "????", false },
        { "never a lead byte", "\xf5\xff", "??", false },
        { "bytes JUCE stepped past", "\xc3(\xff\xfe\x80:\xc0", "?(???:?", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (OutsideText::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid);

        // Copied into a buffer of exactly its size, so that a read past it is caught.
        std::unique_ptr<char[]> exact (new char[c.bytes.size()]);
        std::memcpy (exact.get(), c.bytes.data(), c.bytes.size());
        const auto text = OutsideText::fromBytes (exact.get(), c.bytes.size());

        EXPECT_EQ (text, expected (c.text));

        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    }
}

TEST (OutsideText, MarksNulAndEmptyInput)
{
    EXPECT_EQ (OutsideText::fromBytes ("\xef\xbb\xbfhi", 5), "hi");
    EXPECT_EQ (OutsideText::fromBytes ("ab\0\xff", 4), "ab");
    EXPECT_EQ (OutsideText::fromBytes (nullptr, 10), "");
    EXPECT_EQ (OutsideText::fromBytes ("x", 0), "");

    const char utf16[] = { '\xff', '\xfe', 'h', 0, 'i', 0 };
    EXPECT_EQ (OutsideText::fromBytes (utf16, sizeof (utf16)), "hi");
}

TEST (OutsideText, FilesAndStreamsFromOutsideArriveRepaired)
{
    test::ScopedTempDir temp;
    const auto file = temp.dir.getChildFile ("broken.txt");
    const char bytes[] = { 'o', 'k', ' ', '\xe2', '\x82', ' ', '\xf8', '\x80' };
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes)));

    juce::String text;
    ASSERT_TRUE (SafeFiles::readText (file, text).wasOk());
    EXPECT_EQ (text, expected ("ok ?? ??"));
    EXPECT_EQ (OutsideText::fromFile (file), text);
    EXPECT_EQ (OutsideText::fromFile (temp.dir.getChildFile ("missing.txt")), "");

    juce::MemoryInputStream stream (bytes, sizeof (bytes), false);
    stream.setPosition (3);
    EXPECT_EQ (OutsideText::fromStream (stream), expected ("?? ??"));
}
TEST (OutsideText, ForEachCharacterNeverWalksPastTheEndOfDamagedText)
{
    // Every lead byte, followed by none to three continuation bytes and then the text's end or a
    // brace: a walk that trusts the lead byte steps over the terminator, this one visits at most
    // one character per byte and sees the brace.
    for (int lead = 0x80; lead <= 0xff; ++lead)
    {
        for (int continuations = 0; continuations <= 3; ++continuations)
        {
            for (const bool braceAfter : { false, true })
            {
                std::string bytes ("a");
                bytes += (char) lead;
                bytes.append ((size_t) continuations, (char) 0x80);

                if (braceAfter)
                    bytes += '{';

                const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); // kept as it is
                int visited = 0, braces = 0;
                juce::juce_wchar first = 0;

                OutsideText::forEachCharacter (text, [&] (juce::juce_wchar c)
                {
                    if (visited++ == 0)
                        first = c;

                    braces += c == '{' ? 1 : 0;
                });

                SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()));
                EXPECT_EQ (first, (juce::juce_wchar) 'a');
                EXPECT_LE (visited, (int) bytes.size());
                EXPECT_EQ (braces, braceAfter ? 1 : 0);
            }
        }
    }
}

TEST (OutsideText, NumbersReadAsJuceReadsThemAndLongExponentsAsTheirLimit)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        { "42", 42.0 }, { "-2.5e3px", -2500.0 }, { "50%", 50.0 }, { "1e0000000000003", 1000.0 }, { "", 0.0 },
        { "8e888818888", std::numeric_limits<double>::infinity() }, { "-3E+99999999999", -std::numeric_limits<double>::infinity() },
        { "7e-123456789012", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_DOUBLE_EQ (OutsideText::toDouble (c.text), c.expected);

        // Within JUCE's own range the reading is JUCE's.
        if (std::isfinite (c.expected) && c.expected != 0.0)
        {
            EXPECT_EQ (OutsideText::toDouble (c.text), juce::String (c.text).getDoubleValue());
        }
    }
}
// Generated numbers with white space before them and text after them (units, a stray exponent
// mark), each read as the double its digits mean; JUCE's reader misses most of them.
TEST (OutsideText, HostileNumbersReadAsTheNearestDoubleOfTheirDigits)
{
    const char* tails[] = { "", "px", "%", " 12", "e", "E+", "x1" };
    int misreadByJuce = 0, index = 0;

    for (const auto& n : test::hostileNumbers::generate (4000, 254))
    {
        const auto text = juce::String (index % 3 == 0 ? " \t" : "") + juce::String (n.text) + tails[index % std::size (tails)];
        ++index;
        SCOPED_TRACE (text.substring (0, 200));
        ASSERT_EQ (OutsideText::toDouble (text), n.value);

        // The pointer form stops right after the number, whatever follows it.
        const auto valid = OutsideText::repaired (text);
        auto p = valid.getCharPointer();
        OutsideText::readDouble (p);
        ASSERT_EQ (juce::String (p), juce::String (tails[(index - 1) % std::size (tails)]));

#if ! defined(__SANITIZE_ADDRESS__)
        misreadByJuce += text.getDoubleValue() != n.value ? 1 : 0;
#endif
    }

    // The generator reaches JUCE's faults (this is what the reader is for). JUCE's reader adds the
    // exponent's digits up in an int, which is undefined behaviour once it overflows: the address
    // build (with UndefinedBehaviorSanitizer) would stop at the first, so JUCE is asked only here.
#if ! defined(__SANITIZE_ADDRESS__)
    EXPECT_GT (misreadByJuce, 400);
#else
    juce::ignoreUnused (misreadByJuce);
#endif
}

} // namespace outsideTextTest
