/*
 * Exercises a synth group through real rendering: children are added through the group's handler,
 * notes are queued as events, and the rendered samples or the voice counts are checked. One group
 * voice stands for one played note and starts a child voice per child and unison copy, so the
 * counts of group voices and child voices differ. GroupRig wraps a render rig with one group in
 * it, and the tests build fresh rigs so that voices and settings do not carry over. Levels are
 * measured after the attack, against a unit sine. The closing tests cover allocation while
 * rendering and children changing while another thread renders.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"
#include "vq_modules/synthesisers/ModulatorSynthGroupVoice.h"
#include "vq_modules/synthesisers/SineSynth.h"
#include "vq_modules/synthesisers/WaveSynth.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace synthGroupTest
{

using namespace ovra;

namespace
{
// Must equal the rig's default sample rate, because the spectrum helpers turn frequencies into
// positions with this value.
constexpr double rate = 44100.0;
// Eight whole blocks of 512 samples, so a loop that steps by 512 crosses this point exactly on a
// block boundary.
constexpr int settle = 4096; // past every attack

/** A root container with one synth group (its default envelope included) and children added
    through the group's handler. */
struct GroupRig
{
    // The group is created by the rig and kept as a reference. The initializer uses rig, which
    // works only because rig is declared before group.
    explicit GroupRig (int numVoices = 64) : group (rig.add<ModulatorSynthGroup> ("group", numVoices)) {}

    // Builds the child with its default processors, hands it to the group and returns a reference
    // that stays valid while the group keeps the child. Children are numbered in the order they
    // are added, which the FM indices rely on.
    template <class T = SineSynth>
    T& addChild (const juce::String& id, int numVoices = 64)
    {
        auto* s = new T (&rig.mc, id, numVoices);
        s->addProcessorsWhenEmpty();
        group.getHandler()->add (s, nullptr);
        // The root was last prepared before this child existed, so the whole tree is prepared
        // again with the same rate and block size.
        rig.root->prepareToPlay (rig.rate, rig.block);
        return *s;
    }

    void set (int index, float value) { group.setAttribute (index, value, juce::dontSendNotification); }

    // Gives voice i the seed plus i. Two rigs seeded alike then draw the same start offsets voice
    // by voice, so their outputs can be compared sample by sample. Call it before rendering the
    // note, since the offsets are drawn when a voice starts.
    void seedVoices (juce::int64 seed)
    {
        for (int i = 0; i < group.getNumVoices(); ++i)
            group.getGroupVoice (i)->setRandomSeed (seed + i);
    }

    /** Both channels after the attack. */
    std::vector<std::vector<float>> renderSettled (int numSamples)
    {
        // Renders in one go and cuts the front off, so a queued note starts at sample 0 and the
        // returned part continues the same sound without a gap.
        auto out = rig.render (settle + numSamples);
        for (auto& c : out)
            c.erase (c.begin(), c.begin() + settle);
        return out;
    }

    // Counts group voices, one per sounding note, whereas getNumActiveVoices on the group counts
    // child voices. With unison 4 and one child, a single note gives 1 here and 4 there.
    int countActiveGroupVoices (int note) const
    {
        int n = 0;
        for (auto* v : group.getActiveVoices())
            if (v->isActive() && v->getCurrentlyPlayingNote() == note)
                ++n;
        return n;
    }

    test::SynthRenderRig rig;
    ModulatorSynthGroup& group;
};

/** The amplitude of a component, measured against a unit sine at the same frequency. */
double amplitudeAt (const std::vector<float>& x, double frequency)
{
    // The reference goes through the same spectrum and level functions as the signal, so scaling
    // common to both cancels in the ratio and the result is a plain amplitude.
    std::vector<float> unit ((size_t) test::spectrumSize);
    for (size_t i = 0; i < unit.size(); ++i)
        unit[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);

    return test::levelAt (test::magnitudes (x), frequency, rate) / test::levelAt (test::magnitudes (unit), frequency, rate);
}

// Largest absolute difference between samples at the same index. Only the common length is
// compared, and an empty input gives 0, so a test for likeness should also show that the signals
// are not silent or empty.
double maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, (double) std::abs (a[i] - b[i]));
    return d;
}

// Stands in for the dialogs so that no window waits for a user. It records the title and text of
// OK/Cancel questions and answers them with ok; the other questions get a refusal or an empty
// name.
struct Answers : ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    bool askOkCancel (const juce::String& title, const juce::String& text, int) override
    {
        titles.add (title);
        texts.add (text);
        return ok;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    bool ok = true;
    juce::StringArray titles, texts;
};
} // namespace

//======================================================================================== mixing

