// The LFO at modulator level (its control values block by block) and as a sound generator plays
// it (a generator whose voices are a constant 1.0, so the audio is the gain times the LFO).

#include "tests/vq_core/synth/SynthTestHelpers.h"
#include "vq_core/factory/FactoryType.h"

#include "dsp/blocks/SharedWaveformTables.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace lfoModulatorTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
constexpr double controlRate = 44100.0 / 8.0;
// 689.0625 Hz at a control rate of 5512.5 Hz: exactly 64 table entries per value, a cycle every
// 8 values, so cycle edges fall on exact values.
constexpr float eightValueCycle = 689.0625f;

OvraEvent lfoNote (bool on, int note)
{
    return OvraEvent (on ? OvraEvent::Type::NoteOn : OvraEvent::Type::NoteOff, (juce::uint8) note, on ? 100 : 0, 1);
}

struct LfoRig
{
    explicit LfoRig (float fadeIn = 0.0f, float smoothing = 0.0f)
    {
        mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        lfo = std::make_unique<LfoModulator> (&mc, "LFO", Modulation::Mode::Gain);
        lfo->prepareToPlay (44100.0, 512);
        lfo->setAttribute (LfoModulator::FadeIn, fadeIn, juce::dontSendNotification);
        lfo->setAttribute (LfoModulator::SmoothingTime, smoothing, juce::dontSendNotification);
    }

    void set (int index, float value) { lfo->setAttribute (index, value, juce::dontSendNotification); }
    void note (bool on, int number = 60) { lfo->handleEvent (lfoNote (on, number)); }

    /** numValues control values, computed in blocks of 64 as a 512-sample host block gives them. */
    std::vector<float> compute (int numValues)
    {
        std::vector<float> out;

        while ((int) out.size() < numValues)
        {
            const int n = juce::jmin (64, numValues - (int) out.size());
            lfo->referToScratch (scratch, n);
            lfo->computeBlock (0, n);
            out.insert (out.end(), scratch, scratch + n);
        }

        return out;
    }

    SynthTestMainController mc;
    std::unique_ptr<LfoModulator> lfo;
    float scratch[64] {};
};

/** The value a table waveform gives at a phase (in entries) at full gain. */
float tableValue (const float* table, double phase)
{
    const auto i = (juce::int64) phase;
    const auto d = (float) (phase - (double) i);
    return 1.0f - (1.0f - ((1.0f - d) * table[i % 512] + d * table[(i + 1) % 512]));
}
} // namespace

TEST (LfoModulator, DefaultsAndAttributes)
{
    LfoRig r;
    auto& lfo = *r.lfo;

    EXPECT_EQ (lfo.getType().toString(), "LFO");
    EXPECT_EQ (lfo.getName(), "LFO Modulator");
    EXPECT_EQ (lfo.getNumChildProcessors(), 2);
    EXPECT_EQ (lfo.getChildProcessor (0)->getId(), "LFO Intensity Mod");
    EXPECT_EQ (lfo.getChildProcessor (1)->getId(), "LFO Frequency Mod");
    EXPECT_EQ (lfo.getChildProcessor (2), nullptr);
    EXPECT_EQ (lfo.getAttribute (LfoModulator::Frequency), 3.0f);
    EXPECT_EQ (lfo.getAttribute (LfoModulator::NumSteps), 16.0f);
    EXPECT_EQ (lfo.getAttribute (9), -1.0f);
    EXPECT_EQ (lfo.getDefaultValue (9), -1.0f);

    r.set (LfoModulator::NumSteps, -3.0f);
    EXPECT_EQ (lfo.getAttribute (LfoModulator::NumSteps), 1.0f);

    r.set (LfoModulator::TempoSync, 1.0f);
    EXPECT_EQ (lfo.getDefaultValue (LfoModulator::Frequency), 8.0f);
    EXPECT_EQ (lfo.getAttribute (LfoModulator::Frequency), 8.0f); // the tempo index

    // The two internal chains refuse no modulator of this system.
    EXPECT_TRUE (lfo.getInternalChain (0).getFactoryType()->allowType ("GlobalTimeVariantModulator"));
}

