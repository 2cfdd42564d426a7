// The polyphonic filter in a sound generator of a real root container: the summed path and its
// grid, the switch to per-voice filters and back, the bipolar offset, the display coefficients
// and the state.

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/FilterEffectsTestRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "vq_modules/effects/PolyFilterEffect.h"
#include "vq_modules/synthesisers/NoiseSynth.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace polyFilterEffectTest
{

using namespace ovra;
using namespace ovra::test;

ModulatorChain& chainOf (PolyFilterEffect& fx, int index)
{
    return *dynamic_cast<ModulatorChain*> (fx.getChildProcessor (index));
}

/** A voice-start value that follows the note number (note / 127). */
class NoteStart : public FixedVoiceStart
{
public:
    NoteStart (MainController* mc) : Modulation (Modulation::Mode::Gain), FixedVoiceStart (mc, "note", Modulation::Mode::Gain, 1.0f) {}
    float computeVoiceStartValue (const OvraEvent& e) override { return (float) e.getNoteNumber() / 127.0f; }
};

TEST (PolyFilterEffect, IdentityChainsAndDefaults)
{
    SynthRenderRig rig;
    auto& synth = rig.add<SineSynth>();
    auto& fx = addEffect<PolyFilterEffect> (synth);

    EXPECT_EQ (fx.getType().toString(), "PolyphonicFilter");
    EXPECT_EQ (fx.getName(), "Filter");
    EXPECT_EQ (fx.getDescription(), "The filter module of OVRA.");
    EXPECT_EQ (synth.getEffectChain()->voiceEffects.size(), 1);
    EXPECT_NE (dynamic_cast<FilterEffect*> (static_cast<Processor*> (&fx)), nullptr);

    const char* chainIds[] = { "Frequency Modulation", "Gain Modulation", "Bipolar Freq Modulation", "Q Modulation" };
    ASSERT_EQ (fx.getNumChildProcessors(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (chainOf (fx, i).getId(), chainIds[i]);
    EXPECT_EQ (chainOf (fx, 2).getMode(), Modulation::Mode::Additive);

    const float defaults[] = { 0.0f, 20000.0f, 1.0f, 6.0f, 256.0f, 0.0f };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (fx.getAttribute (i), defaults[i]) << i;
        EXPECT_EQ (fx.getDefaultValue (i), defaults[i]) << i;
    }
    EXPECT_EQ (fx.getDefaultValue (6), 1.0f);
    EXPECT_FALSE (fx.isPolyphonic());

    // The value texts read the effect's attributes.
    fx.setAttribute (PolyFilterEffect::Gain, 12.0f, juce::dontSendNotification);
    EXPECT_EQ (PolyFilterEffect::getChainValueText (&fx, PolyFilterEffect::FrequencyChain, 0.5f), "10.0 kHz");
    EXPECT_EQ (PolyFilterEffect::getChainValueText (&fx, PolyFilterEffect::GainChain, 1.0f), "12.0 dB");
    EXPECT_EQ (PolyFilterEffect::getChainValueText (nullptr, PolyFilterEffect::GainChain, 0.25f), "25%");
}

// The summed signal is filtered on a 64-sample grid that runs on across blocks of 200 samples
// (pieces 64, 64, 64, 8, then 56, ...), with the chain values at each piece's first sample.
// A filter bank driven piece by piece on the dry signal gives the same output.
TEST (PolyFilterEffect, TheSummedPathFollowsItsGridAcrossBlocks)
{
    constexpr int block = 200, total = 4000;
    auto factor = [] (int controlIndex) { return 0.5f + 0.4f * std::sin (0.7f * (float) controlIndex); };

    SynthRenderRig dryRig (44100.0, block), wetRig (44100.0, block);
    dryRig.add<SineSynth>();
    auto& synth = wetRig.add<SineSynth>();
    auto& fx = addEffect<PolyFilterEffect> (synth);
    fx.setAttribute (PolyFilterEffect::Frequency, 3000.0f, juce::dontSendNotification);
    fx.setAttribute (PolyFilterEffect::Q, 2.0f, juce::dontSendNotification);
    auto* lfo = new FixedTimeVariant (&wetRig.mc, "lfo", Modulation::Mode::Gain, 1.0f);
    lfo->ramp = factor;
    chainOf (fx, PolyFilterEffect::FrequencyChain).getHandler()->add (lfo, nullptr);
    EXPECT_FALSE (fx.isPolyphonic()); // a time-variant modulator keeps the summed path

    // Before the first note the filter does not touch the signal.
    juce::AudioSampleBuffer untouched (2, 64);
    untouched.clear();
    untouched.setSample (0, 3, 1.0f);
    fx.renderSubBlock (untouched, 0, 64);
    EXPECT_EQ (untouched.getSample (0, 3), 1.0f);
    EXPECT_EQ (fx.getBlockPhase(), 0);

    // Block by block, keeping the frequency chain's values of each block (the modulator's
    // intensity still ramps in at first, so they are read back rather than predicted).
    dryRig.noteOn (76);
    wetRig.noteOn (76);
    std::vector<std::vector<float>> x (2), y (2);
    std::vector<std::vector<float>> factors;

    for (int done = 0; done < total; done += block)
    {
        const auto d = dryRig.render (block);
        const auto w = wetRig.render (block);
        if (done == 0)
        {
            EXPECT_EQ (fx.getBlockPhase(), 8);
        }

        const float* values = fx.getModulationChains()[PolyFilterEffect::FrequencyChain].getMonophonicValues (0);
        ASSERT_NE (values, nullptr);
        factors.emplace_back (values, values + block / 8);

        for (int c = 0; c < 2; ++c)
        {
            x[(size_t) c].insert (x[(size_t) c].end(), d[(size_t) c].begin(), d[(size_t) c].end());
            y[(size_t) c].insert (y[(size_t) c].end(), w[(size_t) c].begin(), w[(size_t) c].end());
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        // One channel at a time through a fresh reference bank.
        FilterBank ref (1);
        ref.setFrequency (3000.0);
        ref.setQ (2.0);
        ref.setSampleRate (44100.0);
        juce::AudioSampleBuffer b (1, total);
        b.copyFrom (0, 0, x[(size_t) c].data(), total);

        for (int t = 0; t < total;)
        {
            const int piece = juce::jmin (64 - t % 64, block - t % block);
            FilterRenderBlock r (b, t, piece);
            r.frequencyFactor = factors[(size_t) (t / block)][(size_t) ((t % block) / 8)];
            ref.renderMono (r);
            t += piece;
        }

        float difference = 0.0f, change = 0.0f;
        for (int i = 0; i < total; ++i)
        {
            difference = juce::jmax (difference, std::abs (b.getSample (0, i) - y[(size_t) c][(size_t) i]));
            change = juce::jmax (change, std::abs (x[(size_t) c][(size_t) i] - y[(size_t) c][(size_t) i]));
        }

        EXPECT_LT (difference, 1.0e-5f) << c;
        EXPECT_GT (change, 0.01f) << c; // and the filter really does something
    }

    // 32 blocks without voices put the summed filter to sleep.
    wetRig.noteOff (76);
    wetRig.render (44100);
    EXPECT_FALSE (fx.isMonoFilterActive());
}

TEST (PolyFilterEffect, PieceLengthsFollowTheGrid)
{
    struct Case { int phase, remaining, piece, phaseAfter; };
    const Case cases[] = { { 0, 200, 64, 0 }, { 0, 8, 8, 8 }, { 8, 200, 56, 0 }, { 8, 16, 16, 24 }, { 60, 64, 4, 0 } };

    for (const auto& c : cases)
    {
        int phase = c.phase;
        EXPECT_EQ (PolyFilterEffect::nextPieceLength (phase, c.remaining), c.piece) << c.phase << " " << c.remaining;
        EXPECT_EQ (phase, c.phaseAfter);
    }
}

// An envelope in "Gain Modulation" moves the filtering to the voices with the current attributes;
// removing it moves it back. A high sine through a low-pass shows where the filter runs.
TEST (PolyFilterEffect, AnEnvelopeMovesFilteringToTheVoicesAndBack)
{
    SynthRenderRig rig;
    auto& synth = rig.add<SineSynth>();
    auto& fx = addEffect<PolyFilterEffect> (synth);

    auto level = [&rig] {
        rig.noteOn (100); // 2637 Hz
        const auto out = rig.render (8192);
        rig.noteOff (100);
        rig.render (44100);
        return rms (std::vector<float> (out[0].begin() + 4096, out[0].end()));
    };

    const double open = level();
    fx.setAttribute (PolyFilterEffect::Mode, (float) FilterModes::LowPass, juce::dontSendNotification);
    fx.setAttribute (PolyFilterEffect::Frequency, 400.0f, juce::dontSendNotification);
    fx.setAttribute (PolyFilterEffect::Q, 0.7f, juce::dontSendNotification);
    const double summed = level();
    EXPECT_LT (summed, open * 0.1);

    auto& gainChain = chainOf (fx, PolyFilterEffect::GainChain);
    auto* envelope = new FixedEnvelope (&rig.mc, "env", Modulation::Mode::Gain, 1.0f);
    gainChain.getHandler()->add (envelope, nullptr);
    ASSERT_TRUE (fx.isPolyphonic());

    const auto& poly = fx.getPolyBank();
    EXPECT_EQ (poly.getMode(), FilterModes::LowPass);
    EXPECT_EQ (poly.getFrequency(), 400.0);
    EXPECT_NEAR (poly.getQ(), 0.7, 1.0e-6);
    EXPECT_NEAR (level() / summed, 1.0, 0.05); // the same filter, now per voice

    // While polyphonic only the per-voice bank follows; back on the summed path the current
    // values are applied.
    fx.setAttribute (PolyFilterEffect::Frequency, 800.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getMonoBank().getFrequency(), 400.0);
    EXPECT_EQ (poly.getFrequency(), 800.0);

    gainChain.getHandler()->remove (envelope);
    EXPECT_FALSE (fx.isPolyphonic());
    EXPECT_EQ (fx.getMonoBank().getFrequency(), 800.0);
    EXPECT_EQ (fx.getMonoBank().getMode(), FilterModes::LowPass);
    EXPECT_LT (level(), open * 0.2);

    // A bypassed voice-start modulator does not count; switching it on does.
    auto* start = new FixedVoiceStart (&rig.mc, "vs", Modulation::Mode::Gain, 1.0f);
    chainOf (fx, PolyFilterEffect::ResonanceChain).getHandler()->add (start, nullptr);
    EXPECT_TRUE (fx.isPolyphonic());
    start->setBypassed (true, juce::dontSendNotification);
    EXPECT_FALSE (fx.isPolyphonic());
    start->setBypassed (false, juce::dontSendNotification);
    EXPECT_TRUE (fx.isPolyphonic());
    chainOf (fx, PolyFilterEffect::ResonanceChain).getHandler()->clear();
    EXPECT_FALSE (fx.isPolyphonic());
}

// "BipolarIntensity" r with the bipolar chain at 1 moves the cutoff by r^3 x 20000 Hz: from 1000
// to 3500 Hz at 0.5 (white noise then lies 3 dB down at 3500 Hz), and to the 20 Hz floor at -1.
TEST (PolyFilterEffect, BipolarIntensityMovesTheCutoff)
{
    struct Case { float intensity; double expectedDb; };
    const Case cases[] = { { 0.5f, -3.0 }, { 0.0f, -21.8 }, { -1.0f, 0.0 } };
    double passband = 0.0;

    for (const auto& c : cases)
    {
        SynthRenderRig rig;
        auto& synth = rig.add<NoiseSynth>();
        auto& fx = addEffect<PolyFilterEffect> (synth);
        fx.setAttribute (PolyFilterEffect::Mode, (float) FilterModes::LowPass, juce::dontSendNotification);
        fx.setAttribute (PolyFilterEffect::Frequency, 1000.0f, juce::dontSendNotification);
        fx.setAttribute (PolyFilterEffect::BipolarIntensity, c.intensity, juce::dontSendNotification);
        chainOf (fx, PolyFilterEffect::BipolarFrequencyChain)
            .getHandler()->add (new FixedVoiceStart (&rig.mc, "one", Modulation::Mode::Additive, 1.0f), nullptr);
        ASSERT_TRUE (fx.isPolyphonic());
        rig.root->prepareToPlay (rig.rate, rig.block); // the intensity ramp jumps to its target

        rig.noteOn (60);
        // Noise is seeded randomly: the band energies are averaged over four spectra, so one
        // unlucky stretch of noise cannot move the ratio by a decibel.
        constexpr int numSpectra = 4;
        const auto out = rig.render (numSpectra * spectrumSize + 4096);
        double low = 0.0, at = 0.0;

        for (int i = 0; i < numSpectra; ++i)
        {
            const auto start = out[0].begin() + 4096 + i * spectrumSize;
            const auto m = magnitudes (std::vector<float> (start, start + spectrumSize));
            low += bandEnergy (m, 100.0, 400.0, rig.rate, spectrumSize) / 300.0;
            at += bandEnergy (m, 3400.0, 3600.0, rig.rate, spectrumSize) / 200.0;
        }

        if (c.intensity >= 0.0f)
        {
            EXPECT_NEAR (10.0 * std::log10 (at / low), c.expectedDb, 1.5) << c.intensity;
            passband = low;
        }
        else
        {
            // At 20 Hz even the band from 100 to 400 Hz lies far below the passband.
            EXPECT_LT (10.0 * std::log10 (low / passband), -20.0);
        }
    }
}

TEST (PolyFilterEffect, DisplayCoefficientsFollowTheNewestVoiceWhilePolyphonic)
{
    SynthRenderRig rig;
    auto& synth = rig.add<SineSynth>();
    auto& fx = addEffect<PolyFilterEffect> (synth);
    fx.setAttribute (PolyFilterEffect::Mode, (float) FilterModes::LowPass, juce::dontSendNotification);
    fx.setAttribute (PolyFilterEffect::Frequency, 10000.0f, juce::dontSendNotification);

    auto same = [] (const juce::IIRCoefficients& a, const juce::IIRCoefficients& b) {
        for (int i = 0; i < 5; ++i)
            if (std::abs (a.coefficients[i] - b.coefficients[i]) > 1.0e-6f)
                return false;
        return true;
    };
    auto expected = [&] (double frequency) {
        return FilterBank::getApproximateCoefficients (FilterModes::LowPass, frequency, 1.0, 1.0f, rig.rate);
    };

    // Summed path: the monophonic bank's approximation.
    EXPECT_TRUE (same (fx.getCurrentCoefficients(), expected (10000.0)));

    chainOf (fx, PolyFilterEffect::FrequencyChain).getHandler()->add (new NoteStart (&rig.mc), nullptr);
    ASSERT_TRUE (fx.isPolyphonic());

    // Polyphonic but silent: still the monophonic bank's approximation.
    EXPECT_TRUE (same (fx.getCurrentCoefficients(), expected (10000.0)));

    rig.noteOn (64);
    rig.render (512);
    fx.getCurrentCoefficients(); // picks the display voice; its next block reports its values
    rig.render (512);
    EXPECT_TRUE (same (fx.getCurrentCoefficients(), expected (10000.0 * 64.0f / 127.0f)));

    rig.noteOn (100);
    rig.render (512);
    fx.getCurrentCoefficients();
    rig.render (512);
    EXPECT_TRUE (same (fx.getCurrentCoefficients(), expected (10000.0 * 100.0f / 127.0f)));

    rig.noteOff (64);
    rig.noteOff (100);
    rig.render (44100);
    EXPECT_TRUE (same (fx.getCurrentCoefficients(), expected (10000.0)));
}

TEST (PolyFilterEffect, AttributesAndTheirStoredForm)
{
    SynthRenderRig rig;
    auto& synth = rig.add<SineSynth>();
    auto& fx = addEffect<PolyFilterEffect> (synth);

    // Quality only as a power of two; the intensity is clamped; modes without a kernel keep it.
    fx.setAttribute (PolyFilterEffect::Quality, 100.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (PolyFilterEffect::Quality), 256.0f);
    fx.setAttribute (PolyFilterEffect::Quality, 512.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (PolyFilterEffect::Quality), 512.0f);
    EXPECT_EQ (fx.quality.load(), 512);
    fx.setAttribute (PolyFilterEffect::BipolarIntensity, 3.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (PolyFilterEffect::BipolarIntensity), 1.0f);
    fx.setAttribute (PolyFilterEffect::Mode, 16.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (PolyFilterEffect::Mode), 16.0f);
    EXPECT_EQ (fx.getMonoBank().getBankType(), FilterModes::StateVariableKernel);
    fx.setAttribute (PolyFilterEffect::Gain, -120.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getMonoBank().getGain(), 0.0f);
    fx.setAttribute (PolyFilterEffect::Gain, 6.0f, juce::dontSendNotification);
    EXPECT_NEAR (fx.getMonoBank().getGain(), 1.99526f, 1.0e-4f);
    fx.setAttribute (PolyFilterEffect::Frequency, 5.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (PolyFilterEffect::Frequency), 5.0f); // the filter clamps, not the effect

    const auto saved = fx.exportAsValueTree();
    const char* ids[] = { "Gain", "Frequency", "Q", "Mode", "Quality", "BipolarIntensity" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ ((double) saved.getProperty (ids[i]), (double) fx.getAttribute (i)) << ids[i];

    auto& other = addEffect<PolyFilterEffect> (synth, "other");
    other.restoreFromValueTree (saved);
    EXPECT_TRUE (other.exportAsValueTree().isEquivalentTo (saved.createCopy().setProperty ("ID", "other", nullptr)));

    // Missing properties restore as 0: Q 0 (the filter raises it to 0.3), mode 0 ("LowPass").
    auto partial = saved.createCopy();
    partial.removeProperty ("Q", nullptr);
    partial.removeProperty ("Mode", nullptr);
    other.restoreFromValueTree (partial);
    EXPECT_EQ (other.getAttribute (PolyFilterEffect::Q), 0.0f);
    EXPECT_EQ (other.getMonoBank().getQ(), 0.0);
    EXPECT_EQ (other.getAttribute (PolyFilterEffect::Mode), 0.0f);
    EXPECT_EQ (other.getMonoBank().getBankType(), FilterModes::BiquadKernel);
}

} // namespace polyFilterEffectTest
