// The oscillator node in mono and polyphonic networks against closed forms of its waveforms in
// double precision: the four phase-based modes at two frequencies and ratios, block by block and
// frame by frame; the first channel only; the exact half cycle of the square; a phase grown past
// 2^32 table units; noise; frequency changes inside the rendering and from note-ons.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/OscillatorNode.h"

#include <cmath>

namespace OscillatorNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;

using MonoOsc = OvraDspNodeBase<core::oscillator_impl<1>>;
using PolyOsc = OvraDspNodeBase<core::oscillator_impl<256>>;

constexpr double sampleRate = 44100.0;
constexpr double pi = 3.141592653589793238;

/** The waveform at a phase of `cycles` periods: sine, then saw, triangle and square rising from
    -1 (the square +1 from the half cycle on). */
double wave (int mode, double cycles)
{
    const double p = cycles - std::floor (cycles);

    switch (mode)
    {
        case 0: return std::sin (2.0 * pi * p);
        case 1: return 2.0 * p - 1.0;
        case 2: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        default: return p < 0.5 ? -1.0 : 1.0;
    }
}

juce::ValueTree oscTree (int mode, double hz, double ratio)
{
    return withParameters (nodeTree ("o", "core.oscillator"),
                           { { "Mode", (double) mode, 0.0, 4.0 }, { "Frequency", hz, 20.0, 20000.0 }, { "Freq Ratio", ratio, 1.0, 16.0 } });
}

Signal channelOneAt (float v, int length)
{
    auto x = zeros (2, length);
    std::fill (x[1].begin(), x[1].end(), v);
    return x;
}

/** Compares channel 0 with the waveform; where the phase sits within rounding of a jump of the
    saw or square (or the triangle's corners), either side counts. The interpolated sine is
    within 2e-6 of the true one. */
void expectWave (const std::vector<float>& y, int mode, double cyclesPerSample, double startCycles = 0.0)
{
    double worst = 0.0;

    for (size_t i = 0; i < y.size(); ++i)
    {
        const double c = startCycles + (double) i * cyclesPerSample;
        const double frac = c - std::floor (c);
        const bool nearEdge = mode != 0 && (std::abs (frac - 0.5) < 1e-9 || frac < 1e-9 || frac > 1.0 - 1e-9);

        if (nearEdge && mode != 2)
            continue;

        worst = juce::jmax (worst, std::abs ((double) y[i] - wave (mode, c)));
    }

    EXPECT_LT (worst, 2e-6) << "mode " << mode;
}

TEST (OscillatorNode, PhaseModesFollowTheirWaveformsOnTheFirstChannelOnly)
{
    constexpr int length = 3000;
    const auto x = channelOneAt (0.3f, length);

    for (const bool frames : { false, true })
        for (const int mode : { 0, 1, 2, 3 })
            for (const double hz : { 220.0, 1000.0 })
                for (const double ratio : { 1.0, 2.0 })
                    for (const int blockSize : { 1, 7, 64, 512 })
                    {
                        SCOPED_TRACE (juce::String (frames ? "frames" : "blocks") + ", mode " + juce::String (mode) + ", " + juce::String (hz) + " Hz, ratio "
                                      + juce::String (ratio) + ", block size " + juce::String (blockSize));
                        Rig rig;
                        auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
                        ASSERT_NE (container, nullptr);
                        ASSERT_NE (rig.add (oscTree (mode, hz, ratio), container), nullptr);
                        rig.network.prepareToPlay (sampleRate, blockSize);

                        const auto y = rig.render (x, blockSize);
                        expectWave (y[0], mode, hz * ratio / sampleRate);
                        EXPECT_EQ (y[1], x[1]);

                        if (mode != 0)
                        {
                            EXPECT_EQ (y[0][0], -1.0f);
                        }
                    }

    // The polyphonic object renders the same in a voice.
    Rig rig (true);
    ASSERT_NE (rig.add (oscTree (0, 1000.0, 2.0)), nullptr);
    rig.network.prepareToPlay (sampleRate, 64);
    rig.audio.call ([&] { rig.network.resetVoice (9); });
    const auto y = rig.render (x, 64, {}, 9);
    expectWave (y[0], 0, 2000.0 / sampleRate);
    EXPECT_EQ (y[1], x[1]);
}

TEST (OscillatorNode, TheSquareIsPlusOneFromExactlyHalfACycleAndTheSineHoldsPastTwoToTheThirtyTwo)
{
    // 44100 / 16 Hz: 128 table units a sample, so sample 8 sits exactly on the half cycle.
    core::oscillator_impl<1> o;
    o.prepare ({ 1, 64, sampleRate, nullptr });
    o.setMode (3);
    o.setFrequency (sampleRate / 16.0);
    ASSERT_EQ (o.getState (0).increment, 128.0);

    std::array<float, 1> frame {};
    std::vector<float> square;

    for (int i = 0; i < 32; ++i)
    {
        frame[0] = 0.0f;
        o.processFrame (frame.data(), 1);
        square.push_back (frame[0]);
    }

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (square[(size_t) i], (i % 16) < 8 ? -1.0f : 1.0f) << "sample " << i;

    // A phase grown past 2^32 table units, at 1 kHz.
    o.setMode (0);
    o.setFrequency (1000.0);
    const double start = 4294967296.0 - 2000.5;
    o.getState (0).phase = start;
    juce::AudioSampleBuffer b (1, 4096);
    b.clear();
    Block d (b);
    o.process (d.d);
    // The phase as the recurrence sums it (a double this large rounds each step), through the
    // true sine: the table and its interpolation hold to 2e-6.
    double u = start, worst = 0.0;

    for (int i = 0; i < 4096; ++i)
    {
        worst = juce::jmax (worst, std::abs ((double) b.getSample (0, i) - std::sin (2.0 * pi * std::fmod (u, 2048.0) / 2048.0)));
        u += 1000.0 / sampleRate * 2048.0;
    }

    EXPECT_LT (worst, 2e-6);
    EXPECT_GT (o.getState (0).phase, 4294967296.0);
}