TEST (LfoModulator, SineTraceAtThreeHertz)
{
    LfoRig r;
    r.note (true);
    const auto v = r.compute (2000);

    const double increment = 3.0 / controlRate * 512.0;
    EXPECT_NEAR (r.lfo->getPhaseIncrement(), 0.27864, 1e-5);
    EXPECT_DOUBLE_EQ (r.lfo->getPhaseIncrement(), increment);

    EXPECT_EQ (v[0], 1.0f); // the sine starts at its top
    for (size_t k = 0; k < v.size(); ++k)
        ASSERT_NEAR (v[k], tableValue (SharedWaveformTables::getSineTable(), (double) k * increment), 1e-5f) << k;

    // One cycle lasts 1837.5 values: the bottom lies half-way.
    EXPECT_NEAR (v[919], 0.0f, 1e-4f);
}

TEST (LfoModulator, TableWaveformsAtFullGain)
{
    struct Case { int waveform; float phaseOffset; std::vector<float> expected; };
    // Eight values per cycle: phases 0, 64, ..., 448 entries.
    const Case cases[] = {
        { LfoModulator::Saw, 0.0f, { 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f } },
        { LfoModulator::Square, 0.0f, { 1, 1, 1, 1, 0, 0, 0, 0 } },
        { LfoModulator::Square, 0.5f, { 0, 0, 0, 0, 1, 1, 1, 1 } },
        { LfoModulator::Triangle, 0.0f, { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f } },
    };

    for (const auto& c : cases)
    {
        LfoRig r;
        r.set (LfoModulator::Frequency, eightValueCycle);
        r.set (LfoModulator::WaveFormType, (float) c.waveform);
        r.set (LfoModulator::PhaseOffset, c.phaseOffset);
        r.note (true);
        const auto v = r.compute (16);

        for (size_t k = 0; k < 16; ++k)
            EXPECT_NEAR (v[k], c.expected[k % 8], 1e-6f) << "waveform " << c.waveform << " offset " << c.phaseOffset << " at " << k;
    }
}

TEST (LfoModulator, StepsAverageAtEachEdgeAndHoldTheLastStepWithoutLoop)
{
    for (bool loop : { true, false })
    {
        LfoRig r;
        const float steps[] = { 0.2f, 0.8f, 0.4f, 1.0f };
        r.set (LfoModulator::Frequency, eightValueCycle);
        r.set (LfoModulator::WaveFormType, LfoModulator::Steps);
        r.set (LfoModulator::NumSteps, 4.0f);
        r.set (LfoModulator::LoopEnabled, loop ? 1.0f : 0.0f);

        for (int i = 0; i < 4; ++i)
            r.lfo->getSliderPackData (0)->setValue (i, steps[i], juce::dontSendNotification);

        r.note (true);
        const auto v = r.compute (48);

        // A new cycle begins when the next phase crosses a multiple of 512: at values 7, 15, ...
        for (int k = 0; k < 48; ++k)
        {
            const int cycle = (k + 1) / 8;
            float expected;

            if (! loop && cycle >= 4)
                expected = steps[3];
            else if ((k + 1) % 8 == 0)
                expected = 0.5f * steps[(cycle - 1) % 4] + 0.5f * steps[cycle % 4];
            else
                expected = steps[cycle % 4];

            ASSERT_NEAR (v[(size_t) k], expected, 1e-6f) << (loop ? "loop" : "no loop") << " at " << k;
        }

        EXPECT_EQ (r.lfo->getSliderPackData (0)->getDisplayedIndex(), loop ? 2 : 3);
    }
}

