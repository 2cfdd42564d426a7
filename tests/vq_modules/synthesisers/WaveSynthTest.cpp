/*
 * Plays notes through a complete WaveSynth in a render rig and checks what comes out: pitches and
 * levels from spectra, pan and mix from RMS values, and the stored state from attributes. In the
 * sound tests a rig gets a synthesiser, then its attributes, then the note, and only then is audio
 * rendered. Spectrum tests render a little more than one FFT length and drop the start, so that
 * the attack does not smear the peaks.
 */
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"
#include "vq_modules/synthesisers/WaveSynth.h"
#include "dsp/blocks/SharedWaveformTables.h"

#include <gtest/gtest.h>

#include <iostream>

namespace waveSynthTest
{

using namespace ovra;

namespace
{
constexpr double rate = 44100.0;
// The extra 1024 samples are those that settled() cuts off. What remains is exactly spectrumSize,
// which magnitudes() reads without checking the length of its input.
constexpr int length = test::spectrumSize + 1024;

void set (Processor& p, int index, float value)
{
    p.setAttribute (index, value, juce::dontSendNotification);
}

/** The signal after the attack of the default envelope. */
std::vector<float> settled (const std::vector<float>& x)
{
    // Needs at least 1024 samples, about 23 ms at 44.1 kHz; a shorter input would put the start
    // iterator past the end.
    return std::vector<float> (x.begin() + 1024, x.end());
}
} // namespace

// The two transpositions multiply: 440 Hz x 2 for the octave x 2 for 1200 cents = 1760 Hz.
TEST (WaveSynth, SecondOscillatorAnOctaveAnd1200CentsUpPeaksAt1760Hz)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<WaveSynth>();
    set (s, WaveSynth::WaveForm1, 1.0f);
    set (s, WaveSynth::WaveForm2, 1.0f);
    set (s, WaveSynth::OctaveTranspose2, 1.0f);
    set (s, WaveSynth::Detune2, 1200.0f);

    rig.noteOn (69);
    const auto out = rig.render (length);

    for (int c = 0; c < 2; ++c)
    {
        const auto m = test::magnitudes (settled (out[(size_t) c]));
        const auto at440 = test::levelAt (m, 440.0, rate), at1760 = test::levelAt (m, 1760.0, rate);
        EXPECT_NEAR (test::toDb (at1760 / at440), 0.0, 0.1) << "equal mix, centred pans";
        // 880 Hz would stand out if only one of octave and detune took effect, and 3520 Hz if one
        // of them were applied twice. The sine shapes have no harmonics of their own there to hide
        // it.
        EXPECT_LT (test::toDb (test::levelAt (m, 880.0, rate) / at440), -80.0);
        EXPECT_LT (test::toDb (test::levelAt (m, 3520.0, rate) / at440), -80.0);
    }
}

TEST (WaveSynth, AliasingOfTheSawStaysFarBelowItsHarmonics)
{
    // Notes whose aliases fall between their harmonics: 1760 Hz and 4186 Hz.
    struct Case { int note; double limitDb; };
    // An example for note 93: harmonic 14 of 1760 Hz lies at 24640 Hz and folds to 44100 - 24640 =
    // 19460 Hz. That is 100 Hz above harmonic 11, well outside the 8 bins (5.4 Hz) that
    // measureAliasing excludes around a harmonic. The higher note has the looser limit.
    for (const auto c : { Case { 93, -40.0 }, Case { 108, -30.0 } })
    {
        test::SynthRenderRig rig;
        auto& s = rig.add<WaveSynth>();
        // With oscillator 2 off, the harmonics of the note are the only wanted components, so
        // everything else can be counted as aliasing. The shape stays at its default, which this
        // test relies on being the saw.
        set (s, WaveSynth::EnableSecondOscillator, 0.0f);
        rig.noteOn (c.note);

        const auto f = 440.0 * std::pow (2.0, (c.note - 69) / 12.0);
        const auto aliasing = test::measureAliasing (settled (rig.renderLeft (length)), f, rate, 20000.0);
        std::cout << "wave synthesiser saw at " << f << " Hz: strongest alias below 20 kHz " << aliasing.worstDb
                  << " dB, all aliases together " << aliasing.totalDb << " dB\n";
        // Only the strongest alias decides the test; the total goes to the log for comparison
        // between runs.
        EXPECT_LT (aliasing.worstDb, c.limitDb) << f;
    }
}

