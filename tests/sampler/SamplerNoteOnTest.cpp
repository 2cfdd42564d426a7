// The sampler's note-on path through rendered notes: round-robin groups, group crossfades, one-shot
// note-offs, repeat modes and the start value; the group-sorted sound collector; sound selection
// by regular expression. Maps are built from the fixture recordings in one monolith, several
// samples sharing a recording where a test needs more sounds than recordings.

#include "sampler/GroupedRoundRobinCollector.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/support/AllocationCounter.h"
#include "vq_modules/modulators/voicestart/ConstantModulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace SamplerNoteOnTest
{
using namespace ovra;
using ovra::fixtures::Recording;
using ovra::test::SamplerRig;

const std::vector<Recording>& recordings() { return samplerFixtures::recordings (1, 20000); }

constexpr int checkLength = 8192;

/** One sample of a map: which recording, its group and keys. */
struct Layer
{
    int group;
    int recording = 0;
    int loKey = 0;
    int hiKey = 127;
    juce::String fileName = {};
};

/** Every group plays the first recording (the rig's rate: no resampling), at its own level. */
int groupVolume (int group) { return -2 * (group - 1); }
float groupGain (int group) { return juce::Decibels::decibelsToGain ((float) groupVolume (group)); }

/** The rig's monolith map with one sample per layer. */
juce::ValueTree buildMap (const SamplerRig& rig, const std::vector<Layer>& layers)
{
    auto map = rig.set.sampleMap.createCopy();
    map.removeAllChildren (nullptr);

    for (const auto& l : layers)
    {
        auto s = rig.set.sampleMap.getChild (l.recording).createCopy();
        s.setProperty ("LoKey", l.loKey, nullptr);
        s.setProperty ("HiKey", l.hiKey, nullptr);
        s.setProperty ("RRGroup", l.group, nullptr);
        s.setProperty ("Volume", groupVolume (l.group), nullptr);
        if (l.fileName.isNotEmpty())
            s.setProperty ("FileName", l.fileName, nullptr);
        map.appendChild (s, nullptr);
    }

    return map;
}

/** One layer per group, in the given order. */
std::vector<Layer> groups (std::initializer_list<int> numbers)
{
    std::vector<Layer> layers;
    for (const int g : numbers)
        layers.push_back ({ g });
    return layers;
}

/** A rig playing the layers offline, every note at the sample's own pitch. */
struct NoteRig
{
    explicit NoteRig (const std::vector<Layer>& layers, int numVoices = 16, int block = 512)
        : rig (recordings(), recordings()[0].sampleRate, block, numVoices)
    {
        sampler = rig.sampler;
        map = buildMap (rig, layers);
    }

    void start()
    {
        rig.startWithTree (map);
        EXPECT_TRUE (rig.settle());
        rig.setOffline (true);
        sampler->setAttribute (ModulatorSampler::PitchTracking, 0.0f, juce::dontSendNotification);
    }

    /** One note at sample 0, rendered for numSamples, then every voice stopped. */
    std::vector<float> strike (int note, int numSamples = checkLength)
    {
        auto out = rig.play ({ note }, numSamples, false)[0];
        rig.stopAll();
        return out;
    }

    SamplerRig rig;
    ModulatorSampler* sampler = nullptr;
    juce::ValueTree map;
};

/** The recording's value at frame i as the engine plays it (0 past its end). */
float valueAt (const Recording& r, int i)
{
    return i < r.audio.getNumSamples() ? (float) r.value (0, i) * (1.0f / 32767.0f) : 0.0f;
}

struct Part
{
    int recording;
    float gain = 1.0f;
    int startFrame = 0; // the recording's frame heard at output sample 0
};

/** The largest difference between out and the sum of the parts over the first numSamples. */
float maxError (const std::vector<float>& out, const std::vector<Part>& parts, int numSamples = checkLength)
{
    float worst = 0.0f;

    for (int i = 0; i < juce::jmin (numSamples, (int) out.size()); ++i)
    {
        float expected = 0.0f;
        for (const auto& p : parts)
            expected += p.gain * valueAt (recordings()[(size_t) p.recording], p.startFrame + i);
        worst = juce::jmax (worst, std::abs (out[(size_t) i] - expected));
    }

    return worst;
}

/** The group of 1..16 whose level out plays alone, or -1 (silence gives -1 too). */
int soleGroup (const std::vector<float>& out)
{
    for (int g = 1; g <= 16; ++g)
        if (maxError (out, { { 0, groupGain (g) } }) < 1.0e-5f)
            return g;

    return -1;
}

ConstantModulator* addConstant (ModulatorSampler& s, ModulatorChain* chain, float intensity)
{
    auto* m = new ConstantModulator (s.getMainController(), "c" + juce::String (chain->getNumChildProcessors()), s.getNumVoices(), Modulation::Mode::Gain);
    m->setIntensity (intensity);
    chain->getHandler()->add (m, nullptr);
    return m;
}

//==============================================================================
TEST (SamplerNoteOn, GroupsTakeTurnsFromGroupTwoAndAFixedGroupPlaysAlone)
{
    NoteRig t (groups ({ 1, 2, 3 }));
    t.start();
    ASSERT_EQ (t.sampler->getNumRRGroups(), 3);

    // The group advances before the sounds are chosen: a fresh sampler starts with group 2.
    const int expected[] = { 2, 3, 1, 2, 3 };
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (soleGroup (t.strike (60)), expected[k]) << "note-on " << k;

    t.sampler->setRoundRobinEnabled (false);
    ASSERT_TRUE (t.sampler->setCurrentRRGroup (2));
    EXPECT_FALSE (t.sampler->setCurrentRRGroup (4));

    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (soleGroup (t.strike (60 + k)), 2) << "note-on " << k;
}

TEST (SamplerNoteOn, CrossfadeGroupsPlayEveryGroupScaledByItsTableAtTheGroupFadeValue)
{
    // Groups 1 to 3 have tables; group 9 has none and keeps its plain gain.
    NoteRig t (groups ({ 1, 2, 3, 9 }));
    auto* fade = addConstant (*t.sampler, t.sampler->getCrossfadeChain().getChain(), 0.0f);
    t.start();
    ASSERT_EQ (t.sampler->getNumRRGroups(), 9);
    t.sampler->setAttribute (ModulatorSampler::CrossfadeGroups, 1.0f, juce::dontSendNotification);

    // Table g rises from 0.1 (g + 1) by 0.5 over its 512 entries.
    auto entry = [] (int g, int k) { return 0.1f * (float) (g + 1) + 0.5f * (float) k / 511.0f; };
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < SampleLookupTable::tableSize; ++k)
            t.sampler->getTable (g)->getWritePointer()[k] = entry (g, k);

    // A constant modulator of intensity i gives a gain-chain value of 1 - i.
    struct Case { float intensity; float tablePosition; };
    const Case cases[] = { { 0.0f, 511.0f }, { 0.7f, 0.3f * 512.0f }, { 0.25f, 0.75f * 512.0f } };

    for (const auto& c : cases)
    {
        fade->setIntensity (c.intensity);
        const auto out = t.strike (60);

        std::vector<Part> parts { { 0, groupGain (9) } };
        for (int g = 0; g < 3; ++g)
        {
            const int k = juce::jmin (511, (int) c.tablePosition);
            const float f = c.tablePosition - (float) k;
            const float gain = k >= 511 ? entry (g, 511) : (1.0f - f) * entry (g, k) + f * entry (g, k + 1);
            parts.push_back ({ 0, gain * groupGain (g + 1) });
        }

        EXPECT_LT (maxError (out, parts), 2.0e-5f) << "intensity " << c.intensity;
    }

    // Without crossfades only the current group sounds, at its plain gain.
    t.sampler->setAttribute (ModulatorSampler::CrossfadeGroups, 0.0f, juce::dontSendNotification);
    t.sampler->setRoundRobinEnabled (false);
    t.sampler->setCurrentRRGroup (3);
    EXPECT_EQ (soleGroup (t.strike (60)), 3);
}