TEST (LfoModulator, CustomTableHoldsItsLastEntryWithoutLoopAndShowsTheEnd)
{
    LfoRig r;
    r.set (LfoModulator::Frequency, eightValueCycle);
    r.set (LfoModulator::WaveFormType, LfoModulator::Custom);
    r.set (LfoModulator::LoopEnabled, 0.0f);

    auto* table = r.lfo->getTable (0);
    table->setTablePoint (0, 0.0f, 0.1f, 0.5f);
    table->setTablePoint (1, 1.0f, 0.7f, 0.5f);
    table->fillLookUpTable();
    const float last = table->getReadPointer()[511];

    r.note (true);
    const auto v = r.compute (64 * 12);

    EXPECT_NEAR (v[0], table->getReadPointer()[0], 1e-6f);
    for (size_t k = 8; k < v.size(); ++k)
        ASSERT_EQ (v[k], last) << k;

    // Every tenth block the editor is told the position, which stays at the end.
    EXPECT_EQ (r.lfo->getTableChangeBroadcaster().getLastIndex(), 1.0f);
    EXPECT_EQ (r.lfo->getTableChangeBroadcaster().getLastTable().get(), table);
}

TEST (LfoModulator, FadeInReachesFullGainAfterItsTime)
{
    {
        LfoRig r (1000.0f);
        r.note (true);
        r.compute (1);
        EXPECT_GT (r.lfo->getFadeInGain(), 0.0);
        EXPECT_LT (r.lfo->getFadeInGain(), 0.001);

        r.compute (5500 - 1);
        EXPECT_LT (r.lfo->getFadeInGain(), 1.0);

        // One second is 5512.5 control values: the 5513th reaches 1 and it stays there.
        r.compute (13);
        EXPECT_EQ (r.lfo->getFadeInGain(), 1.0);

        for (int i = 0; i < 40; ++i)
        {
            r.compute (64);
            ASSERT_EQ (r.lfo->getFadeInGain(), 1.0);
        }
    }

    LfoRig r (0.0f);
    r.note (true);
    r.compute (1);
    EXPECT_EQ (r.lfo->getFadeInGain(), 1.0); // no fade-in: full gain from the first value
}

TEST (LfoModulator, LegatoKeepsThePhaseAndTheChainVoice)
{
    for (bool legato : { true, false })
    {
        LfoRig r;
        r.set (LfoModulator::Legato, legato ? 1.0f : 0.0f);
        r.set (LfoModulator::WaveFormType, LfoModulator::Saw);
        r.set (LfoModulator::Frequency, 20.0f);

        // An envelope in the intensity chain: its release takes the LFO's depth to 0.
        auto* env = new SimpleEnvelope (&r.mc, "Depth", 1, Modulation::Mode::Gain);
        env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
        env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
        r.lfo->getInternalChain (LfoModulator::IntensityChain).getHandler()->add (env, nullptr);

        r.note (true, 60);
        r.compute (640);
        const double phase = r.lfo->getPhase();
        r.note (true, 62);
        EXPECT_EQ (r.lfo->getKeysPressed(), 2);

        EXPECT_EQ (r.lfo->getPhase(), legato ? phase : 0.0);

        r.compute (64);
        r.note (false, 60);
        const auto oneHeld = r.compute (640);
        const auto range = juce::FloatVectorOperations::findMinAndMax (oneHeld.data() + 64, 576);

        // With legato the depth envelope still sounds while a note is held; without, every
        // note-off releases it.
        EXPECT_EQ (range.getLength() > 0.5f, legato) << range.getLength();
        if (! legato)
        {
            EXPECT_EQ (range.getLength(), 0.0f);
        }

        r.note (false, 62);
        const auto released = r.compute (640);
        for (size_t k = 64; k < released.size(); ++k)
            ASSERT_EQ (released[k], 1.0f) << k;
    }
}

