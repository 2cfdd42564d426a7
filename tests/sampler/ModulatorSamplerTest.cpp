#include "sampler/ModulatorSamplerSoundPool.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace ModulatorSamplerTest
{
using namespace ovra;
using ovra::fixtures::Recording;
using ovra::test::SamplerRig;

const std::vector<Recording>& monoRecordings() { return samplerFixtures::recordings (1, 20000); }

/** The recording's value at frame i as the engine plays it: the 16-bit value times the float
    nearest 1/32767. */
float expectedSample (const Recording& r, int channel, int i)
{
    return (float) r.value (juce::jmin (channel, r.audio.getNumChannels() - 1), i) * (1.0f / 32767.0f);
}

/** The first frame where out differs from the recording, or -1. */
int firstMismatch (const std::vector<float>& out, const Recording& r, int channel)
{
    for (int i = 0; i < r.audio.getNumSamples(); ++i)
        if (out[(size_t) i] != expectedSample (r, channel, i))
        {
            ADD_FAILURE() << "frame " << i << ": " << out[(size_t) i] << " instead of " << expectedSample (r, channel, i)
                          << " (" << out[(size_t) juce::jmin (i + 100, (int) out.size() - 1)] << " / " << expectedSample (r, channel, juce::jmin (i + 100, r.audio.getNumSamples() - 1)) << " 100 later)";
            return i;
        }

    return -1;
}

TEST (ModulatorSampler, NotesAtTheirRootKeysPlayTheRecordingsBitExactlyOfflineAndInRealTime)
{
    const auto& recordings = monoRecordings();
    ASSERT_FALSE (recordings.empty());

    for (size_t k = 0; k < recordings.size(); ++k)
    {
        const auto& r = recordings[k];
        SCOPED_TRACE (r.name);

        // The engine runs at the recording's rate: the pitch ratio at the root key is exactly 1.
        SamplerRig rig ({ r }, r.sampleRate);
        ASSERT_NE (rig.sampler, nullptr);
        rig.start (2048, 4096);
        ASSERT_EQ (rig.sampler->getNumSamplerSounds(), 1);

        // The preload ends at 2048, then buffers of 4096 swap several times.
        ASSERT_GT (r.audio.getNumSamples(), 2048 + 3 * 4096);
        const int length = r.audio.getNumSamples() + 2 * rig.block;

        for (bool offline : { true, false })
        {
            SCOPED_TRACE (offline ? "offline" : "real time");
            rig.setOffline (offline);

            const auto out = rig.play ({ r.rootNote }, length, ! offline);
            EXPECT_EQ (firstMismatch (out[0], r, 0), -1);
            EXPECT_EQ (firstMismatch (out[1], r, 0), -1);

            // The voice ends with its sample.
            for (int i = r.audio.getNumSamples(); i < length; ++i)
                ASSERT_EQ (out[0][(size_t) i], 0.0f) << i;

            EXPECT_EQ (rig.sampler->getNumActiveVoices(), 0);
            EXPECT_EQ (rig.countLateBlocks(), 0);
        }
    }
}
} // namespace ModulatorSamplerTest
