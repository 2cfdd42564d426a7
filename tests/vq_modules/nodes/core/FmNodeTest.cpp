// The fm node in a polyphonic network against a double-precision model of its operator (the
// shared table's sine interpolated at the unwrapped phase): pitch, multiplier and phase
// modulation at every block size and frame by frame, the other channels untouched; note-ons and
// resets per voice; a voice run for 10^8 samples; frequencies before the rate is known; values
// that are not finite; no allocation while rendering.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/FmNode.h"

#include <cmath>

namespace FmNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;

using FmNode = OvraDspNodeBase<core::fm>;

constexpr double sampleRate = 44100.0;
constexpr double pi = 3.141592653589793238;

juce::ValueTree fmTree (double hz, double modulator, double multiplier)
{
    return withParameters (nodeTree ("f", "core.fm"),
                           { { "Frequency", hz, 20.0, 20000.0 }, { "Modulator", modulator, 0.0, 1.0 }, { "FreqMultiplier", multiplier, 1.0, 12.0 } });
}

/** The operator in double precision with a phase that is never wrapped. */
struct Model
{
    double phase = 0.0, increment = 0.0, multiplier = 1.0, gain = 0.0;

    static double table (long long i) { return std::sin ((double) (i & 2047) * pi / 1024.0); }

    double tick (double input)
    {
        const double p = phase;
        const double whole = std::floor (p);
        const double frac = p - whole;
        const auto i = (long long) whole;
        phase = p + increment * multiplier + input * gain;
        return (1.0 - frac) * table (i) + frac * table (i + 1);
    }
};

juce::AudioSampleBuffer toBuffer (const Signal& x)
{
    juce::AudioSampleBuffer b ((int) x.size(), (int) x[0].size());

    for (int c = 0; c < b.getNumChannels(); ++c)
        std::copy (x[(size_t) c].begin(), x[(size_t) c].end(), b.getWritePointer (c));

    return b;
}

TEST (FmNode, PitchMultiplierAndModulationFollowTheModelOnTheFirstChannelOnly)
{
    struct Case
    {
        double hz, modulator, multiplier;
        const char* what;
    };

    const Case cases[] = {
        { 441.0, 0.0, 1.0, "441 Hz: a period of 100 samples" },
        { 441.0, 0.0, 2.0, "multiplier 2: half the period" },
        { 441.0, 1.0, 1.0, "full modulation by the input" },
        { 1234.5, 0.37, 3.0, "partial modulation, multiplier 3" },
    };

    constexpr int length = 2000;
    Signal x = zeros (2, length);

    for (int i = 0; i < length; ++i)
    {
        x[0][(size_t) i] = (float) (0.8 * std::sin (0.0123 * i));
        x[1][(size_t) i] = (float) (0.5 * std::cos (0.031 * i));
    }

    for (const auto& k : cases)
    {
        Model m;
        m.increment = k.hz / sampleRate * 2048.0;
        m.multiplier = k.multiplier;
        m.gain = k.modulator * 102.4;
        std::vector<double> expected;

        for (int i = 0; i < length; ++i)
            expected.push_back (m.tick (x[0][(size_t) i]));

        for (const int blockSize : { 1, 7, 64, 512 })
        {
            Rig rig (true);
            rig.add (fmTree (k.hz, k.modulator, k.multiplier));
            rig.network.prepareToPlay (sampleRate, 512);
            const auto y = rig.render (x, blockSize);

            for (int i = 0; i < length; ++i)
            {
                ASSERT_NEAR (y[0][(size_t) i], expected[(size_t) i], 2e-5) << k.what << ", block " << blockSize << ", sample " << i;
                ASSERT_EQ (y[1][(size_t) i], x[1][(size_t) i]) << k.what << ": channel 1 passes";
            }

            if (k.modulator == 0.0)
            {
                const int period = k.multiplier == 1.0 ? 100 : 50;

                for (int i = 0; i + period < length; ++i)
                    ASSERT_NEAR (y[0][(size_t) (i + period)], y[0][(size_t) i], 1e-5) << k.what << " at " << i;

                if (period == 100)
                {
                    EXPECT_NEAR (y[0][25], 1.0, 1e-6) << k.what << ": the peak a quarter period in";
                }
            }
        }
    }

    // Frame by frame, and a four-channel frame changes its first value only.
    core::fm o;
    o.prepare ({ 4, 64, sampleRate, nullptr });
    o.setFrequency (441.0);
    o.setModulator (0.5);
    Model m;
    m.increment = 20.48;
    m.gain = 51.2;

    for (int i = 0; i < 300; ++i)
    {
        float frame[4] = { x[0][(size_t) i], 0.1f, 0.2f, 0.3f };
        o.processFrame (frame, 4);
        ASSERT_NEAR (frame[0], m.tick (x[0][(size_t) i]), 2e-5) << i;
        ASSERT_TRUE (frame[1] == 0.1f && frame[2] == 0.2f && frame[3] == 0.3f) << i;
    }
}