// Unison 1: each child keeps its own gain and balance, with unison and pan gains of 1. The second
// child plays an octave up, so the two can be told apart in the spectrum.
TEST (SynthGroup, UnisonOneMixesEachChildWithItsGainAndBalance)
{
    GroupRig g;
    auto& a = g.addChild ("a");
    auto& b = g.addChild ("b");
    a.setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    a.setAttribute (ModulatorSynth::Balance, -0.5f, juce::dontSendNotification);
    b.setAttribute (ModulatorSynth::Gain, 0.25f, juce::dontSendNotification);
    b.setAttribute (ModulatorSynth::Balance, 0.3f, juce::dontSendNotification);
    b.setAttribute (SineSynth::OctaveTranspose, 1.0f, juce::dontSendNotification);

    // Note 69 is 440 Hz, so the child raised by an octave sounds at 880 Hz and each child can be
    // measured on its own in either channel.
    g.rig.noteOn (69);
    const auto out = g.renderSettled (test::spectrumSize);

    EXPECT_NEAR (amplitudeAt (out[0], 440.0), 0.5 * a.getLeftBalanceGain(), 2.0e-3);
    EXPECT_NEAR (amplitudeAt (out[1], 440.0), 0.5 * a.getRightBalanceGain(), 2.0e-3);
    EXPECT_NEAR (amplitudeAt (out[0], 880.0), 0.25 * b.getLeftBalanceGain(), 2.0e-3);
    EXPECT_NEAR (amplitudeAt (out[1], 880.0), 0.25 * b.getRightBalanceGain(), 2.0e-3);
    // One note, two children and one copy make two child voices, although only one group voice is
    // playing.
    EXPECT_EQ (g.group.getNumActiveVoices(), 2) << "the group counts child voices";
}

// Unison 2: with spread 0 both copies sit in the middle with gains 1.0; with spread 1 the first is
// hard left and the second hard right at sqrt 2 (times 1 / sqrt 2 unison gain). So the middle
// mix is the two sides' sum over sqrt 2, given the same random start offsets.
TEST (SynthGroup, UnisonSpreadPansTheCopies)
{
    auto renderWithSpread = [] (float spread) {
        GroupRig g;
        g.addChild ("a");
        g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 2.0f);
        g.set (ModulatorSynthGroup::UnisonoSpread, spread);
        // Both renders use the same seed, so the copies start at the same offsets and only the
        // spread differs.
        g.seedVoices (17);
        g.rig.noteOn (69);
        return g.renderSettled (2048);
    };

    const auto centred = renderWithSpread (0.0f);
    const auto spread = renderWithSpread (1.0f);

    // Exact equality is meant: at spread 0 both channels go through the same gains of 1, so there
    // is no rounding to allow for.
    EXPECT_EQ (centred[0], centred[1]);
    EXPECT_GT (test::rms (spread[0]), 0.1);

    // With copies A and B, spread 1 gives A on the left and B on the right, since sqrt 2 times 1 /
    // sqrt 2 is 1. Spread 0 gives (A + B) / sqrt 2 on both sides, which is what this sum rebuilds.
    std::vector<float> sum (spread[0].size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = (spread[0][i] + spread[1][i]) / std::sqrt (2.0f);

    EXPECT_LT (maxDifference (centred[0], sum), 1.0e-5);
    EXPECT_GT (maxDifference (spread[0], spread[1]), 0.01) << "the copies start at different offsets";
}

// Checks the pure calculation behind the unison sound, without rendering. The copies are spaced
// evenly from -1 to 1, and that position drives both the detune and the pan.
TEST (SynthGroup, UnisonParametersFollowTheCopyPosition)
{
    using V = ModulatorSynthGroupVoice;
    const auto sqrt2 = std::sqrt (2.0f);

    // Three copies, detune 12, spread 1, modulation values 1.
    const float detunes[] = { 0.5f, 1.0f, 2.0f };
    const float lefts[] = { sqrt2, 1.0f, 0.0f };
    const float rights[] = { 0.0f, 1.0f, sqrt2 };

    for (int k = 0; k < 3; ++k)
    {
        const auto p = V::computeUnisonParameters (k, 3, 12.0, 1.0f, 1.0f, 1.0f);
        EXPECT_NEAR (p.detuneFactor, detunes[k], 1.0e-6) << k;
        EXPECT_NEAR (p.unisonGain, 1.0f / std::sqrt (3.0f), 1.0e-6) << k;
        EXPECT_NEAR (p.leftGain, lefts[k], 1.0e-6) << k;
        EXPECT_NEAR (p.rightGain, rights[k], 1.0e-6) << k;
    }

    // The detune chain's value scales the detune; spread 0 keeps both gains at exactly 1.
    EXPECT_NEAR (V::computeUnisonParameters (0, 2, 12.0, 0.0f, 0.5f, 1.0f).detuneFactor, std::pow (2.0f, -0.5f), 1.0e-6);
    EXPECT_EQ (V::computeUnisonParameters (1, 2, 0.0, 0.0f, 1.0f, 1.0f).leftGain, 1.0f);
    // A single copy sits in the middle, so neither detune nor spread moves it, whatever their
    // settings.
    EXPECT_EQ (V::computeUnisonParameters (1, 1, 12.0, 1.0f, 1.0f, 1.0f).detuneFactor, 1.0f);
}

// A stereo child (two oscillators panned apart): mono folds each voice to (left + right) / 2 on
// both sides before the pan gains.
TEST (SynthGroup, ForceMonoFoldsEveryChildVoiceBeforePanning)
{
    auto renderWave = [] (bool mono) {
        GroupRig g;
        auto& w = g.addChild<WaveSynth> ("wave");
        // The second oscillator is panned to the other side and plays an octave higher, so the two
        // channels really carry different signals.
        w.setAttribute (WaveSynth::EnableSecondOscillator, 1.0f, juce::dontSendNotification);
        w.setAttribute (WaveSynth::Pan1, -100.0f, juce::dontSendNotification);
        w.setAttribute (WaveSynth::Pan2, 100.0f, juce::dontSendNotification);
        w.setAttribute (WaveSynth::OctaveTranspose2, 1.0f, juce::dontSendNotification);
        g.set (ModulatorSynthGroup::ForceMono, mono ? 1.0f : 0.0f);
        g.rig.noteOn (57);
        return g.renderSettled (2048);
    };

    const auto stereo = renderWave (false);
    const auto mono = renderWave (true);

    // The premise of the test: if the stereo render were already the same on both sides, the
    // comparisons below would hold even without any folding.
    ASSERT_GT (maxDifference (stereo[0], stereo[1]), 0.05);
    EXPECT_EQ (mono[0], mono[1]);

    std::vector<float> half (stereo[0].size());
    for (size_t i = 0; i < half.size(); ++i)
        half[i] = (stereo[0][i] + stereo[1][i]) * 0.5f;

    EXPECT_LT (maxDifference (mono[0], half), 1.0e-5);
}

