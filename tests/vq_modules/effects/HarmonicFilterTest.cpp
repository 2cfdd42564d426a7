// The harmonic filters: band counts by note, harmonic peaks in filtered noise, tuning at note
// start, the two gain sets and their crossfade, the mixed display pack and the stored state.

#include "tests/support/MessageLoop.h"
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "tests/vq_modules/effects/FilterEffectsTestRig.h"
#include "vq_modules/synthesisers/SineSynth.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_modules/effects/HarmonicFilter.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <cmath>

namespace HarmonicFilterTest
{

using namespace ovra;
using namespace ovra::test;

// The event id is set by hand to the note number, so different notes carry different ids and a
// repeated note carries the same id again.
OvraEvent noteOn (int note)
{
    OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) note, 100, 1);
    e.setEventId ((juce::uint16) note);
    return e;
}

struct Fixture
{
    // The effect has 8 voices, so an index from 8 up lies beyond the count; the tuning test uses
    // 20 and 200 for that.
    Fixture() : fx (&mc, "fx", 8) { fx.prepareToPlay (44100.0, 512); }

    void set (int index, float value) { fx.setAttribute (index, value, juce::dontSendNotification); }

    // The chains get the event before the voice starts, and both get the same one, so a modulator
    // and the filter bank work from the same note.
    void start (int voice, int note)
    {
        const auto e = noteOn (note);
        fx.handleEventForChains (e);
        fx.startVoice (voice, e);
    }

    // Only the sliders present at the call are written. Their number follows NumFilterBands, so
    // set that attribute first; a new effect has a single band.
    void setGains (int pack, float dB)
    {
        auto* p = fx.getSliderPackData (pack);
        for (int i = 0; i < p->getNumSliders(); ++i)
            p->setValue (i, dB, juce::dontSendNotification);
    }

    // The controller is declared before the effect because the effect is constructed with its
    // address; members are destroyed in reverse order, so the controller also outlives the effect.
    TestMainController mc;
    HarmonicFilter fx;
};

/** The averaged magnitude spectrum (2^13 bins) of white noise through one voice. */
std::vector<double> filteredNoiseSpectrum (HarmonicFilter& fx, int voice)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> sum ((size_t) size / 2, 0.0);
    // The frequency-only transform works in place and needs an array of twice its size, here 16384
    // floats for 8192 samples.
    std::vector<float> frame ((size_t) size * 2);
    // The fixed seed gives the same noise at each call, so the cases differ only in note and band
    // count.
    juce::Random random (7);
    juce::AudioSampleBuffer buffer (2, size);

    for (int f = 0; f < 9; ++f)
    {
        for (int i = 0; i < size; ++i)
            buffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f), buffer.setSample (1, i, 0.0f);

        fx.renderVoice (voice, buffer, 0, size);

        if (f == 0)
            continue; // the bands settle

        // The frame still holds the last spectrum from the in-place transform. Clearing it also
        // resets the upper half, which the windowed samples do not overwrite.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i) // Hann window: the high peaks must not leak into the low gaps
            frame[(size_t) i] = buffer.getSample (0, i) * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size));
        fft.performFrequencyOnlyForwardTransform (frame.data());

        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += frame[k];
    }

    // Eight frames are summed and not divided by their number. The caller compares energies within
    // one spectrum only, so the common scale cancels out.
    return sum;
}

// Sums the squared magnitudes of the bins from frequency - width to frequency + width. At 44100 /
// 8192 = 5.38 Hz per bin, 440 Hz with a width of 15 covers 425 to 455 Hz, which is bins 78 to 84.
// Both constants must match the fixture's rate and the FFT size above; bins outside the spectrum
// add nothing.
double energyAround (const std::vector<double>& m, double frequency, double width)
{
    const double binWidth = 44100.0 / 8192.0;
    double e = 0.0;
    for (int k = (int) ((frequency - width) / binWidth); k <= (int) ((frequency + width) / binWidth); ++k)
        if (juce::isPositiveAndBelow (k, (int) m.size()))
            e += m[(size_t) k] * m[(size_t) k];
    return e;
}