TEST (OscillatorNode, NoiseStaysWithinOneAndMovesInBlocksAndFrames)
{
    for (const char* container : { "container.chain", "container.framex_block" })
    {
        SCOPED_TRACE (container);
        Rig rig;
        auto* c = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", container)));
        ASSERT_NE (rig.add (oscTree (4, 1000.0, 2.0), c), nullptr);
        rig.network.prepareToPlay (sampleRate, 64);
        const auto x = channelOneAt (0.3f, 4096);
        const auto y = rig.render (x, 64);
        double sum = 0.0, squares = 0.0;

        for (float v : y[0])
        {
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
            sum += v;
            squares += (double) v * v;
        }

        // Uniform on -1..1: mean 0, mean square 1/3.
        EXPECT_NEAR (sum / 4096.0, 0.0, 0.05);
        EXPECT_NEAR (squares / 4096.0, 1.0 / 3.0, 0.03);
        EXPECT_EQ (y[1], x[1]);
    }
}

TEST (OscillatorNode, FrequencyChangesAndNoteOnsApplyAtTheirSampleAndToTheirVoices)
{
    // Inside a frame chain the new frequency applies from the step after the frame it is set in.
    constexpr int length = 2000;
    const std::vector<std::pair<int, double>> schedule { { 300, 1000.0 }, { 1201, 55.5 } };

    for (const char* container : { "container.framex_block", "container.midichain" })
        for (const int blockSize : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE (juce::String (container) + ", block size " + juce::String (blockSize));
            Rig rig;
            auto* c = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", container)));
            auto* changer = rig.addChanger (*c);
            auto* node = rig.add (oscTree (1, 220.0, 1.0), c);
            ASSERT_NE (node, nullptr);
            changer->getObject().target = node->getParameter (1);
            changer->getObject().schedule = schedule;
            rig.network.prepareToPlay (sampleRate, blockSize);
            const bool frames = juce::String (container).contains ("frame");
            const auto y = rig.render (zeros (2, length), blockSize, frames ? std::vector<int>() : std::vector<int> { 300, 1201 });

            double cycles = 0.0, hz = 220.0, worst = 0.0;
            size_t next = 0;

            for (int i = 0; i < length; ++i)
            {
                const double frac = cycles - std::floor (cycles);

                if (frac > 1e-9 && frac < 1.0 - 1e-9)
                    worst = juce::jmax (worst, std::abs ((double) y[0][(size_t) i] - wave (1, cycles)));

                if (next < schedule.size() && schedule[next].first == i)
                    hz = schedule[next++].second;

                cycles += hz / sampleRate;
            }

            EXPECT_LT (worst, 1e-5);
        }

    // UseMidi: the note's frequency with its detune; a note-on inside voice rendering changes that
    // voice alone, one outside every voice.
    Rig rig (true);
    auto* node = dynamic_cast<PolyOsc*> (rig.add (withProperty (oscTree (0, 220.0, 1.0), "UseMidi", true)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (48000.0, 64);
    auto& o = node->getObject();
    EXPECT_DOUBLE_EQ (o.getState (100).increment, 220.0 / 48000.0 * 2048.0);

    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 81, 100, 1);
    e.setCoarseDetune (-12);
    rig.audio.call ([&] { rig.network.handleVoiceEvent (e, 4); });
    EXPECT_NEAR (o.getState (4).increment, 440.0 / 48000.0 * 2048.0, 1e-9);
    EXPECT_DOUBLE_EQ (o.getState (5).increment, 220.0 / 48000.0 * 2048.0);

    ovra::OvraEvent a (ovra::OvraEvent::Type::NoteOn, 57, 100, 1);
    rig.audio.call ([&] { rig.network.handleVoiceEvent (a, -1); });

    for (int v : { 0, 4, 5, 255 })
        EXPECT_NEAR (o.getState (v).increment, 220.0 / 48000.0 * 2048.0, 1e-9) << "voice " << v;

    // Without UseMidi, note-ons leave the frequency alone.
    node->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "UseMidi").setProperty (PropertyIds::Value, false, nullptr);
    rig.audio.call ([&] { rig.network.handleVoiceEvent (e, 4); });
    EXPECT_NEAR (o.getState (4).increment, 220.0 / 48000.0 * 2048.0, 1e-9);
}
} // namespace OscillatorNodeTest