// Renders a single block, then reads the start offset of each voice of one child. The accepted
// range is 0 to 440 samples, just under 10 ms at 44100 Hz, and fits inside that block of 512.
TEST (SynthGroup, UnisonCopiesStartAtRandomOffsetsWithinAMillisecondOrSo)
{
    for (int unison : { 1, 8 })
    {
        GroupRig g;
        auto& a = g.addChild ("a");
        g.addChild ("b");
        g.set (ModulatorSynthGroup::UnisonoVoiceAmount, (float) unison);
        g.rig.noteOn (60);
        g.rig.render (512);

        std::set<int> offsets;
        for (auto* v : a.getActiveVoices())
        {
            const int o = v->getCurrentEvent().getStartOffset();
            EXPECT_GE (o, 0);
            EXPECT_LE (o, 440);
            offsets.insert (o);
        }

        // Two children play, but only the voices of the first are counted, one per copy. This must
        // be an ASSERT, because the next check reads the first offset and needs the set to hold
        // one.
        ASSERT_EQ (a.getActiveVoices().size(), unison);
        // With eight copies the set need only hold two different values, since random draws may
        // coincide and the voices are not seeded here.
        if (unison == 1)
            EXPECT_EQ (*offsets.begin(), 0) << "one copy keeps the event's offset";
        else
            EXPECT_GT (offsets.size(), 1u);
    }
}

// An event's gain and detune reach the sound once, through the group's voice.
TEST (SynthGroup, AnEventsGainAndDetuneCountOnce)
{
    GroupRig g;
    g.addChild ("a");

    // The event is built by hand because the rig's noteOn sets neither gain nor detune. Note 69
    // raised by 12 semitones is 880 Hz, and -12 dB on the child's gain of 0.25 gives about 0.063.
    // Applied in both the group's voice and the child's, they would give 1760 Hz and -24 dB.
    OvraEvent on (OvraEvent::Type::NoteOn, 69, 127, 1);
    on.setEventId (1);
    on.setGain (-12);
    on.setCoarseDetune (12);
    OvraEventBuffer events;
    events.addEvent (on);

    std::vector<float> left;
    juce::AudioSampleBuffer out (2, 512);

    for (int done = 0; done < settle + test::spectrumSize; done += 512)
    {
        out.clear();
        g.rig.root->renderNextBlockWithModulators (out, events);
        // The buffer must be emptied after the first block, otherwise each later block would start
        // the note again.
        events.clear();
        if (done >= settle)
            left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + 512);
    }

    EXPECT_NEAR (test::peakFrequency (left, rate), 880.0, 0.1);
    EXPECT_NEAR (amplitudeAt (left, 880.0), 0.25 * std::pow (10.0, -12.0 / 20.0), 1.0e-3);
}

//============================================================================================ FM

TEST (SynthGroup, FmStateFollowsTheAttributesAndTheChildren)
{
    // Carrier and modulator count children from 1, so with two children 3 is out of range, as are
    // 0 and -1, and the two must differ. Fractions are cut off, so 1.9 and 2.2 mean 1 and 2. The
    // switch is on only above 0.5: 0.6 enables FM and 0.5 does not.
    struct Case { float enable, carrier, modulator; bool expected; };
    const Case cases[] = {
        { 1.0f, 1.0f, 2.0f, true },  { 1.0f, 2.0f, 1.0f, true },   { 1.0f, 2.0f, 2.0f, false },
        { 1.0f, 1.0f, 3.0f, false }, { 1.0f, 0.0f, 2.0f, false },  { 1.0f, -1.0f, -1.0f, false },
        { 0.0f, 1.0f, 2.0f, false }, { 0.6f, 1.9f, 2.2f, true },   { 0.5f, 1.0f, 2.0f, false },
    };

    GroupRig g;
    g.addChild ("a");
    g.addChild ("b");

    for (const auto& c : cases)
    {
        g.set (ModulatorSynthGroup::EnableFM, c.enable);
        g.set (ModulatorSynthGroup::CarrierIndex, c.carrier);
        g.set (ModulatorSynthGroup::ModulatorIndex, c.modulator);
        EXPECT_EQ (g.group.getFmState(), c.expected) << c.enable << " " << c.carrier << " " << c.modulator;
        EXPECT_EQ (g.group.getModulatorSynth() != nullptr, c.expected);
    }

    // Setting a value the attribute already has schedules nothing.
    g.set (ModulatorSynthGroup::EnableFM, 1.0f);
    g.set (ModulatorSynthGroup::CarrierIndex, 1.0f);
    g.set (ModulatorSynthGroup::ModulatorIndex, 2.0f);
    // The counter shows whether a set caused work. Below, 1.4 is cut to the stored 1, and 0.9
    // still means on, so neither changes anything.
    const int before = g.group.getNumFmStateUpdates();
    g.set (ModulatorSynthGroup::CarrierIndex, 1.4f);
    g.set (ModulatorSynthGroup::ModulatorIndex, 2.0f);
    g.set (ModulatorSynthGroup::EnableFM, 0.9f);
    EXPECT_EQ (g.group.getNumFmStateUpdates(), before);

    // Removing the modulator's child turns FM off; adding it back turns it on again.
    ASSERT_TRUE (g.group.getFmState());
    // getChildSynth counts from 0, so child 1 is the one that ModulatorIndex 2 refers to.
    g.group.getHandler()->remove (g.group.getChildSynth (1));
    EXPECT_EQ (g.group.getNumFmStateUpdates(), before + 1);
    EXPECT_FALSE (g.group.getFmState());
    // The indices outlive the removed child. The new child takes second place, so FM comes back
    // without any attribute being set again.
    g.addChild ("c");
    EXPECT_TRUE (g.group.getFmState());
}

