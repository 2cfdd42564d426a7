// Whole FLAC streams are checked before anything is built from them: damaged frames, a header
// that states more or fewer frames than the stream holds and samples that differ from the MD5
// signature are refused with the reason; a good stream passes with its real length.
#include "codec/zorv/FlacStreamCheck.h"
#include "tests/support/DamagedFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace FlacStreamCheckTest
{
using ovra::test::damaged::flacSine;

// Changes just the count in the header and leaves the frames and the signature as they were.
void setStatedFrames (juce::MemoryBlock& flac, juce::uint64 frames)
{
    ovra::test::damaged::setFlacFrameCount (flac, 0, frames);
}

TEST (FlacStreamCheck, RefusesDamagedStreamsWithTheirReason)
{
    const int frames = 20000;
    const auto good = flacSine (frames);
    // The damage below indexes up to 40 bytes past the middle, which needs a stream of some
    // length.
    ASSERT_GT (good.getSize(), 200u);

    struct Case
    {
        const char* label;
        std::function<void (juce::MemoryBlock&)> damage;
        const char* reason; // empty: accepted
    };

    // The stream opens with a 4-byte marker and a 4-byte block header, and the MD5 signature
    // starts 18 bytes into the block after them, hence 8 + 18. Flipping it leaves every frame
    // intact, so only the decoded samples can reveal it. The frame count has 36 bits, where 2^36 -
    // 1 is the largest value and 0 means unknown. A cut at 20 bytes falls inside the 42 bytes of
    // marker and first block.
    const Case cases[] = {
        { "intact", [] (auto&) {}, "" },
        { "three flipped bytes in the frames", [] (auto& b) { for (size_t i : { b.getSize() / 2, b.getSize() / 2 + 7, b.getSize() / 2 + 40 }) b[i] = (char) (b[i] ^ 0x5a); }, "damaged" },
        { "flipped MD5 signature", [] (auto& b) { b[8 + 18] = (char) (b[8 + 18] ^ 0xff); }, "MD5" },
        { "header states more frames", [] (auto& b) { setStatedFrames (b, frames + 100000); }, "of the 120000 frames" },
        { "header states fewer frames", [] (auto& b) { setStatedFrames (b, frames / 2); }, "more frames than" },
        { "header states 2^36 - 1 frames", [] (auto& b) { setStatedFrames (b, ((juce::uint64) 1 << 36) - 1); }, "bytes can hold" },
        { "header states no length", [] (auto& b) { setStatedFrames (b, 0); }, "does not state its length" },
        { "cut in half", [] (auto& b) { b.setSize (b.getSize() / 2); }, "frame" },
        { "cut inside the header", [] (auto& b) { b.setSize (20); }, "not FLAC" },
        { "not FLAC", [] (auto& b) { b.fillWith (0x55); }, "not FLAC" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case damages its own copy, so one case can not affect the next.
        auto bytes = good;
        c.damage (bytes);
        // The stream reads from bytes without copying, so bytes has to stay alive and unchanged
        // until the check is done.
        juce::MemoryInputStream in (bytes, false);
        zorv::FlacStreamCheck::StreamInfo info;
        const auto r = zorv::FlacStreamCheck::check (in, info);

        if (juce::String (c.reason).isEmpty())
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_EQ (info.numFrames, frames);
            EXPECT_EQ (info.numChannels, 1);
            EXPECT_EQ (info.bitsPerSample, 16);
            EXPECT_EQ (info.sampleRate, 44100.0);
        }
        else
        {
            EXPECT_TRUE (r.failed());
            // A matching part of the message is enough, but it proves that the stream was refused
            // for the intended cause.
            EXPECT_TRUE (r.getErrorMessage().contains (c.reason)) << r.getErrorMessage();
        }
    }
}
} // namespace FlacStreamCheckTest
