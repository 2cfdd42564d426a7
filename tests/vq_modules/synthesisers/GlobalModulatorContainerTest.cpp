// The global modulator container and the global modulators that read it, rendered in a tree with
// the container first: readers sit in the gain chain of a generator whose voices are a constant
// 1.0, so its audio is the generator gain times the reader's values.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "vq_core/factory/Constrainers.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"
#include "vq_modules/modulators/global/GlobalModulators.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace globalModulatorContainerTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// Tests divide the rendered audio by this to get the modulation value back. Being a power of two,
// it makes the division exact, which is why one test can compare the quotient with 1.0 by
// equality.
constexpr float readerGain = 0.25f; // a plain generator's gain

// Shared fixture. One LFO and one velocity modulator sit in the container, and tests hang global
// readers into the gain chain of the generator behind it. render() plays one block, after which
// stored() shows what the container wrote for that block, so a test can hold audio and source
// values side by side.
struct GlobalTree
{
    GlobalTree()
    {
        mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        root = mc.root.get();
        root->prepareToPlay (44100.0, 512);

        container = new GlobalModulatorContainer (&mc, "Global Modulator Container", 16);
        // The container joins the root before the reader does, so the values of a block are stored
        // by the time the reader's gain chain asks for them.
        root->getHandler()->add (container, nullptr);

        lfo = new LfoModulator (&mc, "LFO", Modulation::Mode::Gain);
        // Fade-in and smoothing would bend the sine or delay it. At zero both leave the plain 7 Hz
        // sweep, which moves about 0.08 of a cycle per 512-sample block.
        lfo->setAttribute (LfoModulator::FadeIn, 0.0f, juce::dontSendNotification);
        lfo->setAttribute (LfoModulator::SmoothingTime, 0.0f, juce::dontSendNotification);
        lfo->setAttribute (LfoModulator::Frequency, 7.0f, juce::dontSendNotification);
        addToContainer (lfo);

        velocity = new VelocityModulator (&mc, "Velocity", 16, Modulation::Mode::Gain);
        addToContainer (velocity);

        reader = new ovra::test::SineSynth (&mc, "Reader", 8, true);
        // Has to come before the lookup of child processor 0 below: the gain chain's envelope is
        // expected to be there, and the result of the cast is used without a null check.
        reader->addProcessorsWhenEmpty();
        root->getHandler()->add (reader, nullptr);

        auto* env = dynamic_cast<SimpleEnvelope*> (reader->getGainModulatorChain()->getChildProcessor (0));
        // With no attack and no release the envelope adds no ramp of its own, so the audio stays
        // the gain times the reader's values.
        env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
        env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
    }

    void addToContainer (Modulator* m) { container->getGainModulatorChain()->getHandler()->add (m, nullptr); }

    // Puts a reader of type T into the reader generator's gain chain and then connects it by a
    // "container:modulator" text. An empty text leaves it unconnected. The returned pointer is
    // good for as long as the modulator stays in the chain.
    template <class T>
    T* addReader (const juce::String& connection)
    {
        T* g;

        // Voice-start kinds take a voice count in their constructor, here the same 8 as the
        // generator's; time-variant kinds have no such argument. The choice is made at compile
        // time because each type offers just one of the two signatures.
        if constexpr (std::is_base_of_v<VoiceStartModulator, T>)
            g = new T (&mc, "Global", 8, Modulation::Mode::Gain);
        else
            g = new T (&mc, "Global", Modulation::Mode::Gain);

        reader->getGainModulatorChain()->getHandler()->add (g, nullptr);
        g->connectToGlobalModulator (connection);
        return g;
    }

    // Renders one block of 512 samples with the given events and returns the left channel. Without
    // events the notes already held play on, so successive calls form a continuous stream.
    std::vector<float> render (std::initializer_list<OvraEvent> list = {})
    {
        // The buffer is a member and keeps its events between calls; without clearing it, the
        // notes of the block before would start again.
        events.clear();

        for (auto& e : list)
            events.addEvent (e);

        juce::AudioSampleBuffer out (2, 512);
        out.clear();
        root->renderNextBlockWithModulators (out, events);
        return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + 512);
    }

    /** The container's stored control values of a modulator's latest block, or null. */
    const float* stored (Processor* m) { return container->getGlobalModulatorStore()->getModulationValues (container->getGlobalModulatorStore()->getSerial (m), 0); }

    // Owns the tree through its root. The raw pointers below are borrowed from that tree, so a
    // test that removes the reader has to reset its pointer as well.
    SynthTestMainController mc;
    ModulatorSynthChain* root = nullptr;
    GlobalModulatorContainer* container = nullptr;
    LfoModulator* lfo = nullptr;
    VelocityModulator* velocity = nullptr;
    ovra::test::SineSynth* reader = nullptr;
    OvraEventBuffer events;
};

