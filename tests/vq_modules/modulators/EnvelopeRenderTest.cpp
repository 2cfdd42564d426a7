// The envelopes as a sound generator plays them: a note rendered through the root container with a
// voice whose raw signal is a constant 1.0, so the audio is the generator gain times the envelope.

#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "vq_core/factory/FactoryType.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelopeRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace envelopeRenderTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
class ConstantVoice : public ModulatorSynthVoice
{
public:
    explicit ConstantVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner) {}

    void calculateBlock (int startSample, int numSamples) override
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (voiceBuffer.getWritePointer (c, startSample), 1.0f, numSamples);

        applyGainModulation (startSample, numSamples);
    }
};

class ConstantSynth : public ModulatorSynth
{
public:
    ConstantSynth (MainController* mc, const juce::String& id, int numVoices) : ModulatorSynth (mc, id, numVoices)
    {
        for (int i = 0; i < numVoices; ++i)
            addVoice (new ConstantVoice (this));

        addSound (new SineSound());
        finaliseModulationChains();
    }

    static juce::Identifier getClassType() { return "TestConstant"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "a constant test generator"; }
};

constexpr float generatorGain = 0.25f; // a plain generator's gain; the root adds 1.0

struct EnvelopeTree
{
    explicit EnvelopeTree (int largestBlock = 512)
    {
        mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        mc.root->prepareToPlay (44100.0, largestBlock);

        synth = new ConstantSynth (&mc, "Constant", 4);
        synth->addProcessorsWhenEmpty();
        mc.root->getHandler()->add (synth, nullptr);
    }

    Processor* gainEnvelope() { return synth->getGainModulatorChain()->getChildProcessor (0); }

    /** Puts an AHDSR made through the chain's own factory in place of the default envelope. */
    AhdsrEnvelope* useAhdsr()
    {
        auto* chain = synth->getGainModulatorChain();
        auto* factory = chain->getFactoryType();
        std::unique_ptr<Processor> made (factory->createProcessor (factory->getProcessorTypeIndex ("AHDSR"), "Env"));
        auto* ahdsr = dynamic_cast<AhdsrEnvelope*> (made.get());
        if (ahdsr == nullptr)
            return nullptr;

        chain->getHandler()->remove (gainEnvelope());
        chain->getHandler()->add (made.release(), nullptr);
        return ahdsr;
    }

    /** A note held from the first sample, rendered in blocks of blockSize; the left channel
        divided by the gain. */
    std::vector<float> renderHeld (int numSamples, int blockSize)
    {
        std::vector<float> v;
        juce::AudioSampleBuffer out (2, blockSize);

        for (int done = 0; done < numSamples; done += blockSize)
        {
            events.clear();
            if (done == 0)
                events.addEvent (SynthTree::noteOn (60, 0, 1));

            const int n = juce::jmin (blockSize, numSamples - done);
            out.setSize (2, n, false, false, true);
            out.clear();
            mc.root->renderNextBlockWithModulators (out, events);

            for (int i = 0; i < n; ++i)
                v.push_back (out.getSample (0, i) / generatorGain);
        }

        return v;
    }

    /** Renders 512 samples with the events; returns the left channel divided by the gain. */
    std::vector<float> render (std::initializer_list<OvraEvent> list = {})
    {
        events.clear();

        for (auto& e : list)
            events.addEvent (e);

        juce::AudioSampleBuffer out (2, 512);
        out.clear();
        mc.root->renderNextBlockWithModulators (out, events);

        std::vector<float> v ((size_t) out.getNumSamples());

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            EXPECT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
            v[(size_t) i] = out.getSample (0, i) / generatorGain;
        }

        return v;
    }

    SynthTestMainController mc;
    ConstantSynth* synth = nullptr;
    OvraEventBuffer events;
};
} // namespace