/** Counts the note-offs that reach its chain. */
struct NoteOffCounter : public ConstantModulator
{
    NoteOffCounter (MainController* mc, int numVoices)
        : Modulation (Modulation::Mode::Gain), ConstantModulator (mc, "counter", numVoices, Modulation::Mode::Gain) {}
    void handleEvent (const OvraEvent& e) override
    {
        ConstantModulator::handleEvent (e);
        if (e.isNoteOff())
            ++noteOffs;
    }
    std::atomic<int> noteOffs { 0 };
};

TEST (SamplerNoteOn, OneShotNoteOffsNeitherStopVoicesNorReachTheChains)
{
    NoteRig t (groups ({ 1 }));
    auto* counter = new NoteOffCounter (t.sampler->getMainController(), t.sampler->getNumVoices());
    counter->setIntensity (0.0f);
    t.sampler->getGainModulatorChain()->getHandler()->add (counter, nullptr);
    t.start();

    for (const bool oneShot : { true, false })
    {
        t.sampler->setAttribute (ModulatorSampler::OneShot, oneShot ? 1.0f : 0.0f, juce::dontSendNotification);
        counter->noteOffs = 0;

        auto first = t.rig.play ({ 60 }, 1024, false)[0];
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        t.rig.audio->block (t.rig.block, off);
        auto after = t.rig.play ({}, 4096, false)[0];

        EXPECT_EQ (counter->noteOffs.load(), oneShot ? 0 : 1);

        if (oneShot)
        {
            // The voice plays on through the note-off block.
            EXPECT_EQ (t.sampler->getNumActiveVoices(), 1);
            EXPECT_LT (maxError (after, { { 0, 1.0f, 1024 + t.rig.block } }, 4096), 1.0e-6f);
        }
        else
        {
            EXPECT_EQ (t.sampler->getNumActiveVoices(), 0);
        }

        t.sampler->setAttribute (ModulatorSampler::OneShot, 0.0f, juce::dontSendNotification);
        t.rig.stopAll();
    }
}