TEST (WaveSynth, MixPanAndTheSecondOscillatorSwitch)
{
    // Without oscillator 2 both channels carry oscillator 1, whatever mix and pans say.
    {
        test::SynthRenderRig rig;
        auto& s = rig.add<WaveSynth>();
        set (s, WaveSynth::EnableSecondOscillator, 0.0f);
        set (s, WaveSynth::Mix, 1.0f);
        set (s, WaveSynth::Pan1, 100.0f);
        rig.noteOn (60);
        const auto out = rig.render (4096);
        EXPECT_EQ (out[0], out[1]);
        // Two silent channels would be equal as well, so the level has to be checked too.
        EXPECT_GT (test::rms (out[0]), 0.05);
    }

    // Oscillator 1 panned hard right: nothing on the left, and the right at sqrt 2.
    {
        test::SynthRenderRig rig;
        auto& s = rig.add<WaveSynth>();
        set (s, WaveSynth::Mix, 0.0f);
        set (s, WaveSynth::Pan1, 100.0f);
        rig.noteOn (60);
        const auto out = rig.render (4096);
        EXPECT_LT (test::rms (out[0]), 1e-6);

        test::SynthRenderRig centred;
        auto& c = centred.add<WaveSynth>();
        set (c, WaveSynth::Mix, 0.0f);
        centred.noteOn (60);
        // Both rigs play the same note over the same 4096 samples, so waveform and envelope cancel
        // in the ratio and the pan gain remains: sqrt 2 at hard right against 1 in the centre.
        EXPECT_NEAR (test::rms (out[1]) / test::rms (centred.render (4096)[1]), std::sqrt (2.0), 1e-3);
    }

    // A modulator in "Mix Modulation" overrides "Mix": full velocity plays oscillator 2 only.
    {
        test::SynthRenderRig rig;
        auto& s = rig.add<WaveSynth>();
        set (s, WaveSynth::WaveForm1, 1.0f);
        set (s, WaveSynth::WaveForm2, 1.0f);
        set (s, WaveSynth::OctaveTranspose2, 1.0f);
        // Mix 0 alone would play only oscillator 1, the opposite of what the modulator asks for,
        // so the test cannot pass if the modulator is ignored.
        set (s, WaveSynth::Mix, 0.0f);
        s.getMixChain().getChain()->getHandler()->add (
            new VelocityModulator (&rig.mc, "Mix by velocity", 16, Modulation::Mode::Gain), nullptr);
        // The chain has to be complete before the root is prepared, and the root prepared before
        // the note starts.
        rig.root->prepareToPlay (rig.rate, rig.block);
        rig.noteOn (69, 0, 127);

        const auto m = test::magnitudes (settled (rig.renderLeft (length)));
        // Oscillator 1 sits at 440 Hz and oscillator 2 an octave higher at 880 Hz, so this ratio
        // is what is left of oscillator 1.
        EXPECT_LT (test::toDb (test::levelAt (m, 440.0, rate) / test::levelAt (m, 880.0, rate)), -80.0);
    }
}

TEST (WaveSynth, HardSyncRestartsTheSecondOscillatorWithTheFirst)
{
    // Oscillator 2 alone, at 220 Hz x 2 x 2^(350 / 1200) = 538.8 Hz, no harmonic of oscillator 1.
    // Synced, it repeats with oscillator 1's period: its strongest component is a harmonic of 220 Hz.
    for (const bool sync : { false, true })
    {
        test::SynthRenderRig rig;
        auto& s = rig.add<WaveSynth>();
        set (s, WaveSynth::WaveForm2, 1.0f);
        set (s, WaveSynth::OctaveTranspose2, 1.0f);
        set (s, WaveSynth::Detune2, 350.0f);
        set (s, WaveSynth::HardSync, sync ? 1.0f : 0.0f);
        set (s, WaveSynth::Mix, 1.0f);
        rig.noteOn (57);

        const auto f = test::peakFrequency (settled (rig.renderLeft (length)), rate);

        // Without sync the ratio to 220 Hz is about 2.45, far from a whole number, so the 0.002
        // tolerance cleanly separates the two cases. Which harmonic wins under sync is left open.
        if (sync)
            EXPECT_NEAR (f / 220.0, std::round (f / 220.0), 0.002) << f;
        else
            EXPECT_NEAR (f, 440.0 * std::pow (2.0, 350.0 / 1200.0), 0.05);
    }
}