// A note-on at sample 0 of the block. The id is what a later note-off must repeat to end this very
// note.
OvraEvent noteAt (int note, int velocity, int id) { return SynthTree::noteOn (note, 0, id, 1, velocity); }
} // namespace

TEST (GlobalModulatorContainer, IsASilentContainerWithItsOwnChain)
{
    GlobalTree t;
    auto& c = *t.container;

    EXPECT_EQ (c.getType().toString(), "GlobalModulatorContainer");
    EXPECT_EQ (c.getGainModulatorChain()->getId(), "Global Modulators");
    EXPECT_EQ (c.getGainModulatorChain()->getColour().getARGB(), 0xff88a3a8u);
    EXPECT_TRUE (c.isChainDisabled (ModulatorSynth::PitchModulation));
    EXPECT_TRUE (c.isChainDisabled (ModulatorSynth::EffectChain));
    EXPECT_FALSE (c.isChainDisabled (ModulatorSynth::MidiProcessor));

    auto* f = c.getGainModulatorChain()->getFactoryType();
    // Readers are refused in the container's own chain, so a global modulator can't take its
    // values from the container it sits in; ordinary sources such as the LFO are let in.
    for (const char* type : { "GlobalVoiceStartModulator", "GlobalStaticTimeVariantModulator", "GlobalTimeVariantModulator" })
        EXPECT_FALSE (f->allowType (type)) << type;
    EXPECT_TRUE (f->allowType ("LFO"));

    // Its voices live for one sub-block and make no sound.
    t.reader->setBypassed (true);
    // Two notes start in the first block and no note-off follows in any of the four, yet no voice
    // may be left over after a block.
    for (int b = 0; b < 4; ++b)
    {
        const auto out = t.render (b == 0 ? std::initializer_list<OvraEvent> { noteAt (60, 100, 1), noteAt (64, 90, 2) }
                                          : std::initializer_list<OvraEvent> {});
        for (auto v : out)
            ASSERT_EQ (v, 0.0f);
        EXPECT_EQ (c.getNumActiveVoices(), 0);
    }
}

TEST (GlobalModulatorContainer, SubBlocksWriteTheirControlPositionsOnly)
{
    GlobalTree t;
    // Fetched once and read again after both the segment and the full render, so the test also
    // relies on the entry keeping its place in memory.
    const float* values = t.stored (t.lfo);
    ASSERT_NE (values, nullptr);

    // One control value covers 8 samples: 100 / 8 gives first position 12 and 60 / 8 gives 7
    // values, both rounded down. Nothing has been rendered yet, so the neighbours 11 and 19 must
    // still hold their initial zeros.
    t.container->prepareSegment (100, 60); // control positions 12 to 18

    EXPECT_EQ (values[11], 0.0f);
    for (int i = 12; i <= 18; ++i)
        EXPECT_GT (values[i], 0.5f) << i;
    EXPECT_EQ (values[19], 0.0f);

    // A bypassed source gives 1.0 everywhere in its entry.
    t.lfo->setBypassed (true);
    // A whole block this time: 512 samples fill all 64 control values.
    t.render();
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (values[i], 1.0f) << i;

    // An envelope gets no entry.
    auto* env = new SimpleEnvelope (&t.mc, "Envelope", 16, Modulation::Mode::Gain);
    t.addToContainer (env);
    // The store answers for an unknown source in two ways: a null pointer for block values, which
    // callers must check, and a neutral 1.0 for the voice-start value, which leaves a gain as it
    // is.
    EXPECT_EQ (t.stored (env), nullptr);
    EXPECT_EQ (t.container->getGlobalModulatorStore()->getVoiceStartValue (t.container->getGlobalModulatorStore()->getSerial (env), 60), 1.0f);
}