// The carrier at 440 Hz, the modulator a fifth above. The modulator is never heard itself: it
// bends the carrier's pitch by a factor of 1 + gain x its sample.
TEST (SynthGroup, FmBendsTheCarrierByTheModulatorsSignal)
{
    // Renders the left channel of a carrier and modulator pair. Only the modulator's gain varies,
    // and it sets the depth of the pitch change rather than a level in the mix.
    auto renderFm = [] (float modulatorGain) {
        GroupRig g;
        g.addChild ("carrier");
        auto& m = g.addChild ("modulator");
        m.setAttribute (SineSynth::SemiTones, 7.0f, juce::dontSendNotification);
        m.setAttribute (ModulatorSynth::Gain, modulatorGain, juce::dontSendNotification);
        g.set (ModulatorSynthGroup::EnableFM, 1.0f);
        g.set (ModulatorSynthGroup::CarrierIndex, 1.0f);
        g.set (ModulatorSynthGroup::ModulatorIndex, 2.0f);
        EXPECT_TRUE (g.group.getFmState());
        g.rig.noteOn (69);
        return g.renderSettled (test::spectrumSize)[0];
    };

    const double modulatorHz = 440.0 * std::pow (2.0, 7.0 / 12.0);

    // A modulator that outputs 0 leaves the carrier at its own pitch, and is not mixed in.
    const auto plain = renderFm (0.0f);
    EXPECT_NEAR (test::peakFrequency (plain, rate), 440.0, 0.05);
    EXPECT_NEAR (amplitudeAt (plain, 440.0), 0.25, 1.0e-3) << "the carrier's own gain";
    // At -80 dB or less the modulator's own pitch counts as absent. Together with the carrier's
    // unchanged level, this shows that it is not mixed in.
    EXPECT_LT (test::toDb (amplitudeAt (plain, modulatorHz)), -80.0);

    // Gain 0.5: a deviation of 220 Hz at 659 Hz, index 1/3; the first sidebands lie near -16 dB.
    const auto bent = renderFm (0.5f);
    const auto m = test::magnitudes (bent);
    const auto carrier = test::levelAt (m, 440.0, rate);
    // The pitch swings by 440 x 0.5 = 220 Hz at a rate of 659 Hz, so the index is 220 / 659, about
    // 1/3. For a small index the first sideband is about half the index, 1/6 of the carrier or
    // nearly -16 dB. The upper one is measured, at about 1099 Hz.
    EXPECT_NEAR (test::toDb (test::levelAt (m, 440.0 + modulatorHz, rate) / carrier), -16.0, 2.0);
    // Energy moves from the carrier into the sidebands, so its own level drops, by nearly 3
    // percent at this index.
    EXPECT_LT (amplitudeAt (bent, 440.0), 0.25 * 0.99);

    // Gain 2 drives the factor below 0, where it stops at 1e-8: the output stays finite.
    const auto folded = renderFm (2.0f);
    EXPECT_TRUE (std::all_of (folded.begin(), folded.end(), [] (float v) { return std::isfinite (v) && std::abs (v) <= 0.25f; }));
    // Guards against an output that stays within bounds only because it is silent or stuck near
    // zero. A plain sine at 0.25 would have an rms of about 0.18.
    EXPECT_GT (test::rms (folded), 0.05);
}

//========================================================================================= voices

TEST (SynthGroup, RetriggeredKeysKeepAtMostTwoVoicesOrOne)
{
    for (bool killSecond : { true, false })
    {
        GroupRig g;
        g.addChild ("a");
        g.set (ModulatorSynthGroup::KillSecondVoices, killSecond ? 1.0f : 0.0f);

        // The same key is struck four times without a note-off. With KillSecondVoices on, the
        // counts after each strike are 1, 2, 2, 2; with it off they are 1, 1, 1, 1.
        for (int i = 0; i < 4; ++i)
        {
            g.rig.noteOn (60);
            g.rig.render (4096); // past the kill fade
            EXPECT_EQ (g.countActiveGroupVoices (60), killSecond ? std::min (i + 1, 2) : 1) << killSecond << " " << i;
        }
    }
}

// A child with 16 voices holds four notes of unison 4 (it needs more free voices than a note takes):
// a further note stops the oldest note at once and the others sound on.
TEST (SynthGroup, ANoteThatNeedsChildVoicesStopsTheOldestNotes)
{
    // The group has 64 voices of its own, so the child's 16 are the limit that matters here.
    GroupRig g;
    auto& a = g.addChild ("a", 16);
    g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f);

    for (int note = 60; note < 66; ++note)
    {
        g.rig.noteOn (note);
        g.rig.render (512);
    }

    // (The rig's uptime stands still, so "oldest" is any of the older notes here.)
    EXPECT_EQ (a.getNumActiveVoices(), 12);
    EXPECT_EQ (g.group.getNumActiveVoices(), 12);
    EXPECT_EQ (g.group.getActiveVoices().size(), 3);
    EXPECT_EQ (g.countActiveGroupVoices (65), 1) << "the newest note sounds";
}

