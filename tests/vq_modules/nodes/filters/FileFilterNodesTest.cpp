// What the FIR and convolution nodes share: bypassed, blocks pass bit for bit and the filters or
// convolvers do not run; blocks, frames and resets allocate nothing; hostile or unreadable files
// are refused with their reason and the impulse before them keeps filtering.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/vq_modules/nodes/filters/FileFilterNodeRig.h"

#include "dsp/convolution/ImpulseShaping.h"

#include <sys/stat.h>
#include <unistd.h>

namespace FileFilterNodesTest
{
using namespace vennet;
using namespace vennet::filefiltertest;

struct Kind
{
    const char* path;
    int impulseLength;
};

// The convolution's impulse reaches its late stage at blocks of 64.
const Kind kinds[] = { { "filters.fir", 128 }, { "filters.convolution", 40000 } };

TEST (FileFilterNodes, BypassedTheyLeaveBlocksBitForBitAndRunNothing)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.path);
        Rig rig;
        auto* node = rig.add (k.path);
        ASSERT_NE (fileObjectOf (node), nullptr);
        rig.network->prepareToPlay (44100.0, 64);
        rig.load (*fileObjectOf (node), rig.write ("ir.wav", decayingImpulse (2, k.impulseLength)));

        auto tree = node->getValueTree();
        tree.setProperty (PropertyIds::BypassRampTimeMs, 0.0, nullptr);
        tree.setProperty (PropertyIds::Bypassed, true, nullptr);

        const auto x = noise (2, 1024);
        auto y = x;
        rig.render (y, 64);
        EXPECT_EQ (y, x);

        // Had the node run on the bypassed blocks, their tail would sound now.
        tree.setProperty (PropertyIds::Bypassed, false, nullptr);
        Signal silence (2, std::vector<float> (512, 0.0f));
        rig.render (silence, 64);
        EXPECT_EQ (juce::jmax (peakOf (silence[0]), peakOf (silence[1])), 0.0);

        // And it filters again.
        auto z = x;
        rig.render (z, 64);
        EXPECT_GT (largestDifference (z[0], x[0]), 0.01);
    }
}

/** The hostile fixtures of the sound-file kind and files that are no regular files, written into
    the rig's audio-file folder: name and the part of the refusal the console shows. */
std::vector<std::pair<juce::String, juce::String>> writeRefusedFiles (Rig& rig)
{
    const auto folder = rig.home.appData().getChildFile ("AudioFiles");
    std::vector<std::pair<juce::String, juce::String>> files;

    for (const auto& c : ovra::test::hostileAudio::files())
    {
        if (c.isImpulse)
            continue;

        EXPECT_TRUE (folder.getChildFile (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        files.push_back ({ c.name, c.reason });
    }

    EXPECT_EQ (::mkfifo (folder.getChildFile ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (folder.getChildFile ("folder.wav").createDirectory());
    EXPECT_EQ (::symlink ("/dev/zero", folder.getChildFile ("zero.wav").getFullPathName().toRawUTF8()), 0);
    files.push_back ({ "fifo.wav", "is not a regular file" });
    files.push_back ({ "folder.wav", "is a folder" });
    files.push_back ({ "zero.wav", "is not a regular file" });
    files.push_back ({ "missing.wav", "does not exist" });
    return files;
}

TEST (FileFilterNodes, HostileFilesAreRefusedWithTheirReasonAndTheImpulseBeforeKeepsFiltering)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.path);
        Rig rig;
        auto* node = rig.add (k.path);
        auto* object = fileObjectOf (node);
        ASSERT_NE (object, nullptr);
        rig.network->prepareToPlay (44100.0, 64);

        // A short impulse both nodes take whole: the reference is its direct form.
        const auto impulse = decayingImpulse (1, 100);
        const auto good = rig.write ("ir.wav", impulse);
        rig.load (*object, good);

        for (const auto& [name, reason] : writeRefusedFiles (rig))
        {
            SCOPED_TRACE (name);
            ovra::test::takeConsoleMessages (rig.mc);
            object->file.getPropertyTree().setProperty (PropertyIds::Value, "{AUDIO_FILES}" + name, nullptr);

            // The console's own update may move the lines into its document first: either counts.
            EXPECT_TRUE (ovra::test::pumpUntil ([&] {
                const auto console = ovra::test::takeConsoleMessages (rig.mc).joinIntoString ("\n")
                                     + rig.mc.getConsoleHandler().getConsoleData().getAllContent();
                return console.contains (name) && console.contains (reason);
            }));
            rig.mc.getConsoleHandler().getConsoleData().replaceAllContent ({});

            EXPECT_EQ (object->getCurrentBuffer()->reference, good);

            // Silence first, so the tail of the block before does not reach this one.
            Signal silence (2, std::vector<float> (1024, 0.0f));
            rig.render (silence, 64);
            const auto x = noise (2, 512);
            auto y = x;
            rig.render (y, 64);

            for (size_t c = 0; c < 2; ++c)
                EXPECT_LT (largestDifference (y[c], directForm (x[c], impulse.getReadPointer (0), 100)), 1.0e-4) << c;
        }
    }
}

TEST (FileFilterNodes, AnImpulseLouderThan24DecibelsIsRefusedWithItsFigureAndTheImpulseBeforeKeepsFiltering)
{
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.path);
        Rig rig;
        auto* node = rig.add (k.path);
        auto* object = fileObjectOf (node);
        ASSERT_NE (object, nullptr);
        rig.network->prepareToPlay (44100.0, 64);

        const auto impulse = decayingImpulse (1, 100);
        rig.load (*object, rig.write ("ir.wav", impulse));

        // Every tap within the range of audio, but 128 taps of 0.5 lift DC by 20 log10 (64).
        juce::AudioBuffer<float> loud (1, 128);
        loud.clear();

        for (int i = 0; i < 128; ++i)
            loud.setSample (0, i, 0.5f);

        ovra::test::takeConsoleMessages (rig.mc);
        rig.load (*object, rig.write ("loud.wav", loud));

        EXPECT_TRUE (ovra::test::pumpUntil ([&] {
            const auto console = ovra::test::takeConsoleMessages (rig.mc).joinIntoString ("\n")
                                 + rig.mc.getConsoleHandler().getConsoleData().getAllContent();
            return console.contains ("loud.wav") && console.contains ("36.1 dB") && console.contains ("+24 dB");
        }));

        Signal silence (2, std::vector<float> (1024, 0.0f));
        rig.render (silence, 64);
        const auto x = noise (2, 512);
        auto y = x;
        rig.render (y, 64);

        for (size_t c = 0; c < 2; ++c)
            EXPECT_LT (largestDifference (y[c], directForm (x[c], impulse.getReadPointer (0), 100)), 1.0e-4) << c;
    }
}

