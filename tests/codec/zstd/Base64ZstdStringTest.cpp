// The two text forms of animation data: JSON as it is, and its compressed base-64 form, with the
// texts that must not decode (a brace that is not first, hostile sizes, broken frames).

#include "codec/zstd/Base64ZstdString.h"

#include <gtest/gtest.h>

namespace Base64ZstdStringTest
{
using namespace ovra;

const juce::String json = "{\"v\": \"5.5.2\", \"fr\": 30.5, \"name\": \"\xc3\xa4\"}";

TEST (Base64ZstdString, JsonStaysAsItIsAndTheCompactFormDecodesToTheSameText)
{
    EXPECT_EQ (decodeBase64ZstdString (json), json);

    const auto packed = encodeBase64ZstdString (json);
    ASSERT_TRUE (packed.isNotEmpty());
    EXPECT_FALSE (packed.startsWithChar ('{'));
    EXPECT_TRUE (packed.containsChar ('.')) << "the byte count and a dot come first";

    juce::String text;
    EXPECT_TRUE (decodeBase64ZstdString (packed, text).wasOk());
    EXPECT_EQ (text, json);
}

// A frame header that claims 2^40 bytes of content, followed by one empty raw block.
juce::String hugeClaim()
{
    const juce::uint8 frame[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xe0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0 };
    return juce::MemoryBlock (frame, sizeof (frame)).toBase64Encoding();
}

// The compact form of the JSON with the frame's last bytes cut off.
juce::String cutFrame()
{
    juce::MemoryBlock frame;
    frame.fromBase64Encoding (encodeBase64ZstdString (json));
    frame.setSize (frame.getSize() - 4);
    return frame.toBase64Encoding();
}

TEST (Base64ZstdString, TextThatIsNotJsonOrDoesNotDecode)
{
    struct Case
    {
        juce::String data;
        bool ok;
        juce::String text; // what comes out
        const char* why;
    };

    const Case cases[] = {
        { " " + json, false, {}, "only a first \"{\" is JSON: the rest is read as base-64 of no frame" },
        { "no dot here", true, "no dot here", "not base-64 text: unchanged" },
        { "2000000000.AAAA", true, "2000000000.AAAA", "a stated size the text cannot fill is not base-64 text" },
        { "-1.AAAA", true, "-1.AAAA", "a negative size likewise" },
        { "3.AAAA", false, {}, "base-64 of bytes that are no frame" },
        { hugeClaim(), false, {}, "a header claiming more than the compressor's limit is refused" },
        { cutFrame(), false, {}, "a cut frame" },
    };

    for (const auto& c : cases)
    {
        juce::String text = "previous";
        const auto r = decodeBase64ZstdString (c.data, text);
        EXPECT_EQ (r.wasOk(), c.ok) << c.why << ": " << r.getErrorMessage();
        EXPECT_EQ (text, c.text) << c.why;
        EXPECT_EQ (decodeBase64ZstdString (c.data), c.text) << c.why;
    }
}
} // namespace Base64ZstdStringTest