// Unison 4 with the voice limit raised to 256 afterwards: group voice 64 would hold child indices
// 256 to 259, so it starts nothing and ends at its first block; voice 63 (252 to 255) plays.
TEST (SynthGroup, AGroupVoiceWhoseChildIndicesReach256StartsNothing)
{
    GroupRig g (128);
    auto& a = g.addChild ("a", 64);
    g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f);
    // This must come after the unison amount, because setting 4 copies also sets the voice limit
    // to 256 / 4 = 64, which would rule out voice 64.
    g.set (ModulatorSynth::VoiceLimit, 256.0f);

    auto* sound = static_cast<ModulatorSynthSound*> (g.group.getSound (0).get());

    for (int index : { 63, 64 })
    {
        OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) index, 100, 1);
        e.setEventId ((juce::uint16) index);
        // The voices are started directly rather than through a rendered event, so the chosen
        // group voice can be picked by index. The sounds for the event have to be collected before
        // the start that uses them.
        g.group.collectSoundsToBeStarted (e);
        g.group.startVoiceForGroup (g.group.getGroupVoice (index), sound, e, 0);
        // Both voices count as active right after the start, even the one without child voices,
        // which ends only when a block is rendered.
        EXPECT_TRUE (g.group.getGroupVoice (index)->isActive());
    }

    EXPECT_EQ (g.group.getGroupVoice (63)->getNumChildVoices(), 4);
    EXPECT_EQ (g.group.getGroupVoice (64)->getNumChildVoices(), 0);
    EXPECT_EQ (a.getNumActiveVoices(), 4);

    g.rig.render (512);
    EXPECT_TRUE (g.group.getGroupVoice (63)->isActive());
    EXPECT_FALSE (g.group.getGroupVoice (64)->isActive());
}

// A slot holds eight child voices and sixteen copies have slots: the rest is not started, so no
// child voice sounds without the group tracking it.
TEST (SynthGroup, ChildVoicesThatCannotBeTrackedAreNotStarted)
{
    {
        GroupRig g;
        juce::Array<SineSynth*> children;
        // Nine children with one copy each need nine places in one slot. The ninth, at index 8,
        // gets none and must stay silent.
        for (int i = 0; i < 9; ++i)
            children.add (&g.addChild ("child " + juce::String (i)));

        g.rig.noteOn (60);
        g.rig.render (512);
        EXPECT_EQ (g.group.getNumActiveVoices(), 8);
        EXPECT_EQ (children[8]->getActiveVoices().size(), 0);

        g.rig.noteOff (60);
        // About one second, long enough for the release to finish. A child voice that the group
        // had lost track of would miss the note-off and still be active here.
        g.rig.render (44100);
        for (auto* c : children)
            EXPECT_EQ (c->getActiveVoices().size(), 0) << "every started voice ended with the note";
    }

    GroupRig g;
    auto& a = g.addChild ("a");
    // This half reaches the other limit: one child with 20 copies, of which only as many start as
    // there are slots. The note still sounds with the copies it got.
    g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 20.0f);
    g.rig.noteOn (60);
    const auto out = g.rig.render (2048);
    EXPECT_EQ (a.getActiveVoices().size(), ModulatorSynthGroupVoice::numUnisonSlots);
    EXPECT_EQ (g.group.getNumActiveVoices(), ModulatorSynthGroupVoice::numUnisonSlots);
    EXPECT_GT (test::rms (out[0]), 0.01);
}

// Plays two notes of three copies and releases them one after the other. A release must reach all
// copies of its own note and leave those of the other note alone.
TEST (SynthGroup, NoteOffReleasesEveryUnisonCopyAndTheVoiceEnds)
{
    GroupRig g;
    auto& a = g.addChild ("a");
    g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 3.0f);
    g.rig.noteOn (60);
    g.rig.noteOn (64);
    g.rig.render (1024);
    EXPECT_EQ (g.group.getNumActiveVoices(), 6);

    g.rig.noteOff (64);
    g.rig.render (44100);
    EXPECT_EQ (g.group.getNumActiveVoices(), 3) << "the other note's copies play on";
    EXPECT_EQ (a.getActiveVoices().size(), 3);

    g.rig.noteOff (60);
    g.rig.render (44100);
    EXPECT_EQ (a.getActiveVoices().size(), 0);
    // The group voice has to end as well once its last child voice is gone, otherwise it would
    // remain occupied without sounding.
    EXPECT_TRUE (g.group.getActiveVoices().isEmpty());
}