TEST (GlobalModulators, TimeVariantReaderReproducesTheContainersLfo)
{
    struct Case { bool useTable; bool inverted; };

    // The two cases take a plain pass-through and the combination of table and inversion, each in
    // a fresh tree so that the LFO starts from the same phase.
    for (const auto c : { Case { false, false }, Case { true, true } })
    {
        GlobalTree t;
        auto* g = t.addReader<GlobalTimeVariantModulator> ("Global Modulator Container:LFO");
        ASSERT_TRUE (g->isConnected());
        g->setAttribute (GlobalModulator::UseTable, c.useTable ? 1.0f : 0.0f, juce::dontSendNotification);
        g->setAttribute (GlobalModulator::Inverted, c.inverted ? 1.0f : 0.0f, juce::dontSendNotification);

        auto* table = g->getTable (0);
        // Pulls the end point down to 0.5, so a reader that skipped the table would give clearly
        // different values near the top of the sweep.
        table->setTablePoint (1, 1.0f, 0.5f, 0.5f); // a shallower table than the identity
        table->fillLookUpTable();

        // The calculation the reader is held to: table first, inversion second. The index is cut
        // off, not rounded: 0.6 * 127 = 76.2 reads entry 76, and the inverted result is 1 minus
        // that entry.
        auto expectedOf = [&] (float s)
        {
            float v = c.useTable ? table->getReadPointer()[(int) (s * 127.0f)] : s;
            return c.inverted ? 1.0f - v : v;
        };

        // Carries the last control value of one block over to the next, where it is heard at
        // sample 0.
        float previous = 0.0f;

        // A newly prepared modulator's intensity ramps up over its first 50 ms (4.3 blocks), so
        // the reader's values are compared from the sixth block on.
        for (int b = 0; b < 10; ++b)
        {
            // The note is held from the first block on with no note-off, so one voice sounds
            // through all ten blocks.
            const auto out = t.render (b == 0 ? std::initializer_list<OvraEvent> { noteAt (60, 100, 1) } : std::initializer_list<OvraEvent> {});
            const float* s = t.stored (t.lfo);

            if (b < 5)
            {
                // Kept up to date in the blocks that aren't compared too.
                previous = expectedOf (s[63]);
                continue;
            }

            // Each control value is reached 8 samples after its own begins; the first sample
            // of a block still holds the last value of the block before.
            for (int k = 1; k < 64; ++k)
                ASSERT_NEAR (out[(size_t) (8 * k)] / readerGain, expectedOf (s[k - 1]), 2e-6f) << "block " << b << " value " << k;

            // Sample 0 of the sixth block belongs to a value from the fifth, which isn't compared,
            // so the check across the block border starts one block later.
            if (b > 5)
            {
                ASSERT_NEAR (out[0] / readerGain, previous, 2e-6f) << "block " << b;
            }

            // The loop above ends with k = 63, sample 504 against s[62]. The remaining s[63] is
            // due 8 samples later, at sample 512, which is sample 0 of the next block.
            previous = expectedOf (s[63]);
        }
    }
}

TEST (GlobalModulators, VoiceStartReadersTakeTheContainersLatestNoteOn)
{
    GlobalTree t;
    auto* g = t.addReader<GlobalVoiceStartModulator> ("Global Modulator Container:Velocity");
    auto* s = t.addReader<GlobalStaticTimeVariantModulator> ("Global Modulator Container:LFO");

    // The container stores the velocity under the note number, and the generator's voice picks it
    // up as it starts in the same block: 100 / 127 is about 0.787.
    t.render ({ noteAt (60, 100, 1) });
    EXPECT_FLOAT_EQ (g->getVoiceValue (0), 100.0f / 127.0f);

    t.render ({ SynthTree::noteOff (60, 0, 1) });
    t.render ({ noteAt (60, 50, 2) });
    // The second note need not land in voice 0 again, so the voice that really started is asked
    // for.
    const int voice = t.reader->getLastStartedVoice()->getVoiceIndex();
    EXPECT_FLOAT_EQ (g->getVoiceValue (voice), 50.0f / 127.0f);

    // A note the container never played reads 0; one beyond MIDI's range 1.0.
    EXPECT_EQ (g->computeVoiceStartValue (noteAt (61, 100, 3)), 0.0f);
    EXPECT_EQ (g->computeVoiceStartValue (OvraEvent (OvraEvent::Type::NoteOn, 128, 100, 1)), 1.0f);

    // The static kind reads the source's last value: the first the container stored this block.
    EXPECT_EQ (s->computeVoiceStartValue (noteAt (60, 100, 4)), t.lfo->lastValue);
    // No render has happened since the last note, so the stored block and the LFO's last value
    // still belong together.
    EXPECT_EQ (t.lfo->lastValue, t.stored (t.lfo)[0]);

    // Table and inversion: a source value of 1.0 reads entry 127, its ruler moves to the end.
    t.render ({ noteAt (62, 127, 5) });
    g->setAttribute (GlobalModulator::UseTable, 1.0f, juce::dontSendNotification);
    g->setAttribute (GlobalModulator::Inverted, 1.0f, juce::dontSendNotification);
    const float entry = g->getTable (0)->getReadPointer()[127];
    EXPECT_FLOAT_EQ (g->computeVoiceStartValue (noteAt (62, 127, 6)), 1.0f - entry);
    // Depends on the call above, which sends the table position as a side effect of computing the
    // value.
    EXPECT_EQ (g->getTableChangeBroadcaster().getLastIndex(), 1.0f);
}