TEST (EnvelopeRender, EveryNewGeneratorPlaysThroughItsDefaultEnvelope)
{
    EnvelopeTree t;

    auto* env = t.gainEnvelope();
    ASSERT_NE (env, nullptr);
    EXPECT_EQ (env->getId(), "DefaultEnvelope");
    EXPECT_EQ (env->getType().toString(), "SimpleEnvelope");
    EXPECT_TRUE (t.synth->getEditorState (6)); // "GainModulationShown"

    // Default attack (5 ms at a control rate of 5512.5 Hz): the audio follows the control values,
    // each reached 8 samples after its step begins (the audio-rate ramp leads into it).
    const auto a = t.render ({ SynthTree::noteOn (60, 0, 1) });
    EXPECT_EQ (a[0], 0.0f);
    EXPECT_NEAR (a[8], 0.036281f, 1e-5f);
    EXPECT_NEAR (a[8 * 27], 0.979592f, 1e-5f);

    for (size_t i = 8 * 28; i < a.size(); ++i)
        ASSERT_EQ (a[i], 1.0f) << i;

    for (size_t i = 1; i < 8 * 28; ++i)
        ASSERT_GE (a[i], a[i - 1]) << "attack rises monotonically at " << i;

    EXPECT_EQ (t.synth->getNumActiveVoices(), 1);
}

TEST (EnvelopeRender, TheVoiceEndsWhenTheReleaseEnds)
{
    // The default release is 10 ms: linear, it reaches 0 at release step 56; exponential at 51.
    struct Case { float linear; int lastStep; };

    for (auto c : { Case { 1.0f, 56 }, Case { 0.0f, 51 } })
    {
        EnvelopeTree t;
        t.gainEnvelope()->setAttribute (SimpleEnvelopeRenderer::LinearMode, c.linear, juce::dontSendNotification);

        t.render ({ SynthTree::noteOn (60, 0, 1) });
        constexpr int offAt = 64;
        const auto r = t.render ({ SynthTree::noteOff (60, offAt, 1) });

        EXPECT_EQ (r[offAt - 1], 1.0f);
        EXPECT_GT (r[(size_t) (offAt + 8 * (c.lastStep - 1))], 0.0f) << "linear " << c.linear;

        for (size_t i = (size_t) (offAt + 8 * c.lastStep); i < r.size(); ++i)
            ASSERT_EQ (r[i], 0.0f) << "linear " << c.linear << " at " << i;

        for (size_t i = offAt + 1; i < (size_t) (offAt + 8 * c.lastStep); ++i)
            ASSERT_LE (r[i], r[i - 1]) << "release falls monotonically at " << i;

        EXPECT_EQ (t.synth->getNumActiveVoices(), 0) << "linear " << c.linear;
    }
}

TEST (EnvelopeRender, AnAhdsrShapesTheNote)
{
    EnvelopeTree t;

    auto* ahdsr = t.useAhdsr();
    ASSERT_NE (ahdsr, nullptr);
    ASSERT_EQ (t.gainEnvelope(), ahdsr);

    using Env = AhdsrEnvelopeRenderer;
    ahdsr->setAttribute (Env::Attack, 2.0f, juce::dontSendNotification);
    ahdsr->setAttribute (Env::Hold, 2.0f, juce::dontSendNotification);
    ahdsr->setAttribute (Env::Decay, 4.0f, juce::dontSendNotification);
    ahdsr->setAttribute (Env::Sustain, -6.0f, juce::dontSendNotification);
    ahdsr->setAttribute (Env::Release, 5.0f, juce::dontSendNotification);

    const auto a = t.render ({ SynthTree::noteOn (60, 0, 1) });
    const float sustain = juce::Decibels::decibelsToGain (-6.0f);

    // Attack up to the peak, the hold at it, the decay down to the sustain level.
    const auto peak = std::max_element (a.begin(), a.end());
    EXPECT_NEAR (*peak, 1.0f, 1e-4f);
    EXPECT_LT (peak - a.begin(), 8 * 14); // 2 ms are 11 control steps
    EXPECT_NEAR (a[8 * 18], 1.0f, 1e-4f) << "still holding";
    EXPECT_NEAR (a.back(), sustain, 0.01f);

    for (size_t i = (size_t) (peak - a.begin()) + 1; i < a.size(); ++i)
        ASSERT_LE (a[i], a[i - 1] + 1e-6f) << i;

    const auto s = t.render();
    EXPECT_NEAR (s.front(), sustain, 0.01f);
    EXPECT_NEAR (s.back(), sustain, 0.01f);

    // The release falls to silence within the block and ends the voice.
    const auto r = t.render ({ SynthTree::noteOff (60, 0, 1) });
    EXPECT_LT (r[8 * 40], sustain * 0.5f);
    EXPECT_EQ (r.back(), 0.0f);
    EXPECT_EQ (t.synth->getNumActiveVoices(), 0);
}