TEST (SamplerNoteOn, RepeatModesTreatTheVoicesOfARepeatedNote)
{
    NoteRig t (groups ({ 1 }));
    t.start();

    // A release of 200 ms tells a released voice (still sounding) from a killed one (20 ms).
    auto* env = dynamic_cast<SimpleEnvelope*> (t.sampler->getGainModulatorChain()->getChildProcessor (0));
    ASSERT_NE (env, nullptr);
    env->setAttribute (SimpleEnvelopeRenderer::Release, 200.0f, juce::dontSendNotification);

    const int gap = 2048; // the second strike, in samples after the first
    const int block = t.rig.block;
    const int skip = (int) (0.3 * t.rig.sampleRate); // past the release of a released voice

    struct Case { int mode; int voicesAfterStrike; int voicesLater; };
    const Case cases[] = { { 0, 1, 1 }, { 1, 2, 1 }, { 2, 2, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        t.sampler->setAttribute (ModulatorSampler::SamplerRepeatMode, (float) c.mode, juce::dontSendNotification);

        t.rig.play ({ 60 }, gap, false);
        t.rig.play ({ 60 }, block, false);
        EXPECT_EQ (t.sampler->getNumActiveVoices(), c.voicesAfterStrike);

        // Later on the second voice plays alone (modes 0 and 1) or over the first (mode 2).
        const auto later = t.rig.play ({}, skip + 2048, false)[0];
        const std::vector<float> tail (later.begin() + skip, later.end());
        std::vector<Part> parts { { 0, 1.0f, block + skip } };
        if (c.mode == 2)
            parts.push_back ({ 0, 1.0f, gap + block + skip });

        EXPECT_LT (maxError (tail, parts, (int) tail.size()), 1.0e-6f);
        EXPECT_EQ (t.sampler->getNumActiveVoices(), c.voicesLater);
        t.rig.stopAll();
    }

    // Mode 3: a note struck three times keeps the second and the third voice.
    t.sampler->setAttribute (ModulatorSampler::SamplerRepeatMode, 3.0f, juce::dontSendNotification);
    ModulatorSynthVoice* voices[3] {};
    for (auto*& v : voices)
    {
        t.rig.play ({ 60 }, gap, false);
        v = t.sampler->getLastStartedVoice();
    }
    EXPECT_EQ (t.sampler->getNumActiveVoices(), 2);
    EXPECT_FALSE (voices[0]->isActive());
    EXPECT_TRUE (voices[1]->isActive());
    EXPECT_TRUE (voices[2]->isActive());
}

TEST (SamplerNoteOn, TheStartValueComesFromTheSampleStartChainOrTheEventOffset)
{
    NoteRig t (groups ({ 1 }));
    t.map.getChild (0).setProperty ("SampleStartMod", 1000, nullptr);
    auto* start = addConstant (*t.sampler, t.sampler->getSampleStartChain().getChain(), 0.5f);
    t.start();

    // A chain value of 0.5 is half of the 1000 samples the sound allows.
    EXPECT_LT (maxError (t.strike (60), { { 0, 1.0f, 500 } }), 1.0e-6f);

    // Without an active chain the event's start offset counts, limited to the range.
    juce::ignoreUnused (start);
    t.sampler->getSampleStartChain().getChain()->setBypassed (true, juce::dontSendNotification);

    for (const auto& [offset, frame] : { std::pair { 300, 300 }, std::pair { 5000, 1000 } })
    {
        OvraEvent e (OvraEvent::Type::NoteOn, 60, 127, 1);
        e.setStartOffset ((juce::uint16) offset);
        t.rig.audio->call ([&] { t.sampler->handleEvent (e); });
        EXPECT_LT (maxError (t.rig.play ({}, checkLength, false)[0], { { 0, 1.0f, frame } }), 1.0e-6f) << offset;
        t.rig.audio->call ([&] { t.sampler->allNotesOff (0, false); });
        t.rig.stopAll();
    }
}
} // namespace SamplerNoteOnTest