TEST (GlobalModulators, SourceValuesOutsideTheRangeReadTheTableEnds)
{
    GlobalTree t;
    auto* s = t.addReader<GlobalStaticTimeVariantModulator> ("Global Modulator Container:LFO");
    s->setAttribute (GlobalModulator::UseTable, 1.0f, juce::dontSendNotification);
    const float* table = s->getTable (0)->getReadPointer();

    // An LFO in additive use can leave 0 .. 1; the reader clamps the table index.
    for (float v : { -3.0f, 7.5f })
    {
        // Written straight into the LFO with no render afterwards, since a render would overwrite
        // it. Unclamped, -3.0 * 127 would index entry -381 and 7.5 * 127 entry 952, both outside
        // the 128 entries.
        t.lfo->lastValue = v;
        EXPECT_EQ (s->computeVoiceStartValue (noteAt (60, 100, 1)), v < 0.0f ? table[0] : table[127]);
    }
}

TEST (GlobalModulators, UnconnectedAndDeletedSourcesGiveOne)
{
    GlobalTree t;
    auto* tv = t.addReader<GlobalTimeVariantModulator> ("Global Modulator Container:LFO");
    auto* vs = t.addReader<GlobalVoiceStartModulator> ("Global Modulator Container:Velocity");

    // Inversion is switched on so that the neutral value can be told apart: a reader that inverted
    // its fallback would give 1 - 1 = 0 and silence the generator.
    for (auto* g : std::initializer_list<GlobalModulator*> { tv, vs })
    {
        dynamic_cast<Processor*> (g)->setAttribute (GlobalModulator::Inverted, 1.0f, juce::dontSendNotification);
        ASSERT_TRUE (g->isConnected());
    }

    t.render ({ noteAt (60, 100, 1) });
    EXPECT_FLOAT_EQ (vs->computeVoiceStartValue (noteAt (60, 100, 2)), 1.0f - 100.0f / 127.0f);

    t.render ({ SynthTree::noteOff (60, 0, 1) });

    // Delete both sources: the readers give 1.0 (inversion no longer applies), also when new
    // modulators take their place.
    auto* chain = t.container->getGainModulatorChain();
    // Removal comes first and the replacements follow under the same names. A reader that looked
    // its source up by name or by a reused address would silently attach itself to the new one.
    chain->getHandler()->remove (t.lfo);
    chain->getHandler()->remove (t.velocity);
    t.addToContainer (new LfoModulator (&t.mc, "LFO", Modulation::Mode::Gain));
    t.addToContainer (new VelocityModulator (&t.mc, "Velocity", 16, Modulation::Mode::Gain));

    EXPECT_FALSE (tv->isConnected());
    EXPECT_FALSE (vs->isConnected());

    // The block with the note-on is thrown away and the one after it is checked, where every
    // sample must be exactly neutral.
    t.render ({ noteAt (64, 100, 3) });
    const auto out = t.render();
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i] / readerGain, 1.0f) << i;
    EXPECT_EQ (vs->computeVoiceStartValue (noteAt (64, 100, 4)), 1.0f);

    // Connection texts: the container alone sets no source; an unknown container changes nothing.
    auto* other = t.addReader<GlobalTimeVariantModulator> ("Global Modulator Container");
    EXPECT_EQ (other->getConnectedContainer(), t.container);
    EXPECT_FALSE (other->isConnected());

    // From a working connection, neither a text with an unknown container nor an empty text may
    // disconnect the reader; deleting the source does, as shown above.
    other->connectToGlobalModulator ("Global Modulator Container:LFO");
    ASSERT_TRUE (other->isConnected());
    other->connectToGlobalModulator ("Nowhere:LFO");
    EXPECT_TRUE (other->isConnected());
    other->connectToGlobalModulator ("");
    EXPECT_TRUE (other->isConnected());
}