TEST (FmNode, VoicesRenderedInTurnOnOneBlockEachKeepTheirOwnPhase)
{
    // Each voice is modulated by what the voice before it left on the first channel.
    Rig rig (true);
    rig.add (fmTree (441.0, 0.3, 1.0));
    rig.network.prepareToPlay (sampleRate, 512);
    std::vector<Model> models (4);

    for (auto& m : models)
    {
        m.increment = 20.48;
        m.gain = 0.3 * 102.4;
    }

    for (const int blockSize : { 64, 512 })
    {
        auto x = zeros (2, blockSize);

        for (int i = 0; i < blockSize; ++i)
            x[0][(size_t) i] = (float) std::sin (0.05 * i);

        for (int block = 0; block < 3; ++block)
        {
            for (int v = 0; v < 4; ++v)
            {
                std::vector<double> expected;

                for (int i = 0; i < blockSize; ++i)
                    expected.push_back (models[(size_t) v].tick (x[0][(size_t) i]));

                x = rig.render (x, blockSize, {}, v);

                for (int i = 0; i < blockSize; ++i)
                    ASSERT_NEAR (x[0][(size_t) i], expected[(size_t) i], 2e-5) << "block " << block << ", voice " << v << ", sample " << i;
            }
        }
    }
}

TEST (FmNode, AnInputOfOneAtFullModulationMovesTheNextSamplesPhaseBy102Point4)
{
    core::fm o;
    o.prepare ({ 1, 64, sampleRate, nullptr });
    o.setFrequency (441.0);
    o.setModulator (1.0);
    EXPECT_DOUBLE_EQ (o.getState (0).increment, 20.48);
    EXPECT_DOUBLE_EQ (o.getModGain (0), 102.4);

    float s = 1.0f;
    o.processFrame (&s, 1);
    EXPECT_EQ (s, 0.0f) << "the first sample is read at phase 0";
    EXPECT_NEAR (o.getState (0).phase, 20.48 + 102.4, 1e-9);

    s = 0.0f;
    o.processFrame (&s, 1);
    EXPECT_NEAR (s, std::sin (2.0 * pi * 122.88 / 2048.0), 2e-6);
}

TEST (FmNode, NoteOnsSetTheirVoiceOnlyAndResetsRestartOneVoiceInsideRenderingOrAllOutside)
{
    Rig rig (true);
    auto* node = dynamic_cast<FmNode*> (rig.add (fmTree (441.0, 0.0, 1.0)));
    ASSERT_NE (node, nullptr);
    EXPECT_TRUE (node->isPolyphonic());
    rig.network.prepareToPlay (sampleRate, 512);
    auto& o = node->getObject();

    ovra::OvraEvent a4 (ovra::OvraEvent::Type::NoteOn, 69, 100, 1);
    rig.audio.call ([&] { rig.network.handleVoiceEvent (a4, 3); });

    for (int v = 0; v < 256; ++v)
        ASSERT_DOUBLE_EQ (o.getState (v).increment, (v == 3 ? 440.0 : 441.0) / sampleRate * 2048.0) << "voice " << v;

    // Voices 1 and 2 run on; a reset inside the rendering of voice 2 restarts only that one.
    const auto x = zeros (2, 300);
    rig.render (x, 64, {}, 1);
    rig.render (x, 64, {}, 2);
    ASSERT_GT (o.getState (1).phase, 0.0);
    ASSERT_GT (o.getState (2).phase, 0.0);

    rig.audio.call ([&] { rig.network.resetVoice (2); });
    EXPECT_EQ (o.getState (2).phase, 0.0);
    EXPECT_GT (o.getState (1).phase, 0.0);

    // Outside voice rendering every voice starts again.
    node->reset();

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (o.getState (v).phase, 0.0) << "voice " << v;

    // Rendering, events and resets allocate nothing.
    int allocations = -1;
    rig.audio.call ([&]
                    {
                        juce::AudioSampleBuffer b (2, 512);
                        b.clear();
                        Block block (b);
                        const ovra::test::ScopedAllocationCount count;

                        for (int i = 0; i < 20; ++i)
                        {
                            rig.network.handleVoiceEvent (a4, i % 4);
                            rig.network.resetVoice (i % 4);
                            rig.network.renderVoice (block.d, i % 4);
                        }

                        allocations = ovra::test::allocationCount.load();
                    });
    EXPECT_EQ (allocations, 0);
}

