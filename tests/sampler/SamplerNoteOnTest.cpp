// The sampler's note-on path through rendered notes: round-robin groups, group crossfades, one-shot
// note-offs, repeat modes and the start value; the group-sorted sound collector; sound selection
// by regular expression. Maps are built from the fixture recordings in one monolith, several
// samples sharing a recording where a test needs more sounds than recordings.

#include "sampler/GroupedRoundRobinCollector.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/support/AllocationCounter.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"
#include "vq_modules/modulators/voicestart/ConstantModulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace SamplerNoteOnTest
{
using namespace ovra;
using ovra::fixtures::Recording;
using ovra::test::SamplerRig;

const std::vector<Recording>& recordings()
{
    // An audio buffer made before the cached recordings starts JUCE's leak count of audio buffers
    // first, so that the count outlives the cache.
    { juce::AudioBuffer<float> first; }
    return samplerFixtures::recordings (1, 20000);
}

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

    // Scripts that pick groups themselves: round robin off, the map asked, a group set.
    t.sampler->setRoundRobinEnabled (false);
    t.sampler->refreshRRMap();
    EXPECT_EQ (t.sampler->lookupRRGroupCount (60, 127), 3);
    EXPECT_EQ (t.sampler->lookupRRGroupCount (128, 127), -1);
    ASSERT_TRUE (t.sampler->setCurrentRRGroup (2));
    EXPECT_FALSE (t.sampler->setCurrentRRGroup (4));

    // The held-note display follows note-ons and note-offs.
    t.rig.play ({ 64 }, t.rig.block, false, 90);
    EXPECT_EQ (t.sampler->getHeldNoteVelocity (64), 90);
    t.rig.stopAll();
    EXPECT_EQ (t.sampler->getHeldNoteVelocity (64), 0);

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

TEST (SamplerNoteOn, ChangingGroupFadeValuesAreLookedUpValueByValue)
{
    // A 20 Hz LFO moves the Group Fade value within every block; a flat table at 0.5 turns each
    // of its values into the same gain.
    NoteRig t (groups ({ 1 }));
    auto* lfo = new LfoModulator (t.sampler->getMainController(), "lfo", Modulation::Mode::Gain);
    lfo->setAttribute (LfoModulator::Frequency, 20.0f, juce::dontSendNotification);
    t.sampler->getCrossfadeChain().getChain()->getHandler()->add (lfo, nullptr);
    t.start();
    t.sampler->setAttribute (ModulatorSampler::CrossfadeGroups, 1.0f, juce::dontSendNotification);

    for (int k = 0; k < SampleLookupTable::tableSize; ++k)
        t.sampler->getTable (0)->getWritePointer()[k] = 0.5f;

    const auto out = t.strike (60);
    EXPECT_TRUE (t.sampler->getCrossfadeChain().wasExpanded());

    // From the second block on (the first ramps from the chain's start value).
    const std::vector<float> tail (out.begin() + t.rig.block, out.end());
    EXPECT_LT (maxError (tail, { { 0, 0.5f * groupGain (1), t.rig.block } }, (int) tail.size()), 1.0e-6f);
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
//==============================================================================
/** A note-on event as the synthesiser hands it to its sound collection. */
OvraEvent noteOnEvent (int note, int transpose = 0)
{
    OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) note, 127, 1);
    e.setTransposeAmount (transpose);
    return e;
}

using SoundStack = FixedUnorderedList<ModulatorSynthSound*, 256>;

/** Switches sorting on and lets the collector build its groups. */
ModulatorSampler::GroupedRoundRobinCollector& sortByGroup (NoteRig& t)
{
    t.sampler->setSortByRRGroup (true);
    t.sampler->setSortByRRGroup (true);
    EXPECT_TRUE (t.rig.settleAfterMessages());
    return *t.sampler->getRRCollector();
}