TEST (WaveSynth, AttributesStateAndDisplays)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<WaveSynth>();

    EXPECT_EQ (s.getNumChildProcessors(), 6);
    ASSERT_NE (s.getChildProcessor (WaveSynth::MixModulation), nullptr);
    EXPECT_EQ (s.getChildProcessor (WaveSynth::MixModulation)->getId(), "Mix Modulation");
    EXPECT_EQ (s.getChildProcessor (WaveSynth::Osc2PitchModulation)->getId(), "Osc2 Pitch Modulation");
    // Six children have the indices 0 to 5; the first index past them must give null.
    EXPECT_EQ (s.getChildProcessor (6), nullptr);

    // The reported default of HardSync is -1 although a new synthesiser reads 0, so the default
    // must not be taken for its starting state.
    EXPECT_FLOAT_EQ (s.getDefaultValue (WaveSynth::HardSync), -1.0f);
    EXPECT_FLOAT_EQ (s.getAttribute (WaveSynth::HardSync), 0.0f);
    EXPECT_FLOAT_EQ (s.getAttribute (17), -1.0f);
    EXPECT_EQ (s.getIdentifierForParameterIndex (WaveSynth::PulseWidth2).toString(), "PulseWidth2");

    // Pulse widths are limited to 0..1 when they are set: 1.5 is stored as 1 and -1 as 0.
    set (s, WaveSynth::PulseWidth1, 1.5f);
    set (s, WaveSynth::PulseWidth2, -1.0f);
    EXPECT_FLOAT_EQ (s.getAttribute (WaveSynth::PulseWidth1), 1.0f);
    EXPECT_FLOAT_EQ (s.getAttribute (WaveSynth::PulseWidth2), 0.0f);

    set (s, WaveSynth::WaveForm2, 4.0f);
    set (s, WaveSynth::Detune1, 12.5f);
    set (s, WaveSynth::HardSync, 1.0f);
    set (s, WaveSynth::WaveForm1, 12.0f); // stored, but no shape and no display table
    const auto stored = s.exportAsValueTree();

    auto& copy = rig.add<WaveSynth> ("copy");
    copy.restoreFromValueTree (stored);
    // The loop runs up to the enum's end marker, so a parameter added before it is compared
    // without a change here. It also shows that the shape value 12 survives the round trip
    // unclamped.
    for (int i = WaveSynth::OctaveTranspose1; i < WaveSynth::numWaveSynthParameters; ++i)
        EXPECT_FLOAT_EQ (copy.getAttribute (i), s.getAttribute (i)) << i;

    auto bare = stored.createCopy();
    // createCopy is deep, so stored keeps its key. The copy still holds a pulse width of 1 from
    // the first restore, which is why reading 0 afterwards proves that a missing key overwrites
    // the old value.
    bare.removeProperty ("PulseWidth1", nullptr);
    copy.restoreFromValueTree (bare);
    EXPECT_FLOAT_EQ (copy.getAttribute (WaveSynth::PulseWidth1), 0.0f) << "a missing key restores as 0";

    // Display 1 is oscillator 2 (square table), any other index oscillator 1 (value 12: no table).
    const float* table = nullptr;
    int count = 0;
    float normalise = 0.0f;
    s.getWaveformValues (1, &table, count, normalise);
    EXPECT_EQ (table, SharedWaveformTables::getSquareTable());
    EXPECT_EQ (count, 512);
    // Cleared so that a call which sets no table can be told from the square table left behind by
    // the call before.
    table = nullptr;
    s.getWaveformValues (0, &table, count, normalise);
    EXPECT_EQ (table, nullptr);
    EXPECT_FLOAT_EQ (s.scaleFunction (0.0f), -1.0f);
}
} // namespace waveSynthTest