TEST (LfoModulator, NoDepthAndNoFadeInLeaveTheTargetAsItIs)
{
    // Faded out, the LFO rests at the value that leaves its target alone: 1 for a gain (no
    // tremolo), the middle for a bipolar pitch or offset (no vibrato), 0 for a unipolar one. The
    // depth (the intensity chain, where the mod wheel goes) draws it towards the same value; the
    // product's mod-wheel test plays that through the plug-in.
    struct Case { Modulation::Mode mode; bool bipolar; float rest; };
    const Case cases[] = { { Modulation::Mode::Gain, false, 1.0f },
                           { Modulation::Mode::Pitch, true, 0.5f },
                           { Modulation::Mode::Pitch, false, 0.0f },
                           { Modulation::Mode::Additive, true, 0.5f } };

    for (const auto& c : cases)
    {
        LfoRig r;
        r.lfo = std::make_unique<LfoModulator> (&r.mc, "LFO", c.mode);
        r.lfo->setIsBipolar (c.bipolar);
        r.lfo->prepareToPlay (44100.0, 512);
        r.set (LfoModulator::SmoothingTime, 0.0f);
        r.set (LfoModulator::FadeIn, 500.0f);
        r.note (true);
        EXPECT_NEAR (r.compute (1).front(), c.rest, 1.0e-3f) << "mode " << (int) c.mode << " bipolar " << c.bipolar;
    }
}

TEST (LfoModulator, TempoSyncFollowsTheHostTempo)
{
    LfoRig r;
    r.set (LfoModulator::TempoSync, 1.0f);
    r.set (LfoModulator::Frequency, 18.0f); // "1/64T"
    EXPECT_EQ (TempoSyncer::getTempoName (18), "1/64T");

    r.mc.setHostBpm (90.0);
    r.note (true);
    r.compute (64);
    EXPECT_FLOAT_EQ (r.lfo->getCurrentFrequency(), 36.0f);
    EXPECT_NEAR (r.lfo->getPhaseIncrement(), 36.0 / controlRate * 512.0, 1e-9);

    // A tempo change of the running tree reaches the LFO at its next block.
    r.mc.setHostBpm (120.0);
    r.compute (64);
    EXPECT_FLOAT_EQ (r.lfo->getCurrentFrequency(), 48.0f);
    EXPECT_NEAR (r.lfo->getPhaseIncrement(), 48.0 / controlRate * 512.0, 1e-5);

    // Index 5 ("1/4") at 120 bpm: 2 Hz. The table text names the note value.
    r.set (LfoModulator::Frequency, 5.0f);
    r.compute (64);
    EXPECT_FLOAT_EQ (r.lfo->getCurrentFrequency(), 2.0f);
    EXPECT_EQ (r.lfo->getTable (0)->getXValueText (0.5f), "50% of 1/4");

    r.set (LfoModulator::TempoSync, 0.0f);
    r.set (LfoModulator::Frequency, 4.0f);
    EXPECT_EQ (r.lfo->getTable (0)->getXValueText (0.5f), "125 ms");
}

TEST (LfoModulator, StoredState)
{
    LfoRig a;
    a.set (LfoModulator::WaveFormType, LfoModulator::Steps);
    a.set (LfoModulator::NumSteps, 5.0f);
    a.set (LfoModulator::TempoSync, 1.0f);
    a.set (LfoModulator::Frequency, 11.0f);
    a.set (LfoModulator::PhaseOffset, 0.25f);
    a.lfo->getSliderPackData (0)->setValue (4, 0.3f, juce::dontSendNotification);

    const auto tree = a.lfo->exportAsValueTree();
    EXPECT_TRUE (tree.hasProperty ("WaveformType"));
    EXPECT_FALSE (tree.hasProperty ("WaveFormType"));
    EXPECT_FALSE (tree.hasProperty ("NumSteps"));
    EXPECT_TRUE (tree.getProperty ("Frequency").isDouble());

    LfoRig b;
    b.lfo->restoreFromValueTree (tree);
    EXPECT_EQ (b.lfo->getAttribute (LfoModulator::WaveFormType), (float) LfoModulator::Steps);
    EXPECT_EQ (b.lfo->getAttribute (LfoModulator::NumSteps), 5.0f); // carried by "StepData"
    EXPECT_EQ (b.lfo->getAttribute (LfoModulator::TempoSync), 1.0f);
    EXPECT_EQ (b.lfo->getAttribute (LfoModulator::Frequency), 11.0f); // read as a tempo index
    EXPECT_EQ (b.lfo->getAttribute (LfoModulator::PhaseOffset), 0.25f);
    EXPECT_FLOAT_EQ (b.lfo->getSliderPackData (0)->getValue (4), 0.3f);

    // Without "LoopEnabled" the current value stays; without "PhaseOffset" it becomes 0.
    auto partial = tree.createCopy();
    partial.removeProperty ("LoopEnabled", nullptr);
    partial.removeProperty ("PhaseOffset", nullptr);
    b.set (LfoModulator::LoopEnabled, 0.0f);
    b.lfo->restoreFromValueTree (partial);
    EXPECT_EQ (b.lfo->getAttribute (LfoModulator::LoopEnabled), 0.0f);
    EXPECT_EQ (b.lfo->getAttribute (LfoModulator::PhaseOffset), 0.0f);
}