TEST (GlobalModulators, AttributesAndStoredState)
{
    GlobalTree t;
    auto* vs = t.addReader<GlobalVoiceStartModulator> ("");
    auto* st = t.addReader<GlobalStaticTimeVariantModulator> ("");
    auto* tv = t.addReader<GlobalTimeVariantModulator> ("");

    // "UseTable" at 0.3: on for the voice-start and time-variant kinds, off for the static kind.
    struct Case { Processor* p; GlobalModulator* g; bool on; int type; };
    for (const auto& c : { Case { vs, vs, true, 0 }, Case { st, st, false, 2 }, Case { tv, tv, true, 1 } })
    {
        c.p->setAttribute (GlobalModulator::UseTable, 0.3f, juce::dontSendNotification);
        // The kinds differ in their threshold for "UseTable", so 0.3 tells them apart. "Inverted"
        // is alike in all three: 0.5 still counts as off.
        EXPECT_EQ (c.g->isUsingTable(), c.on) << c.p->getType().toString();
        EXPECT_EQ (c.g->getModulatorType(), c.type);
        EXPECT_EQ (c.p->getAttribute (2), -1.0f);
        c.p->setAttribute (GlobalModulator::Inverted, 0.5f, juce::dontSendNotification);
        EXPECT_FALSE (c.g->isInverted());
    }

    tv->connectToGlobalModulator ("Global Modulator Container:LFO");
    tv->setAttribute (GlobalModulator::Inverted, 1.0f, juce::dontSendNotification);
    const auto tree = tv->exportAsValueTree();
    // The connection is saved as text, so a restored reader can look its source up again in the
    // tree it lands in.
    EXPECT_EQ (tree.getProperty ("Connection").toString(), "Global Modulator Container:LFO");
    EXPECT_TRUE ((bool) tree.getProperty ("Inverted"));
    EXPECT_TRUE (tree.hasProperty ("TableData"));

    // Starts without a connection, so the one found after the restore can come from the state
    // alone.
    auto* restored = t.addReader<GlobalTimeVariantModulator> ("");
    restored->restoreFromValueTree (tree);
    EXPECT_TRUE (restored->isConnected());
    EXPECT_TRUE (restored->isInverted());

    // An empty "Connection" keeps the connection there is.
    auto empty = tree.createCopy();
    // Set on a deep copy; changing a plain ValueTree handle would alter the exported state itself.
    empty.setProperty ("Connection", "", nullptr);
    restored->restoreFromValueTree (empty);
    EXPECT_TRUE (restored->isConnected());

    EXPECT_TRUE (NoGlobalEnvelopeConstrainer().allowType ("GlobalTimeVariantModulator"));
}

TEST (GlobalModulators, RenderingAllocatesNothing)
{
    GlobalTree t;
    t.addReader<GlobalTimeVariantModulator> ("Global Modulator Container:LFO")->setAttribute (GlobalModulator::UseTable, 1.0f, juce::dontSendNotification);
    t.addReader<GlobalVoiceStartModulator> ("Global Modulator Container:Velocity")->setAttribute (GlobalModulator::UseTable, 1.0f, juce::dontSendNotification);
    t.addReader<GlobalStaticTimeVariantModulator> ("Global Modulator Container:LFO");

    // The reader also has LFOs of its own, playing steps and the custom table.
    for (int w : { (int) LfoModulator::Steps, (int) LfoModulator::Custom, (int) LfoModulator::Random })
    {
        auto* l = new LfoModulator (&t.mc, "Own " + juce::String (w), Modulation::Mode::Gain);
        l->setAttribute (LfoModulator::WaveFormType, (float) w, juce::dontSendNotification);
        // At 40 Hz a cycle lasts about 1100 samples, so the 40 counted blocks run through some 18
        // cycles and pass the step and random changes many times.
        l->setAttribute (LfoModulator::Frequency, 40.0f, juce::dontSendNotification);
        t.reader->getGainModulatorChain()->getHandler()->add (l, nullptr);
    }

    // The container's LFO drives two attributes of the reader as well.
    ASSERT_TRUE (t.lfo->addParameterTarget (t.reader, ModulatorSynth::Balance, -1.0f, 1.0f).wasOk());
    ASSERT_TRUE (t.lfo->addParameterTarget (t.reader, ModulatorSynth::Gain, 0.1f, 0.3f).wasOk());

    // A first block outside the count, so that one-time work at the first render or first note
    // isn't counted.
    t.render ({ noteAt (60, 100, 1) });

    // Separate buffers, made before counting starts: the fixture's render() creates a buffer and a
    // vector on each call and would spoil the count.
    juce::AudioSampleBuffer out (2, 512);
    OvraEventBuffer events;
    // Counting begins here, so anything that allocates during setup has to stay above this line.
    ScopedAllocationCount count;

    for (int b = 0; b < 40; ++b)
    {
        // Notes cycle through 60 to 64, each starting at sample 64 and ending at 256 with a
        // matching id. In the first pass note 60 starts again while the one from the block before
        // the count, id 1, is still held.
        const int note = 60 + b % 5;
        events.clear();
        events.addEvent (SynthTree::noteOn (note, 64, 2 + b, 1, 90));
        events.addEvent (SynthTree::noteOff (note, 256, 2 + b));
        out.clear();
        t.root->renderNextBlockWithModulators (out, events);
    }

    EXPECT_EQ (allocationCount.load(), 0);
}