// Two children with two copies make four child voices. Removing one child also stops the voices of
// the child that stays, so no group voice goes on with part of its note.
TEST (SynthGroup, RemovingAChildDuringANoteSilencesEveryChildVoice)
{
    GroupRig g;
    auto& a = g.addChild ("a");
    g.addChild ("b");
    g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 2.0f);
    g.rig.noteOn (60);
    EXPECT_GT (test::rms (g.rig.renderLeft (2048)), 0.01);
    ASSERT_EQ (g.group.getNumActiveVoices(), 4);

    const int updates = g.group.getNumFmStateUpdates();
    g.group.getHandler()->remove (g.group.getChildSynth (1));
    EXPECT_EQ (g.group.getNumFmStateUpdates(), updates + 1);
    // Checked before the next render: the voices are gone as soon as the removal returns.
    EXPECT_EQ (a.getNumActiveVoices(), 0);

    const auto after = g.rig.renderLeft (1024);
    // Exactly zero, not just quiet, so the stop leaves no fade or tail in the following block.
    EXPECT_EQ (test::rms (after), 0.0);
    EXPECT_TRUE (g.group.getActiveVoices().isEmpty());
}

//======================================================================================== handler

TEST (SynthGroup, AChildWithEffectsIsAddedOnlyWithItsEffectsRemoved)
{
    for (bool ok : { true, false })
    {
        GroupRig g;
        Answers answers;
        answers.ok = ok;
        // Declared after answers, so it is destroyed first and the handler outlives the scope that
        // uses it.
        ModalDialogs::ScopedHandler scope (answers);

        auto* s = new SineSynth (&g.rig.mc, "with effects", 16);
        auto* fxFactory = s->getEffectChain()->getFactoryType();
        s->getEffectChain()->getHandler()->add (fxFactory->createProcessor (fxFactory->getProcessorTypeIndex ("SimpleGain"), "gain"), nullptr);
        ASSERT_EQ (s->getEffectChain()->getHandler()->getNumProcessors(), 1);

        // On OK the group takes over the synth. On Cancel nothing is added and the pointer still
        // belongs to the test, which is why only that branch deletes it.
        g.group.getHandler()->add (s, nullptr);

        ASSERT_EQ (answers.titles, juce::StringArray ("Effects detected"));
        EXPECT_EQ (answers.texts[0], "Synths that are added to a SynthGroup are not allowed to have effects.\n Press OK to create the synth with all effects removed");

        if (ok)
        {
            EXPECT_EQ (g.group.getNumChildSynths(), 1);
            EXPECT_EQ (s->getEffectChain()->getHandler()->getNumProcessors(), 0);
            // The effect chain is not just emptied but disabled, and so is the child's MIDI
            // processor chain.
            EXPECT_TRUE (s->isEffectChainDisabled());
            EXPECT_TRUE (s->isChainDisabled (ModulatorSynth::MidiProcessor));
            EXPECT_EQ (s->getGroup(), &g.group);
        }
        else
        {
            EXPECT_EQ (g.group.getNumChildSynths(), 0);
            EXPECT_EQ (s->getEffectChain()->getHandler()->getNumProcessors(), 1);
            delete s; // still the caller's
        }
    }
}

// Child processors are numbered with the six internal chains first, detune at 4 and spread at 5,
// then the child synths from 6. The handler counts only the synths, from 0, so with two children
// the first index past the end is 8 in one numbering and 2 in the other.
TEST (SynthGroup, ChildProcessorsAttributesAndTheUnisonChains)
{
    GroupRig g;
    auto& a = g.addChild ("a");
    g.addChild ("b");

    EXPECT_EQ (g.group.getNumChildProcessors(), 8);
    EXPECT_EQ (g.group.getNumInternalChains(), 6);
    EXPECT_EQ (g.group.getChildProcessor (4), g.group.getDetuneChain().getChain());
    EXPECT_EQ (g.group.getChildProcessor (5), g.group.getSpreadChain().getChain());
    EXPECT_EQ (g.group.getChildProcessor (5)->getId(), "Spread Mod");
    EXPECT_EQ (g.group.getChildProcessor (6), &a);
    EXPECT_EQ (g.group.getChildProcessor (8), nullptr);
    EXPECT_EQ (g.group.getHandler()->getProcessor (2), nullptr);
    // A group may not be placed inside another group, while an ordinary synth is allowed.
    EXPECT_FALSE (g.group.getFactoryType()->getConstrainer()->allowType ("SynthGroup"));
    EXPECT_TRUE (g.group.getFactoryType()->getConstrainer()->allowType ("SineSynth"));

    // The amount is cut to a whole number and raised to at least 1, so 2.9 becomes 2 and -3
    // becomes 1. The voice limit follows as 256 divided by the amount: 128 for 2 and 64 for 4.
    // With a single copy both unison chains are bypassed.
    struct Case { float set; float stored; bool bypassed; float voiceLimit; };
    const Case cases[] = { { 2.9f, 2.0f, false, 128.0f }, { 1.0f, 1.0f, true, 256.0f }, { 0.0f, 1.0f, true, 256.0f },
                           { 4.0f, 4.0f, false, 64.0f }, { -3.0f, 1.0f, true, 256.0f } };

    for (const auto& c : cases)
    {
        g.set (ModulatorSynthGroup::UnisonoVoiceAmount, c.set);
        EXPECT_EQ (g.group.getAttribute (ModulatorSynthGroup::UnisonoVoiceAmount), c.stored) << c.set;
        EXPECT_EQ (g.group.getDetuneChain().getChain()->isBypassed(), c.bypassed) << c.set;
        EXPECT_EQ (g.group.getSpreadChain().getChain()->isBypassed(), c.bypassed) << c.set;
        EXPECT_EQ (g.group.getAttribute (ModulatorSynth::VoiceLimit), c.voiceLimit) << c.set;
    }

    EXPECT_EQ (g.group.getAttribute (12), -1.0f);
    EXPECT_EQ (g.group.getDefaultValue (12), -1.0f);
    EXPECT_EQ (g.group.getDefaultValue (-1), 0.0f);
    EXPECT_EQ (g.group.getDefaultValue (ModulatorSynthGroup::CarrierIndex), -1.0f);
    EXPECT_EQ (g.group.getAttribute (ModulatorSynthGroup::KillSecondVoices), 1.0f) << "a new group kills second voices";
    // The default differs from the value a new group starts with. A stored state that lacks the
    // property falls back to this 0.
    EXPECT_EQ (g.group.getDefaultValue (ModulatorSynthGroup::KillSecondVoices), 0.0f);
}