TEST (HarmonicFilter, SixteenBandsPeakAtTheHarmonicsBelowFourTenthsOfTheRate)
{
    struct Case { int note; int activeBands; };
    const Case cases[] = { { 69, 16 }, { 95, 9 } }; // 440 Hz: 16 (capped), 1975.5 Hz: round (8.93) = 9

    for (const auto& c : cases)
    {
        Fixture f;
        // The attribute is an index and not a count: in these tests 3 gives 4 bands, 4 gives 8 and
        // 5 gives 16.
        f.set (BaseHarmonicFilter::NumFilterBands, 5.0f);
        EXPECT_EQ (f.fx.getNumBandsInUse(), 16);
        f.setGains (BaseHarmonicFilter::LeftGains, 24.0f);
        // At 0 the mix consists of the left set alone, so the full 24 dB reach the bands whatever
        // the right set holds.
        f.set (BaseHarmonicFilter::Crossfade, 0.0f);
        f.start (0, c.note);
        // The bands in use follow from the attribute, the active ones also from the note: note 95
        // has 16 in use but only 9 active.
        EXPECT_EQ (f.fx.getBank (0).getNumActiveBands(), c.activeBands) << c.note;

        const double fundamental = 440.0 * std::pow (2.0, (c.note - 69) / 12.0);
        const auto spectrum = filteredNoiseSpectrum (f.fx, 0);

        // Two harmonics past the last active band are tried as well, to show that no peak is left
        // there. Note 69 runs to h = 18. For note 95 the 20000 Hz bound ends the loop after h = 9,
        // since 10.5 x 1975.5 is about 20743.
        for (int h = 1; h <= c.activeBands + 2 && fundamental * (h + 0.5) < 20000.0; ++h)
        {
            const double peak = energyAround (spectrum, fundamental * h, 15.0);
            const double between = energyAround (spectrum, fundamental * (h + 0.5), 15.0);

            // These are energies, so a factor of 4 means about 6 dB. Above the active bands the
            // limit is 3 and not 1, because noise energy in so few bins scatters.
            if (h <= c.activeBands)
                EXPECT_GT (peak, 4.0 * between) << c.note << " harmonic " << h;
            else
                EXPECT_LT (peak, 3.0 * between) << c.note << " harmonic " << h;
        }
    }
}

TEST (HarmonicFilter, TuningHappensAtNoteStartOnly)
{
    Fixture f;
    f.start (0, 69);
    EXPECT_EQ (f.fx.getBank (0).getNumActiveBands(), 1); // a new effect has one band
    EXPECT_EQ (f.fx.getBank (0).getBand (0).q, 12.0f);
    EXPECT_EQ (f.fx.getBank (0).getBaseFrequency(), 440.0);

    // "QFactor" reaches the next note only.
    f.set (BaseHarmonicFilter::QFactor, 3.0f);
    // The sounding voice keeps its old Q until the next start retunes the bank.
    EXPECT_EQ (f.fx.getBank (0).getBand (0).q, 12.0f);
    f.start (0, 69);
    EXPECT_EQ (f.fx.getBank (0).getBand (0).q, 3.0f);

    // "SemiToneTranspose" 12 tunes an octave up; voices beyond the count use the spare bank.
    f.set (BaseHarmonicFilter::SemiToneTranspose, 12.0f);
    f.start (1, 69);
    EXPECT_NEAR (f.fx.getBank (1).getBaseFrequency(), 880.0, 1.0e-9);
    // Note 57 is 220 Hz, and the transposition of 12 that is still set doubles it to 440.
    f.start (20, 57);
    EXPECT_NEAR (f.fx.getBank (20).getBaseFrequency(), 440.0, 1.0e-9);
    // The addresses are compared: all the out-of-range indices tried here share one bank, so a
    // start on one of them retunes it for the other.
    EXPECT_EQ (&f.fx.getBank (20), &f.fx.getBank (200));

    // A note far above 0.4 x the rate still gets one band, tuned to the note.
    f.set (BaseHarmonicFilter::NumFilterBands, 5.0f);
    // With the transposition still at 12, note 115 is tuned as 127, about 12544 Hz. 0.4 x 44100 /
    // 12544 = 1.41, which rounds to 1.
    f.start (2, 127 - 12);
    EXPECT_EQ (f.fx.getBank (2).getNumActiveBands(), 1);
}

TEST (HarmonicFilter, BothOutputChannelsHoldTheFilteredLeftChannel)
{
    Fixture f;
    f.setGains (BaseHarmonicFilter::LeftGains, 12.0f);
    f.start (0, 60);

    juce::AudioSampleBuffer buffer (2, 256);
    juce::Random random (3);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, random.nextFloat() - 0.5f), buffer.setSample (1, i, 0.9f);
    // Rendering works in place, so the input sample has to be read beforehand.
    const float firstIn = buffer.getSample (0, 0);

    f.fx.renderVoice (0, buffer, 0, 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
    // The noise stays within 0.5 of zero and the right input is a constant 0.9. As both outputs
    // are equal, this check on the left one shows that the right input was not passed through to
    // both.
    EXPECT_NE (buffer.getSample (0, 100), 0.9f);
    EXPECT_NE (buffer.getSample (0, 0), firstIn); // a 6 dB bell changes even the first sample
}