TEST (SamplerNoteOn, NoteOnsThroughTheGroupCollectorStartTheSameVoicesAsTheScanOverEverySound)
{
    // Eight groups, each with a low sound and a high one whose keys grow with the group, so that
    // some notes find a sound only in some groups.
    std::vector<Layer> layers;
    for (int g = 1; g <= 8; ++g)
    {
        layers.push_back ({ g, 0, 0, 63 });
        layers.push_back ({ g, 0, 64, 64 + 4 * g });
    }

    NoteRig t (layers);
    t.start();
    ASSERT_EQ (t.sampler->getNumRRGroups(), 8);

    const std::vector<int> notes { 40, 90, 70, 40, 95, 66, 90, 80, 40, 71, 90, 68, 50, 90, 95, 40, 85, 60 };

    auto run = [&] {
        t.sampler->setCurrentRRGroup (1);
        std::vector<float> all;
        for (const int n : notes)
        {
            const auto out = t.strike (n, 1024);
            all.insert (all.end(), out.begin(), out.end());
        }
        return all;
    };

    const auto scanned = run();
    auto& collector = sortByGroup (t);
    ASSERT_EQ (collector.getNumGroups(), 8);
    EXPECT_EQ (collector.getSoundsOfGroup (3).size(), 2);

    const auto collected = run();
    EXPECT_EQ (collected, scanned);

    // Not silence: the first note-on plays group 2 at its level, the second (group 3) nothing.
    EXPECT_EQ (soleGroup (std::vector<float> (collected.begin(), collected.begin() + 1024)), 2);
    EXPECT_EQ (*std::max_element (collected.begin() + 1024, collected.begin() + 2048), 0.0f);
}

TEST (SamplerNoteOn, TheGroupCollectorFollowsGroupChangesOnlyAndCollectsTheCurrentGroup)
{
    std::vector<Layer> layers { { 1, 0, 0, 59 }, { 1, 0, 72, 127 }, { 2 }, { 3 }, { 4 } };
    NoteRig t (layers);
    t.start();
    auto& collector = sortByGroup (t);
    ASSERT_EQ (collector.getNumGroups(), 4);
    t.sampler->setRoundRobinEnabled (false);

    auto collect = [&] (const OvraEvent& e) {
        SoundStack stack;
        collector.collectSounds (e, stack);
        return stack;
    };

    // A transposed note-on collects the sounds of the note it becomes.
    ASSERT_TRUE (t.sampler->setCurrentRRGroup (1));
    EXPECT_EQ (collect (noteOnEvent (60)).size(), 0);
    const auto up = collect (noteOnEvent (60, 12));
    ASSERT_EQ (up.size(), 1);
    EXPECT_EQ (up[0], t.sampler->getSamplerSound (1));

    // "RRGroup" moves a sound after the next update; "Volume" rebuilds nothing.
    const int rebuilds = collector.getNumRebuilds();
    auto* moved = t.sampler->getSamplerSound (2);
    t.sampler->getSampleMap()->getValueTree().getChild (2).setProperty ("RRGroup", 3, nullptr);
    ASSERT_TRUE (t.rig.settleAfterMessages());
    EXPECT_EQ (collector.getNumRebuilds(), rebuilds + 1);
    EXPECT_FALSE (collector.getSoundsOfGroup (2).contains (moved));
    EXPECT_TRUE (collector.getSoundsOfGroup (3).contains (moved));

    t.sampler->getSampleMap()->getValueTree().getChild (3).setProperty ("Volume", -6, nullptr);
    ASSERT_TRUE (t.rig.settleAfterMessages());
    EXPECT_EQ (collector.getNumRebuilds(), rebuilds + 1);

    // A current group above the groups built (the amount grew, no rebuild yet) starts nothing.
    t.sampler->setAttribute (ModulatorSampler::RRGroupAmount, 6.0f, juce::dontSendNotification);
    ASSERT_TRUE (t.rig.settle());
    ASSERT_TRUE (t.sampler->setCurrentRRGroup (5));
    EXPECT_EQ (collector.getNumGroups(), 4);
    EXPECT_EQ (collect (noteOnEvent (60)).size(), 0);
    t.rig.play ({ 60 }, t.rig.block, false);
    EXPECT_EQ (t.sampler->getNumActiveVoices(), 0);
}

TEST (SamplerNoteOn, TheGroupCollectorCountsAtMost255SoundsAndAllocatesNothing)
{
    NoteRig t (std::vector<Layer> (300, Layer { 1 }), 16);
    t.start();
    auto& collector = sortByGroup (t);

    int allocations = 0;
    SoundStack stack;
    {
        test::ScopedAllocationCount count;
        for (int i = 0; i < 16; ++i)
        {
            stack.clear();
            collector.collectSounds (noteOnEvent (30 + i), stack);
        }
        allocations = test::allocationCount.load();
    }

    EXPECT_EQ (stack.size(), 255);
    EXPECT_EQ (allocations, 0);
}