TEST (FmNode, AfterTenToTheEightSamplesTheWrappedPhaseReadsTheModelsTablePositions)
{
    core::fm o;
    o.prepare ({ 1, 512, sampleRate, nullptr });
    o.setFrequency (441.0);

    std::vector<float> block (512, 0.0f);
    float* channels[1] = { block.data() };
    ProcessBlockData d;
    d.data = channels;
    d.numChannels = 1;
    d.numSamples = 512;

    // 10^8 is a multiple of 100 samples, the period: the model's phase there is a whole number of
    // cycles, so sample n of what follows reads positions n x 20.48 of the table.
    constexpr long long total = 100000000;
    long long done = 0;

    while (done < total)
    {
        d.numSamples = (int) juce::jmin ((long long) 512, total - done);
        std::fill (block.begin(), block.end(), 0.0f);
        o.process (d);
        done += d.numSamples;
    }

    ASSERT_GE (o.getState (0).phase, 0.0);
    ASSERT_LT (o.getState (0).phase, 2048.0);

    Model m;
    m.increment = 20.48;
    d.numSamples = 300;
    std::fill (block.begin(), block.end(), 0.0f);
    o.process (d);

    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR (block[(size_t) i], m.tick (0.0), 1e-5) << i;
}

TEST (FmNode, AFrequencyBeforeTheRateIsKnownWaitsForItAndValuesThatAreNotFiniteAreRefused)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan ("");

    // Before any prepare there is no rate to divide by: the frequency is kept.
    core::fm o;
    o.setFrequency (441.0);
    EXPECT_EQ (o.getState (0).increment, 0.0);

    ovra::OvraEvent a4 (ovra::OvraEvent::Type::NoteOn, 69, 100, 1);
    o.handleEvent (a4);
    EXPECT_EQ (o.getState (0).increment, 0.0);

    float s = 0.25f;
    o.processFrame (&s, 1);
    EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (o.getState (0).phase, 0.0);

    o.prepare ({ 1, 64, sampleRate, nullptr });
    EXPECT_DOUBLE_EQ (o.getState (0).increment, 440.0 / sampleRate * 2048.0) << "the latest frequency, at the known rate";

    // A later prepare keeps the increments it finds.
    o.prepare ({ 1, 64, 2.0 * sampleRate, nullptr });
    EXPECT_DOUBLE_EQ (o.getState (0).increment, 440.0 / sampleRate * 2048.0);

    o.setModulator (0.5);
    o.setFreqMultiplier (2.0);

    for (const double bad : { nan, inf, -inf })
    {
        o.setFrequency (bad);
        o.setModulator (bad);
        o.setFreqMultiplier (bad);
    }

    EXPECT_DOUBLE_EQ (o.getState (0).increment, 440.0 / sampleRate * 2048.0);
    EXPECT_DOUBLE_EQ (o.getModGain (0), 51.2);
    EXPECT_EQ (o.getState (0).multiplier, 2.0);

    // An input that is not finite (or 1e30) cannot spoil the phase: the output stays a sine value.
    for (const float bad : { (float) nan, (float) inf, 1.0e30f, -1.0e30f })
    {
        float frames[3] = { bad, 0.0f, 0.0f };

        for (auto& f : frames)
        {
            o.processFrame (&f, 1);
            ASSERT_TRUE (std::isfinite (f) && std::abs (f) <= 1.0f) << bad;
        }

        ASSERT_TRUE (o.getState (0).phase >= 0.0 && o.getState (0).phase < 2048.0) << bad;
    }

    // Through the node: a frequency stored before the network is prepared plays at the rate.
    Rig rig (true);
    auto* node = dynamic_cast<FmNode*> (rig.add (fmTree (441.0, 0.0, 1.0)));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getObject().getState (0).increment, 0.0);
    rig.network.prepareToPlay (sampleRate, 512);

    for (int v = 0; v < 256; ++v)
        ASSERT_DOUBLE_EQ (node->getObject().getState (v).increment, 20.48) << v;
}
} // namespace FmNodeTest