// Checks the mapping from source to attribute over several LFO cycles, then that the attribute is
// left alone once the source is bypassed or the target removed.
TEST (ParameterTargets, AnLfoInTheContainerMovesItsTargetsInARender)
{
    // The reader's gain allows -16 .. 16: a range beyond that is clipped where the value enters.
    struct Case { const char* name; float minimum, maximum; };

    for (const auto c : { Case { "plain", 0.2f, 0.8f }, Case { "inverted", 1.0f, 0.0f }, Case { "beyond the attribute", 0.0f, 40.0f } })
    {
        GlobalTree t;
        t.reader->setBypassed (true); // only the attribute counts here
        ASSERT_TRUE (t.lfo->addParameterTarget (t.reader, ModulatorSynth::Gain, c.minimum, c.maximum).wasOk()) << c.name;
        EXPECT_TRUE (t.lfo->hasParameterTarget (t.reader, ModulatorSynth::Gain));
        EXPECT_FALSE (t.lfo->hasParameterTarget (t.reader, ModulatorSynth::Balance));

        float lowest = 1e9f, highest = -1e9f;

        for (int b = 0; b < 40; ++b)
        {
            t.render();
            const float value = t.stored (t.lfo)[0];
            // The attribute moves once per block, by the block's first control value. For a value
            // of 0.5 the cases give 0.2 + 0.5 * 0.6 = 0.5, then 1 - 0.5 = 0.5, and 0.5 * 40 = 20,
            // which is clipped to 16. A minimum above the maximum simply turns the direction
            // round.
            const float expected = juce::jlimit (-16.0f, 16.0f, c.minimum + value * (c.maximum - c.minimum));
            ASSERT_FLOAT_EQ (t.reader->getAttribute (ModulatorSynth::Gain), expected) << c.name << " block " << b;
            lowest = juce::jmin (lowest, value);
            highest = juce::jmax (highest, value);
        }

        // Three cycles of a 7 Hz sine: the source swept its whole range.
        EXPECT_LT (lowest, 0.05f) << c.name;
        EXPECT_GT (highest, 0.95f) << c.name;

        // Bypassed, or without the target, the attribute stays where it was.
        const float held = t.reader->getAttribute (ModulatorSynth::Gain);
        t.lfo->setBypassed (true);
        for (int b = 0; b < 6; ++b)
            t.render();
        EXPECT_EQ (t.reader->getAttribute (ModulatorSynth::Gain), held) << c.name;

        // The bypass is lifted before the target goes, so that the attribute standing still can
        // only be due to the missing target. The second removal finds nothing and must say so.
        t.lfo->setBypassed (false);
        EXPECT_TRUE (t.lfo->removeParameterTarget (t.reader, ModulatorSynth::Gain));
        EXPECT_FALSE (t.lfo->removeParameterTarget (t.reader, ModulatorSynth::Gain));
        for (int b = 0; b < 6; ++b)
            t.render();
        EXPECT_EQ (t.reader->getAttribute (ModulatorSynth::Gain), held) << c.name;
    }
}

TEST (ParameterTargets, RefusedTargetsAndADrivenProcessorThatGoes)
{
    GlobalTree t;
    auto& lfo = *t.lfo;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { const char* name; Processor* p; int attribute; float minimum, maximum; };
    // Each row breaks one rule and leaves the rest valid, so a row that is accepted points to the
    // check that failed. Refused calls must also leave the list empty.
    const Case refused[] = {
        { "no processor", nullptr, 0, 0.0f, 1.0f },
        { "itself", t.lfo, LfoModulator::Frequency, 0.0f, 1.0f },
        { "negative attribute", t.reader, -1, 0.0f, 1.0f },
        { "attribute beyond the processor's", t.reader, 1000000, 0.0f, 1.0f },
        { "NaN", t.reader, ModulatorSynth::Gain, nan, 1.0f },
        { "infinite", t.reader, ModulatorSynth::Gain, 0.0f, inf },
    };

    for (const auto& c : refused)
        EXPECT_TRUE (lfo.addParameterTarget (c.p, c.attribute, c.minimum, c.maximum).failed()) << c.name;

    EXPECT_EQ (lfo.getNumParameterTargets(), 0);

    // The same attribute again takes the new range; the list is bounded.
    ASSERT_TRUE (lfo.addParameterTarget (t.reader, ModulatorSynth::Gain, 0.0f, 1.0f).wasOk());
    // Minimum and maximum are equal, so the attribute must read 0.5 wherever the LFO stands. That
    // shows the second range replaced the first instead of being added.
    ASSERT_TRUE (lfo.addParameterTarget (t.reader, ModulatorSynth::Gain, 0.5f, 0.5f).wasOk());
    EXPECT_EQ (lfo.getNumParameterTargets(), 1);
    t.render();
    EXPECT_FLOAT_EQ (t.reader->getAttribute (ModulatorSynth::Gain), 0.5f);

    std::vector<LfoModulator*> others;
    // Starts at 1 because the gain target already takes one place. Each further target needs a
    // processor of its own, as the same attribute on the same processor would only replace its
    // range.
    for (int i = 1; i < ParameterTargetList::maxTargets; ++i)
    {
        auto* other = new LfoModulator (&t.mc, "Driven " + juce::String (i), Modulation::Mode::Gain);
        t.reader->getGainModulatorChain()->getHandler()->add (other, nullptr);
        ASSERT_TRUE (lfo.addParameterTarget (other, LfoModulator::PhaseOffset, 0.0f, 1.0f).wasOk()) << i;
        others.push_back (other);
    }

    auto* oneTooMany = new LfoModulator (&t.mc, "One too many", Modulation::Mode::Gain);
    t.reader->getGainModulatorChain()->getHandler()->add (oneTooMany, nullptr);
    EXPECT_TRUE (lfo.addParameterTarget (oneTooMany, LfoModulator::PhaseOffset, 0.0f, 1.0f).failed());
    EXPECT_EQ (lfo.getNumParameterTargets(), ParameterTargetList::maxTargets);

    // A driven processor deleted between renders is forgotten before it goes (the address
    // sanitizer build would see a write into it).
    auto* gone = others[3];
    t.reader->getGainModulatorChain()->getHandler()->remove (gone);
    EXPECT_EQ (lfo.getNumParameterTargets(), ParameterTargetList::maxTargets - 1);
    for (int b = 0; b < 4; ++b)
        t.render();

    // The whole driven generator goes with its modulators.
    t.root->getHandler()->remove (t.reader);
    // The generator is gone, so the fixture's pointer would dangle.
    t.reader = nullptr;
    EXPECT_EQ (lfo.getNumParameterTargets(), 0);
    t.render();
}