TEST (EnvelopeRender, AHeldDecayIntoSilenceIsTheSameAtEveryBlockSize)
{
    // A held note decaying into silence, as a piano plays: 80 dB over a second, so the envelope
    // ends (at -60 dB) after 0.75 s and the voice with it.
    constexpr int numSamples = 44100;
    constexpr double decayMs = 1000.0, controlRate = 44100.0 / 8.0;

    // The model in double precision: the note starts one control step into the decay from 1; each
    // step moves the value by the coefficient towards -1e-4 (the curve's target below the silent
    // sustain level) until it comes within 0.001 of that level, where the envelope ends in
    // silence. The audio goes in straight lines from each step's value to the next one's.
    std::vector<double> steps;
    {
        const double ratio = 1.0e-4;
        const double a = (double) std::exp ((float) (-std::log ((1.0 + ratio) / ratio) / (controlRate * 0.001 * decayMs)));
        double c = 1.0;
        do
            steps.push_back (c = a * c - ratio * (1.0 - a));
        while (c >= 0.001);
        steps.back() = 0.0;
    }

    std::vector<double> model ((size_t) numSamples, 0.0);
    for (size_t k = 0; k + 1 < steps.size() && 8 * k < model.size(); ++k)
        for (size_t j = 0; j < 8; ++j)
            model[8 * k + j] = steps[k] + (steps[k + 1] - steps[k]) * (double) j / 8.0;

    std::vector<float> reference;

    for (int blockSize = 8; blockSize <= 4096; blockSize += 8)
    {
        EnvelopeTree t (4096);
        auto* ahdsr = t.useAhdsr();
        ASSERT_NE (ahdsr, nullptr);

        using Env = AhdsrEnvelopeRenderer;
        ahdsr->setAttribute (Env::Attack, 0.0f, juce::dontSendNotification);
        ahdsr->setAttribute (Env::Hold, 0.0f, juce::dontSendNotification);
        ahdsr->setAttribute (Env::Decay, (float) decayMs, juce::dontSendNotification);
        ahdsr->setAttribute (Env::Sustain, -100.0f, juce::dontSendNotification);
        ahdsr->setAttribute (Env::DecayCurve, 1.0f, juce::dontSendNotification);

        const auto v = t.renderHeld (numSamples, blockSize);
        EXPECT_EQ (t.synth->getNumActiveVoices(), 0) << "blocks of " << blockSize;

        if (reference.empty())
        {
            reference = v;
            double worst = 0.0;
            size_t at = 0;
            for (size_t i = 0; i < v.size(); ++i)
                if (std::abs (v[i] - model[i]) > worst)
                    worst = std::abs (v[i] - model[i]), at = i;
            EXPECT_LT (worst, 1.0e-5) << "against the model at sample " << at;
            continue;
        }

        // Every block size renders the same samples, to the bit.
        const auto m = std::mismatch (v.begin(), v.end(), reference.begin());
        ASSERT_TRUE (m.first == v.end()) << "blocks of " << blockSize << " differ at sample " << (m.first - v.begin())
                                         << ": " << *m.first << " against " << *m.second;
    }
}
} // namespace envelopeRenderTest