TEST (HarmonicFilter, TheCrossfadeMixesTheTwoGainSets)
{
    Fixture f;
    f.set (BaseHarmonicFilter::NumFilterBands, 3.0f);
    auto* left = f.fx.getSliderPackData (BaseHarmonicFilter::LeftGains);
    auto* right = f.fx.getSliderPackData (BaseHarmonicFilter::RightGains);
    auto* mixed = f.fx.getSliderPackData (BaseHarmonicFilter::MixedGains);
    ASSERT_EQ (left->getNumSliders(), 4);
    EXPECT_EQ (f.fx.getSliderPackData (3), nullptr);
    EXPECT_EQ (left->getRange(), juce::Range<double> (-24.0, 24.0));

    for (int i = 0; i < 4; ++i)
    {
        // The left set becomes -6, -5, -4, -3 and the right set 10 throughout, so each band has
        // its own mix and a wrong index shows.
        left->setValue (i, -6.0f + (float) i, juce::dontSendNotification);
        right->setValue (i, 10.0f, juce::dontSendNotification);
    }

    // The attribute at 0.5 plays the mean, and the mixed pack shows it.
    f.set (BaseHarmonicFilter::Crossfade, 0.5f);
    EXPECT_FLOAT_EQ (mixed->getValue (1), 0.5f * (-5.0f + 10.0f));
    f.start (0, 48);
    juce::AudioSampleBuffer buffer (2, 64);
    buffer.clear();
    f.fx.renderVoice (0, buffer, 0, 64);
    // The value is read after a render, which hands the mixed gains to the bank: 0.5 x (-4 + 10) =
    // 3 dB.
    EXPECT_FLOAT_EQ (f.fx.getBank (0).getBand (2).gainDecibels, 0.5f * (-4.0f + 10.0f));

    // A modulator in "X-Fade Modulation" replaces the attribute; the audio thread only publishes
    // the value, and the mixed pack follows on the message thread.
    auto* chain = dynamic_cast<ModulatorChain*> (f.fx.getChildProcessor (0));
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getId(), "X-Fade Modulation");
    chain->getHandler()->add (new FixedVoiceStart (&f.mc, "vs", Modulation::Mode::Gain, 1.0f), nullptr);
    // The effect is prepared again once the modulator is in its chain, and the voice is restarted
    // so that the modulator takes part in a note start.
    f.fx.prepareToPlay (44100.0, 512);
    f.start (0, 48);
    f.fx.renderVoice (0, buffer, 0, 64);
    EXPECT_FLOAT_EQ (f.fx.getBank (0).getBand (2).gainDecibels, 10.0f);
    // No messages have been dispatched since the render, so the pack still shows the 2.5 from the
    // attribute although the band already plays 10 dB.
    EXPECT_FLOAT_EQ (mixed->getValue (1), 2.5f);
    EXPECT_TRUE (pumpUntil ([&] { return mixed->getValue (1) == 10.0f; }));
    EXPECT_EQ (f.fx.getAttribute (BaseHarmonicFilter::Crossfade), 0.5f);
    // The display update must not leave an undo step, since no user edit caused it.
    EXPECT_FALSE (f.mc.getControlUndoManager()->canUndo());

    // Bypassed, the chain no longer counts.
    chain->getChildProcessor (0)->setBypassed (true, juce::dontSendNotification);
    chain->setBypassed (true, juce::dontSendNotification);
    // No new note is started: the bypass acts on the sounding voice at its next render, and band 2
    // returns to 3 dB.
    f.fx.renderVoice (0, buffer, 0, 64);
    EXPECT_FLOAT_EQ (f.fx.getBank (0).getBand (2).gainDecibels, 3.0f);
}