TEST (ParameterTargets, TargetsTravelWithTheStateAndDamagedEntriesAreLeftOut)
{
    GlobalTree t;
    ASSERT_TRUE (t.lfo->addParameterTarget (t.reader, ModulatorSynth::Gain, 0.25f, 0.75f).wasOk());
    ASSERT_TRUE (t.lfo->addParameterTarget (t.reader, ModulatorSynth::Balance, -1.0f, 1.0f).wasOk());
    auto state = t.lfo->exportAsValueTree();

    // A copy restored before the driven generator exists finds it once the restore is over.
    GlobalTree u;
    u.root->getHandler()->remove (u.reader);
    u.reader = nullptr;
    u.lfo->restoreFromValueTree (state);
    // Targets whose processor can't be found yet still count, so they aren't lost from the list
    // while they wait.
    EXPECT_EQ (u.lfo->getNumParameterTargets(), 2);

    // Built under the same name as before, since the stored targets name their processor by its
    // id.
    u.reader = new ovra::test::SineSynth (&u.mc, "Reader", 8, true);
    u.reader->addProcessorsWhenEmpty();
    u.root->getHandler()->add (u.reader, nullptr);
    EXPECT_FALSE (u.lfo->hasParameterTarget (u.reader, ModulatorSynth::Gain)) << "not yet looked for";

    // The search for waiting targets runs from the message loop, so it needs a turn before the
    // targets can be found.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (u.lfo->hasParameterTarget (u.reader, ModulatorSynth::Gain));
    EXPECT_TRUE (u.lfo->hasParameterTarget (u.reader, ModulatorSynth::Balance));
    u.render();
    // The range 0.25 to 0.75 has a width of 0.5: a stored value of 0.5 sets the gain to 0.5.
    EXPECT_FLOAT_EQ (u.reader->getAttribute (ModulatorSynth::Gain), 0.25f + 0.5f * u.stored (u.lfo)[0]);
    // Exporting again must give the same entries, so waiting and being found late changes neither
    // ids nor ranges.
    EXPECT_EQ (u.lfo->exportAsValueTree().getChildWithName ("ParameterTargets").toXmlString(),
               state.getChildWithName ("ParameterTargets").toXmlString());

    // Damaged entries: no id, ranges that are not finite, indices out of range, entries beyond
    // the bound (5 + 28 of them), an attribute the processor does not have, the modulator itself,
    // and the same attribute more than once.
    auto list = state.getChildWithName ("ParameterTargets");
    // Takes loosely typed values so that an entry can hold what an export wouldn't write, such as
    // an index of 1e12.
    auto entry = [] (const juce::var& id, const juce::var& index, const juce::var& lo, const juce::var& hi)
    {
        juce::ValueTree e ("Target");
        e.setProperty ("ProcessorId", id, nullptr);
        e.setProperty ("ParameterIndex", index, nullptr);
        e.setProperty ("Min", lo, nullptr);
        e.setProperty ("Max", hi, nullptr);
        return e;
    };

    list.appendChild (entry ("", 0, 0.0, 1.0), nullptr);
    list.appendChild (entry ("Reader", 0, std::numeric_limits<double>::quiet_NaN(), 1.0), nullptr);
    // Finite as a double, but beyond the range of a float, so it turns infinite once narrowed; a
    // check made on the double alone would let it through.
    list.appendChild (entry ("Reader", 0, 0.0, 1e300), nullptr);
    list.appendChild (entry ("Reader", -3, 0.0, 1.0), nullptr);
    list.appendChild (entry ("Reader", 1e12, 0.0, 1.0), nullptr);
    // This entry and the next are well formed and pass the restore. They can be refused only once
    // the processor is known, and so show up as separate console lines.
    list.appendChild (entry ("Reader", 5000, 0.0, 1.0), nullptr);
    list.appendChild (entry ("LFO", 0, 0.0, 1.0), nullptr);
    // Fills the list beyond its bound. Two good entries, these 40 and the two before them make 44
    // well-formed ones; with 28 over the bound, 16 are kept, 12 of them on this attribute.
    for (int i = 0; i < 40; ++i)
        list.appendChild (entry ("Reader", ModulatorSynth::KillFadeTime, 0.0, 1.0), nullptr);

    // Empties the console queue and joins its lines, so each call returns just what was written
    // since the one before.
    auto takeConsole = [&u]
    {
        juce::StringArray texts;
        MainController::CodeHandler::ConsoleMessage m;

        while (u.mc.getConsoleHandler().popMessage (m))
            texts.add (m.text);

        return texts.joinIntoString ("\n");
    };

    // (The message loop would hand the console lines on: the processors are looked for at once,
    // as a change of the container's chain does.)
    takeConsole();
    u.lfo->restoreFromValueTree (state);
    u.container->resolveParameterTargets();

    const auto console = takeConsole();
    EXPECT_TRUE (console.contains ("LFO: 33 stored parameter target(s) left out")) << console;
    EXPECT_TRUE (console.contains ("Reader 5000 is left out: no such attribute")) << console;
    EXPECT_TRUE (console.contains ("LFO 0 is left out: a modulator can't drive itself")) << console;
    EXPECT_TRUE (console.contains ("a second target on one attribute")) << console;
    // Of the 16 entries kept, index 5000 and the LFO itself drop out, and 11 of the 12 on the kill
    // fade time are repeats. Gain, balance and one kill fade time remain.
    EXPECT_EQ (u.lfo->getNumParameterTargets(), 3);
    EXPECT_TRUE (u.lfo->hasParameterTarget (u.reader, ModulatorSynth::KillFadeTime));
}