TEST (FileFilterNodes, ImpulseGainIsItsLoudestFrequencyNotTheSumOfItsTaps)
{
    struct Case
    {
        const char* what;
        std::function<float (int)> tap;
        int length;
        double expectedDb;
    };

    // Closed forms: a constant sums at DC; alternating signs at Nyquist; a unit impulse is flat;
    // a decaying random-sign tail of sum far above 16 stays near its energy.
    const Case cases[] = {
        { "unit impulse", [] (int i) { return i == 0 ? 1.0f : 0.0f; }, 64, 0.0 },
        { "16 taps of 1 at DC", [] (int) { return 1.0f; }, 16, 20.0 * std::log10 (16.0) },
        { "64 alternating taps of 0.5 at Nyquist", [] (int i) { return i % 2 == 0 ? 0.5f : -0.5f; }, 64, 20.0 * std::log10 (32.0) },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> b (1, c.length);

        for (int i = 0; i < c.length; ++i)
            b.setSample (0, i, c.tap (i));

        EXPECT_NEAR (ovra::getImpulsePeakGainDecibels (b, c.length), c.expectedDb, 0.01) << c.what;
    }

    // 40000 taps of a decaying noise: the taps sum to hundreds (+50 dB), no frequency comes near.
    const auto tail = decayingImpulse (1, 40000);
    double sum = 0.0;

    for (int i = 0; i < 40000; ++i)
        sum += std::abs (tail.getSample (0, i));

    ASSERT_GT (20.0 * std::log10 (sum), 24.0);
    EXPECT_TRUE (ovra::checkImpulseGain (tail, 40000).wasOk()) << ovra::getImpulsePeakGainDecibels (tail, 40000);
}

TEST (FileFilterNodes, BlocksFramesAndResetsAllocateNothing)
{
    for (const bool poly : { false, true })
    {
        for (const auto& k : kinds)
        {
            if (poly && juce::String (k.path) == "filters.convolution")
                continue; // one form only

            SCOPED_TRACE (juce::String (k.path) + (poly ? " poly" : " mono"));
            Rig rig (poly);
            auto* node = rig.add (k.path);
            rig.network->prepareToPlay (44100.0, 64);
            rig.load (*fileObjectOf (node), rig.write ("ir.wav", decayingImpulse (2, k.impulseLength)));

            juce::AudioSampleBuffer b (2, 64);
            nodetest::Block block (b);
            std::atomic<int> allocations { 0 };

            // On the audio thread, as voice 7 in the polyphonic network.
            rig.audio.call ([&]
                            {
                                juce::Random r (1);
                                const ovra::test::ScopedAllocationCount count;

                                for (int i = 0; i < 200; ++i)
                                {
                                    for (int s = 0; s < 64; ++s)
                                        for (int c = 0; c < 2; ++c)
                                            b.setSample (c, s, r.nextFloat() - 0.5f);

                                    if (poly)
                                        rig.network->renderVoice (block.d, 7);
                                    else
                                        rig.network->process (b, nullptr);

                                    float frame[] = { 0.5f, -0.25f };
                                    node->processFrame (frame, 2);

                                    if (i % 50 == 0)
                                        node->reset();
                                }

                                allocations = ovra::test::allocationCount.load();
                            });

            EXPECT_EQ (allocations.load(), 0);
            EXPECT_GT (b.getMagnitude (0, 64), 0.0f);
        }
    }
}
} // namespace FileFilterNodesTest