TEST (HarmonicFilter, StateUsesTheStoredKeysAndAMissingBandCountLeavesNoBands)
{
    Fixture a;
    a.set (BaseHarmonicFilter::NumFilterBands, 4.0f);
    a.set (BaseHarmonicFilter::QFactor, 7.0f);
    a.set (BaseHarmonicFilter::SemiToneTranspose, -5.0f);
    a.setGains (BaseHarmonicFilter::RightGains, 3.5f);
    a.set (BaseHarmonicFilter::Crossfade, 0.25f);

    const auto state = a.fx.exportAsValueTree();
    // The stored key has a small t where the parameter's identifier has a capital one. Identifiers
    // are case-sensitive, so the two must not be unified, or saved states would lose the
    // transposition.
    EXPECT_EQ ((int) state.getProperty ("SemitoneTranspose"), -5);
    EXPECT_FALSE (state.hasProperty ("SemiToneTranspose"));
    EXPECT_EQ (a.fx.getIdentifierForParameterIndex (3), juce::Identifier ("SemiToneTranspose"));

    Fixture b;
    b.fx.restoreFromValueTree (state);
    for (int i = 0; i < BaseHarmonicFilter::numParameters; ++i)
        EXPECT_EQ (b.fx.getAttribute (i), a.fx.getAttribute (i)) << i;
    EXPECT_EQ (b.fx.getSliderPackData (1)->getNumSliders(), 8);
    EXPECT_FLOAT_EQ (b.fx.getSliderPackData (1)->getValue (7), 3.5f);
    EXPECT_FLOAT_EQ (b.fx.getSliderPackData (2)->getValue (7), 0.75f * b.fx.getSliderPackData (0)->getValue (7) + 0.25f * 3.5f);

    // A plain ValueTree copy refers to the same data, so removing properties from it would change
    // the saved state too.
    auto partial = state.createCopy();
    partial.removeProperty ("NumFilterBands", nullptr);
    partial.removeProperty ("LeftSliderPackData", nullptr);
    partial.removeProperty ("RightSliderPackData", nullptr);
    Fixture c;
    c.fx.restoreFromValueTree (partial);
    EXPECT_EQ (c.fx.getNumBandsInUse(), 0);
    EXPECT_EQ (c.fx.getSliderPackData (0)->getNumSliders(), 0);
    // An index that is no parameter reads as 1, not 0.
    EXPECT_EQ (c.fx.getAttribute (99), 1.0f);
    EXPECT_EQ (c.fx.getDefaultValue (2), 1.0f);
}

TEST (HarmonicMonophonicFilter, RetunesItsOneBankAtEveryNote)
{
    TestMainController mc;
    HarmonicMonophonicFilter fx (&mc, "fx");
    fx.prepareToPlay (48000.0, 512);
    fx.setAttribute (BaseHarmonicFilter::NumFilterBands, 5.0f, juce::dontSendNotification);

    fx.startMonophonicVoice (noteOn (69));
    // At 48000 Hz the limit is 19200 Hz, and 19200 / 440 = 43.6, so the cap of 16 applies.
    EXPECT_EQ (fx.getBank().getBaseFrequency(), 440.0);
    EXPECT_EQ (fx.getBank().getNumActiveBands(), 16);
    fx.startMonophonicVoice (noteOn (81));
    EXPECT_EQ (fx.getBank().getBaseFrequency(), 880.0);
    EXPECT_EQ (fx.getBank().getNumActiveBands(), 16); // round (21.8) = 22, capped

    auto* left = fx.getSliderPackData (0);
    for (int i = 0; i < 16; ++i)
        left->setValue (i, 18.0f, juce::dontSendNotification);
    fx.setAttribute (BaseHarmonicFilter::Crossfade, 0.0f, juce::dontSendNotification);

    juce::AudioSampleBuffer buffer (2, 512);
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, std::sin ((float) i * 0.3f)), buffer.setSample (1, i, 0.0f);
    fx.renderSubBlock (buffer, 0, 512);
    EXPECT_FLOAT_EQ (fx.getBank().getBand (15).gainDecibels, 18.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

// In a sound generator: both filters are tuned by the note that starts, the polyphonic one per
// voice, the monophonic one to the newest note.
TEST (HarmonicFilter, ASoundGeneratorTunesBothFiltersAtNoteStart)
{
    SynthRenderRig rig;
    auto& synth = rig.add<SineSynth> ("synth", 4);
    auto& poly = addEffect<HarmonicFilter> (synth, "poly");
    auto& mono = addEffect<HarmonicMonophonicFilter> (synth, "mono");
    EXPECT_EQ (synth.getEffectChain()->voiceEffects.size(), 1);
    EXPECT_EQ (synth.getEffectChain()->monophonicEffects.size(), 1);

    rig.noteOn (57);
    rig.render (512);
    EXPECT_EQ (mono.getBank().getBaseFrequency(), 220.0);
    rig.noteOn (69);
    const auto out = rig.render (2048);
    EXPECT_EQ (mono.getBank().getBaseFrequency(), 440.0);
    // The sum 220 + 440 holds whichever of the two voices took which note, so the test does not
    // depend on voice allocation.
    EXPECT_EQ (poly.getBank (0).getBaseFrequency() + poly.getBank (1).getBaseFrequency(), 660.0);
    EXPECT_GT (rms (out[0]), 0.01);
    EXPECT_EQ (out[0], out[1]);
}

} // namespace HarmonicFilterTest