// One thread renders without pause while this one adds, connects, bypasses and removes sources.
// Its worth lies in no crash or race showing up on the way; the checks at the end cover just the
// final connections.
TEST (GlobalModulators, EditingTheContainerWhileATreeRenders)
{
    GlobalTree t;
    auto* tv = t.addReader<GlobalTimeVariantModulator> ("Global Modulator Container:LFO");
    auto* vs = t.addReader<GlobalVoiceStartModulator> ("Global Modulator Container:Velocity");
    t.root->setIsOnAir (true);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        OvraEventBuffer events;
        juce::AudioSampleBuffer out (2, 512);
        int id = 0;

        while (! stop.load())
        {
            events.clear();
            const int note = 60 + id % 12;
            // The id is raised in the note-on and read again in the next statement, so both events
            // of a pair carry the same one: the first pass plays note 60 with id 1.
            events.addEvent (SynthTree::noteOn (note, 64, ++id, 1, 100));
            events.addEvent (SynthTree::noteOff (note, 256, id));

            // Held for one block and released at the end of each pass, which gives the editing
            // thread a chance to get in between blocks.
            const juce::ScopedLock sl (t.mc.getLock());
            out.clear();
            t.root->renderNextBlockWithModulators (out, events);
        }
    });

    auto* chain = t.container->getGainModulatorChain();

    for (int i = 0; i < 30; ++i)
    {
        // A new name each time, so the connection text below can only mean the LFO just added.
        auto* l = new LfoModulator (&t.mc, "LFO" + juce::String (i), Modulation::Mode::Gain);
        t.addToContainer (l);
        tv->connectToGlobalModulator ("Global Modulator Container:LFO" + juce::String (i));
        vs->connectToGlobalModulator ("Global Modulator Container:Velocity");
        l->setBypassed (i % 2 == 0);
        // Leaves the audio thread time to render with the new source connected before it is
        // removed again.
        juce::Thread::sleep (1);
        chain->getHandler()->remove (l);
    }

    stop = true;
    // The thread uses the tree by reference, so it must have ended before the tree is taken off
    // air and destroyed; destroying a thread that is still joinable would also end the program.
    audio.join();
    t.root->setIsOnAir (false);

    // The last LFO was removed at the end of its pass, while the velocity modulator stayed in the
    // container throughout.
    EXPECT_FALSE (tv->isConnected());
    EXPECT_TRUE (vs->isConnected());
}

} // namespace globalModulatorContainerTest