TEST (SamplerNoteOn, SoundsLeaveTheGroupCollectorSafelyWhileNotesPlay)
{
    std::vector<Layer> layers;
    for (int g = 1; g <= 8; ++g)
        for (int k = 0; k < 4; ++k)
            layers.push_back ({ g, 0, 40 + 10 * k, 49 + 10 * k });

    NoteRig t (layers, 16, 256);
    t.start();
    t.rig.setOffline (false);
    auto& collector = sortByGroup (t);

    std::atomic<bool> stop { false };
    std::thread render ([&] {
        for (int b = 0; ! stop.load(); ++b)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (b * 7) % 40, (juce::uint8) 100), 0);
            if (b % 3 == 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + ((b - 2) * 7) % 40), 0);
            t.rig.audio->block (t.rig.block, midi);
        }
    });

    auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); };
    auto tree = t.sampler->getSampleMap()->getValueTree();

    for (int i = 0; i < 20; ++i)
    {
        tree.removeChild (i % tree.getNumChildren(), nullptr);
        pump();
        if (i % 3 == 0)
            tree.getChild (0).setProperty ("RRGroup", 1 + i % 8, nullptr);
        pump();
    }

    for (int i = 0; i < 20; ++i)
        pump();

    stop = true;
    render.join();
    ASSERT_TRUE (t.rig.settleAfterMessages());

    // The groups hold exactly the sounds that are left.
    ASSERT_EQ (t.sampler->getNumSamplerSounds(), 12);
    int grouped = 0;
    for (int g = 1; g <= collector.getNumGroups(); ++g)
        for (auto* s : collector.getSoundsOfGroup (g))
        {
            ++grouped;
            bool found = false;
            for (int i = 0; i < t.sampler->getNumSamplerSounds(); ++i)
                found = found || t.sampler->getSamplerSound (i) == s;
            EXPECT_TRUE (found);
        }
    EXPECT_EQ (grouped, 12);
}

//==============================================================================
TEST (SamplerNoteOn, RegularExpressionsReplaceAddToOrRemoveFromTheSelection)
{
    const char* const names[] = { "Soft_C3", "Loud_C3", "Soft_D3", "Release_C3", "Release_D3_add:x", "ADD:x_E3" };
    std::vector<Layer> layers;
    for (auto* n : names)
        layers.push_back ({ 1, 0, 0, 127, n });

    NoteRig t (layers);
    t.start();
    ASSERT_EQ (t.sampler->getNumSamplerSounds(), 6);

    struct Case { std::vector<int> before; const char* expression; std::vector<int> after; };
    const Case cases[] = {
        { {}, "Soft_C3", { 0 } },
        { { 2 }, "Soft_C3", { 0 } },                 // replaces
        { { 2 }, "add:_C3", { 2, 0, 1, 3 } },        // appends in sound order
        { { 0, 3 }, "add:_C3", { 0, 3, 1 } },        // selected sounds stay where they are
        { { 0, 3, 4 }, "sub:Release", { 0 } },
        { { 0 }, "sub:Release", { 0 } },             // unselected matches are left alone
        { { 1 }, "ADD:x", { 5 } },                   // prefixes are case-sensitive
        { { 4, 5 }, "sub:add:x", { 5 } },            // removes what matches "add:x"
        { { 1 }, "[", {} },                          // invalid: the clearing stays
        { { 1 }, "add:[", { 1 } },                   // invalid: unchanged
        { { 1 }, "", { 0, 1, 2, 3, 4, 5 } },         // the empty pattern matches every name
    };

    for (const auto& c : cases)
    {
        ModulatorSampler::SoundSelection selection;
        for (const int i : c.before)
            selection.addToSelection (t.sampler->getSamplerSound (i));

        ModulatorSampler::selectSoundsByRegex (c.expression, *t.sampler, selection);

        std::vector<int> after;
        for (auto& s : selection)
            for (int i = 0; i < 6; ++i)
                if (t.sampler->getSamplerSound (i) == s.get())
                    after.push_back (i);

        EXPECT_EQ (after, c.after) << c.expression;
    }
}
} // namespace SamplerNoteOnTest