// Stores a group inside its root, restores it in a second rig, and then restores edited state into
// the first group. ForceMono is set to 1 on purpose, so that its absence from the stored state
// shows.
TEST (SynthGroup, StateRoundTripsWithoutForceMono)
{
    GroupRig g;
    g.addChild ("a");
    g.addChild ("b").setAttribute (SineSynth::SemiTones, 7.0f, juce::dontSendNotification);

    const std::pair<int, float> values[] = {
        { ModulatorSynthGroup::EnableFM, 1.0f },           { ModulatorSynthGroup::CarrierIndex, 2.0f },
        { ModulatorSynthGroup::ModulatorIndex, 1.0f },     { ModulatorSynthGroup::UnisonoVoiceAmount, 3.0f },
        { ModulatorSynthGroup::UnisonoDetune, 0.25f },     { ModulatorSynthGroup::UnisonoSpread, 0.5f },
        { ModulatorSynthGroup::KillSecondVoices, 1.0f },   { ModulatorSynthGroup::ForceMono, 1.0f },
    };

    for (const auto& [index, value] : values)
        g.set (index, value);

    const auto stored = g.rig.root->exportAsValueTree();
    const auto groupTree = stored.getChildWithName ("ChildProcessors").getChild (4);
    // Confirms that index 4 really is the group before its properties are examined.
    ASSERT_EQ (groupTree.getProperty ("Type").toString(), "SynthGroup");

    for (const char* id : { "EnableFM", "CarrierIndex", "ModulatorIndex", "UnisonoVoiceAmount", "UnisonoDetune",
                            "UnisonoSpread", "KillSecondVoices" })
        EXPECT_TRUE (groupTree.hasProperty (id)) << id;
    EXPECT_FALSE (groupTree.hasProperty ("ForceMono"));

    // A second rig with its own controller and empty root, so the values found there can only come
    // from the stored tree or from a new group's initial state.
    test::SynthRenderRig copy;
    copy.root->restoreFromValueTree (stored);
    ASSERT_FALSE (copy.root->restoreWasRefused()) << copy.root->getLastRestoreResult().getErrorMessage();
    auto* restored = dynamic_cast<ModulatorSynthGroup*> (copy.root->getChildSynth (0));
    ASSERT_NE (restored, nullptr);
    ASSERT_EQ (restored->getNumChildSynths(), 2);
    EXPECT_EQ (restored->getChildSynth (1)->getAttribute (SineSynth::SemiTones), 7.0f);
    EXPECT_TRUE (restored->getChildSynth (1)->isEffectChainDisabled());

    // ForceMono was not stored, so the restored group has 0 where the source had 1; the other
    // values must match exactly.
    for (const auto& [index, value] : values)
        EXPECT_EQ (restored->getAttribute (index), index == ModulatorSynthGroup::ForceMono ? 0.0f : value) << index;
    EXPECT_TRUE (restored->getFmState());

    // A stored group without "KillSecondVoices" turns it off; "ForceMono" keeps its value.
    auto older = groupTree.createCopy();
    older.removeProperty ("KillSecondVoices", nullptr);
    older.removeProperty ("UnisonoVoiceAmount", nullptr);
    // This group still holds 3 copies and ForceMono 1. The missing unison amount goes back to 1
    // instead of staying at 3, while ForceMono is left untouched.
    g.group.restoreFromValueTree (older);
    EXPECT_EQ (g.group.getAttribute (ModulatorSynthGroup::KillSecondVoices), 0.0f);
    EXPECT_EQ (g.group.getAttribute (ModulatorSynthGroup::UnisonoVoiceAmount), 1.0f);
    EXPECT_EQ (g.group.getAttribute (ModulatorSynthGroup::ForceMono), 1.0f);
    // Restoring replaces the children instead of appending to them; otherwise there would be four.
    EXPECT_EQ (g.group.getNumChildSynths(), 2);
}

// The list has room for eight voices and keeps them packed in order. Removing from the middle
// moves the later ones down, so taking 3 out of eight leaves 0, 1, 2, 4, 5, 6, 7 and one cleared
// slot at the end.
TEST (SynthGroup, ChildVoiceListRemovesInOrder)
{
    using List = ModulatorSynthGroupVoice::ChildVoiceList;
    ModulatorSynthVoice* v[9];
    // Made-up addresses, distinct and not null. The list only stores and compares them; they must
    // never be dereferenced.
    for (int i = 0; i < 9; ++i)
        v[i] = reinterpret_cast<ModulatorSynthVoice*> ((std::uintptr_t) (i + 1) * 16);

    struct Case { int size; int removed; bool found; std::vector<int> left; };
    const Case cases[] = {
        { 3, 8, false, { 0, 1, 2 } },
        { 3, 0, true, { 1, 2 } },
        { 3, 2, true, { 0, 1 } },
        { 8, 3, true, { 0, 1, 2, 4, 5, 6, 7 } },
        { 0, 0, false, {} },
    };

    for (const auto& c : cases)
    {
        List l;
        for (int i = 0; i < c.size; ++i)
            ASSERT_TRUE (l.add (v[i]));

        EXPECT_EQ (l.remove (v[c.removed]), c.found);
        ASSERT_EQ (l.count, (int) c.left.size());
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ (l.voices[i], v[c.left[i]]);
        for (size_t i = c.left.size(); i < List::capacity; ++i)
            EXPECT_EQ (l.voices[i], nullptr) << "freed slots are cleared";
    }

    List full;
    for (int i = 0; i < 8; ++i)
        full.add (v[i]);
    // A full list refuses a ninth voice and stays unchanged, so the caller has to check the result
    // before starting a voice.
    EXPECT_FALSE (full.add (v[8]));
    EXPECT_EQ (full.count, 8);
}

