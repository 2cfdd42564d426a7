// The analyser effect: transparent output, the copy in its ring, its two attributes and their
// stored form, and how the analyser displays find it.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "ui/analyser/AudioAnalyserComponent.h"
#include "vq_modules/effects/AnalyserEffect.h"
#include "vq_modules/effects/GainEffect.h"

#include <gtest/gtest.h>

namespace analyserEffectTest
{

using namespace ovra;
using namespace ovra::test;

// The comparison is exact, so a gain stage that rounds even one sample would fail it. 10000
// samples in blocks of 512 are 19 full blocks and a rest of 272, which also covers a block shorter
// than the prepared size.
TEST (AnalyserEffect, PassesTheAudioUnchangedAndKeepsTheNewestInItsRing)
{
    EffectRig rig;
    auto& fx = rig.add<AnalyserEffect>();
    EXPECT_EQ (fx.getName(), "Analyser");
    EXPECT_EQ (fx.getDescription(), "A audio analysis module");
    EXPECT_EQ (fx.getAttribute (AnalyserEffect::BufferSize), 8192.0f);
    EXPECT_EQ (fx.getAttribute (AnalyserEffect::PreviewType), 1.0f);
    EXPECT_EQ (fx.getAttribute (2), -1.0f);
    EXPECT_EQ (fx.getDefaultValue (0), 1.0f);
    EXPECT_EQ (fx.getNumChildProcessors(), 0);

    juce::Random r (4);
    auto in = silence (10000);
    for (auto& channel : in)
        for (auto& x : channel)
            x = r.nextFloat() * 2.0f - 1.0f;

    EXPECT_EQ (rig.process (in, 512), in);

    AnalyserRingBuffer::ScopedReader reader (fx.getAnalyserBuffer());
    ASSERT_TRUE (reader.canRead());
    // The ring has wrapped once: 10000 - 8192 = 1808 is the next slot to write, and the newest
    // input sample, number 9999, lies just before it at 1807.
    EXPECT_EQ (reader.getWriteIndex(), 10000 % 8192);
    EXPECT_EQ (reader.getBuffer().getSample (1, (10000 - 1) % 8192), in[1][9999]);
}

TEST (AnalyserEffect, BufferSizeAndPreviewTypeAndTheirStoredForm)
{
    EffectRig rig;
    auto& fx = rig.add<AnalyserEffect>();
    // 2.7 has to come back as 2, so the value is truncated; rounding would give 3.
    fx.setAttribute (AnalyserEffect::PreviewType, 2.7f, juce::dontSendNotification);
    fx.setAttribute (AnalyserEffect::BufferSize, 4096.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (AnalyserEffect::PreviewType), 2.0f);
    EXPECT_EQ (fx.getAttribute (AnalyserEffect::BufferSize), 4096.0f);

    // While a display reads, the new length waits for the retried resize.
    {
        // The reader lives in its own block because the resize cannot take effect until it is
        // gone. The old length of 4096 must stay readable until then.
        AnalyserRingBuffer::ScopedReader reader (fx.getAnalyserBuffer());
        fx.setAttribute (AnalyserEffect::BufferSize, 2048.0f, juce::dontSendNotification);
        EXPECT_EQ (fx.getAttribute (AnalyserEffect::BufferSize), 4096.0f);
    }
    // Runs the pending asynchronous update at once, so the test needs no message loop.
    fx.getAnalyserBuffer().handleUpdateNowIfNeeded();
    EXPECT_EQ (fx.getAttribute (AnalyserEffect::BufferSize), 2048.0f);

    const auto saved = fx.exportAsValueTree();
    EXPECT_EQ ((double) saved.getProperty ("BufferSize"), 2048.0);
    EXPECT_EQ ((double) saved.getProperty ("PreviewType"), 2.0);

    auto& other = rig.add<AnalyserEffect> ("other");
    other.restoreFromValueTree (saved);
    EXPECT_EQ (other.getAttribute (AnalyserEffect::BufferSize), 2048.0f);
    EXPECT_EQ (other.getAttribute (AnalyserEffect::PreviewType), 2.0f);

    // A state without "BufferSize" switches the ring off.
    other.restoreFromValueTree (partialState ("Analyser", { { "PreviewType", 0.0 } }));
    // The ring had 2048 samples from the restore before, so 0 shows that a missing key overwrites
    // the old length and does not keep it.
    EXPECT_EQ (other.getAttribute (AnalyserEffect::BufferSize), 0.0f);
    EXPECT_EQ (other.getAttribute (AnalyserEffect::PreviewType), 0.0f);
    // The block also passes the analyser whose ring now has length 0, where an index taken modulo
    // the length would be undefined.
    EXPECT_EQ (rig.process (constant (256, 0.5f), 256), constant (256, 0.5f));
}

TEST (AnalyserEffect, DisplaysFindOnlyALiveAnalyser)
{
    EffectRig rig;
    auto& fx = rig.add<AnalyserEffect>();
    auto& gain = rig.add<GainEffect> ("gain");

    AudioAnalyserComponent display (&fx);
    EXPECT_EQ (display.getAnalyser(), &fx);

    display.setConnectedProcessor (&gain);
    // A gain effect is a valid processor to connect but no analyser, so the display answers null
    // and does not cast blindly.
    EXPECT_EQ (display.getAnalyser(), nullptr);

    display.setConnectedProcessor (&fx);
    // From here on fx serves as an address at most; the display must notice the removal by itself.
    rig.chain().getHandler()->remove (&fx);
    EXPECT_EQ (display.getAnalyser(), nullptr);
}

} // namespace analyserEffectTest