TEST (LfoModulator, WaveformForTheDisplay)
{
    LfoRig r;
    const float* table = nullptr;
    int n = 0;
    float norm = 0.0f;

    r.lfo->getWaveformValues (0, &table, n, norm);
    EXPECT_EQ (table, SharedWaveformTables::getSineTable());
    EXPECT_EQ (n, 512);
    EXPECT_TRUE (r.lfo->interpolate);
    EXPECT_EQ (r.lfo->scaleFunction (0.5f), 0.0f);

    r.set (LfoModulator::WaveFormType, LfoModulator::Steps);
    r.set (LfoModulator::NumSteps, 3.0f);
    r.lfo->getSliderPackData (0)->setValue (1, 0.25f, juce::dontSendNotification);
    r.lfo->getWaveformValues (0, &table, n, norm);
    ASSERT_EQ (n, 3);
    EXPECT_EQ (table[1], 0.25f);
    EXPECT_FALSE (r.lfo->interpolate);
}

TEST (LfoModulator, RenderedAudioFollowsTheControlValues)
{
    struct Case { int waveform; float frequency; };
    const Case cases[] = { { LfoModulator::Sine, 3.0f }, { LfoModulator::Steps, eightValueCycle / 4.0f } };

    for (const auto& c : cases)
    {
        // The same LFO twice: once at modulator level, once in the gain chain of a generator.
        LfoRig twin;
        SynthTree tree (8, true);
        auto* lfo = new LfoModulator (&tree.mc, "LFO", Modulation::Mode::Gain);
        tree.synth->getGainModulatorChain()->getHandler()->add (lfo, nullptr);

        for (auto* l : { twin.lfo.get(), lfo })
        {
            l->setAttribute (LfoModulator::FadeIn, 0.0f, juce::dontSendNotification);
            l->setAttribute (LfoModulator::SmoothingTime, 0.0f, juce::dontSendNotification);
            l->setAttribute (LfoModulator::WaveFormType, (float) c.waveform, juce::dontSendNotification);
            l->setAttribute (LfoModulator::Frequency, c.frequency, juce::dontSendNotification);

            for (int i = 0; i < 16; ++i)
                l->getSliderPackData (0)->setValue (i, (float) ((i * 5) % 16) / 15.0f, juce::dontSendNotification);
        }

        twin.note (true);
        const auto expected = twin.compute (64 * 12);

        std::vector<float> audio;
        for (int b = 0; b < 12; ++b)
        {
            auto& out = b == 0 ? tree.render (512, { SynthTree::noteOn (60, 0, 1) }) : tree.render (512);
            audio.insert (audio.end(), out.getReadPointer (0), out.getReadPointer (0) + 512);
        }

        // Each control value is reached 8 samples after its own begins (the audio-rate ramp leads
        // into it); the generator's gain is 0.25. A newly prepared modulator's intensity ramps up
        // over its first 50 ms (276 values), which are left out.
        for (size_t k = 320; k < expected.size(); ++k)
            ASSERT_NEAR (audio[8 * k] / 0.25f, expected[k - 1], 2e-6f) << "waveform " << c.waveform << " value " << k;
    }
}

} // namespace lfoModulatorTest