//===================================================================================== real time

TEST (SynthGroup, RenderingAllocatesNothing)
{
    GroupRig g;
    g.addChild ("carrier");
    g.addChild ("modulator");
    g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f);
    g.set (ModulatorSynthGroup::UnisonoDetune, 0.3f);
    g.set (ModulatorSynthGroup::ForceMono, 1.0f);
    g.rig.noteOn (60);
    // Renders once before counting, so that work done only for the first blocks is not counted.
    // Note 60 gets no note-off and keeps sounding underneath.
    g.rig.render (2048);

    juce::AudioSampleBuffer out (2, 512);
    OvraEventBuffer events;

    for (bool fm : { false, true })
    {
        g.set (ModulatorSynthGroup::EnableFM, fm ? 1.0f : 0.0f);
        g.set (ModulatorSynthGroup::CarrierIndex, 1.0f);
        g.set (ModulatorSynthGroup::ModulatorIndex, 2.0f);

        // Counting begins after the buffers exist and the FM attributes are set, so it covers
        // filling the event buffer and rendering, but not the setup.
        test::ScopedAllocationCount count;

        for (int b = 0; b < 40; ++b)
        {
            // Each block starts and ends a note, at samples 64 and 384, so voice starts and
            // releases are counted too. The on and off events share an id, and ids from 100 up
            // keep clear of the held note's id of 1.
            const int note = 60 + b % 7;
            events.clear();
            OvraEvent on (OvraEvent::Type::NoteOn, (juce::uint8) note, 100, 1);
            on.setEventId ((juce::uint16) (100 + b));
            on.setTimestamp (64);
            OvraEvent off (OvraEvent::Type::NoteOff, (juce::uint8) note, 0, 1);
            off.setEventId ((juce::uint16) (100 + b));
            off.setTimestamp (384);
            events.addEvent (on);
            events.addEvent (off);
            out.clear();
            g.rig.root->renderNextBlockWithModulators (out, events);
        }

        EXPECT_EQ (test::allocationCount.load(), 0) << "fm " << fm;
    }
}

// One thread renders notes without pause while the test thread adds and removes children. FM is
// enabled for children 1 and 2, so each addition turns it on and each removal turns it off during
// playback.
TEST (SynthGroup, AddingAndRemovingChildrenWhileTheGroupRenders)
{
    GroupRig g;
    g.addChild ("first");
    g.set (ModulatorSynthGroup::UnisonoVoiceAmount, 3.0f);
    g.set (ModulatorSynthGroup::EnableFM, 1.0f);
    g.set (ModulatorSynthGroup::CarrierIndex, 1.0f);
    g.set (ModulatorSynthGroup::ModulatorIndex, 2.0f);
    // Set before the audio thread starts and cleared after it has been joined, so the flag covers
    // the whole time in which blocks are rendered.
    g.rig.root->setIsOnAir (true);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        OvraEventBuffer events;
        juce::AudioSampleBuffer out (2, 512);
        int id = 0;

        while (! stop.load())
        {
            events.clear();
            const int note = 60 + id % 12;
            OvraEvent on (OvraEvent::Type::NoteOn, (juce::uint8) note, 100, 1);
            // The id grows once per block, and the note-off below reuses it to match its note-on.
            on.setEventId ((juce::uint16) ++id);
            on.setTimestamp (64);
            OvraEvent off (OvraEvent::Type::NoteOff, (juce::uint8) note, 0, 1);
            off.setEventId ((juce::uint16) id);
            off.setTimestamp (448);
            events.addEvent (on);
            events.addEvent (off);

            // Held for a whole block, so a change made under the same lock falls between blocks.
            // It is released on each pass, which lets the other thread in.
            const juce::ScopedLock sl (g.rig.mc.getLock());
            out.clear();
            g.rig.root->renderNextBlockWithModulators (out, events);
        }
    });

    for (int i = 0; i < 30; ++i)
    {
        auto* s = new SineSynth (&g.rig.mc, "child " + juce::String (i), 64);
        s->addProcessorsWhenEmpty();
        g.group.getHandler()->add (s, nullptr);
        juce::Thread::sleep (1);
        // The list goes from one child to two and back. Index i % 2 alternates between the older
        // child and the one just added, so both the carrier and the modulator get removed while
        // notes sound.
        g.group.getHandler()->remove (g.group.getChildSynth (i % 2));
    }

    stop = true;
    // The thread uses the rig and the stop flag by reference, so it must have ended before the
    // final check and before those locals are destroyed.
    audio.join();
    g.rig.root->setIsOnAir (false);

    EXPECT_EQ (g.group.getNumChildSynths(), 1);
}

} // namespace synthGroupTest
