/*
 * Checks how a modulator chain files its child modulators, combines their values in gain, pitch
 * and additive mode, and reacts to bypass. The tests build a ChainFixture, add modulators with
 * known outputs through the chain's handler and compare the chain's answers with results worked
 * out by hand. A voice is begun in two steps: handleEvent takes the note-on first, because
 * startVoice gets a voice index and no event, and getVoiceStartValue is read after that. The rest
 * covers the handler's active lists and flags, the audio lock, and the value texts of tables.
 */
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/data/MidiTable.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace modulatorChainTest
{

using namespace ovra;
using namespace ovra::test;
using Mode = Modulation::Mode;

namespace
{
struct ChainFixture
{
    // The chain takes the addresses of mc and owner. Members are constructed in the order of their
    // declaration and destroyed in reverse, so both must stay declared above chain.
    explicit ChainFixture (Mode m) : chain (&mc, "chain", 256, m, &owner) {}

    template <class T>
    T* add (T* m)
    {
        // With nullptr as the sibling the modulator goes to the end of the chain. The tests never
        // delete what they add; the returned pointer serves to set it up and inspect it.
        chain.getHandler()->add (m, nullptr);
        return m;
    }

    OvraEvent noteOn { OvraEvent::Type::NoteOn, 60, 100, 1 };
    TestMainController mc;
    TestModulationOwner owner { &mc, "owner" };
    ModulatorChain chain;
};
} // namespace

TEST (ModulatorChainTest, EmptyAndBypassedChainsGiveTheNeutralValue)
{
    // Gain and pitch values act as factors, so 1 changes nothing; additive values are summed, so
    // there it is 0.
    for (auto [mode, neutral] : { std::pair { Mode::Gain, 1.0f }, { Mode::Pitch, 1.0f }, { Mode::Additive, 0.0f } })
    {
        ChainFixture f (mode);
        EXPECT_EQ (f.chain.getVoiceStartValue (3), neutral);
        EXPECT_EQ (f.chain.startVoice (3), mode == Mode::Additive ? 0.0f : 1.0f);
        // A chain without polyphonic envelopes counts as playing, whereas the bypassed chain below
        // does not.
        EXPECT_TRUE (f.chain.isPlaying (3));

        // 0.9 moves the result off neutral in all three modes. A value of 0.5 would not do for a
        // bipolar pitch source, where it is the centre and gives a factor of 1.
        auto* vs = f.add (new FixedVoiceStart (&f.mc, "v", mode, 0.9f));
        vs->setIntensity (1.0f);
        f.chain.handleEvent (f.noteOn);
        f.chain.startVoice (3);
        EXPECT_NE (f.chain.getVoiceStartValue (3), neutral);

        // The voice keeps its index and is not started again: bypassing alone must bring the
        // neutral value back.
        f.chain.setBypassed (true, juce::dontSendNotification);
        EXPECT_EQ (f.chain.getVoiceStartValue (3), neutral);
        EXPECT_FALSE (f.chain.isPlaying (3));
    }
}

TEST (ModulatorChainTest, VoiceStartValuesCombineByMode)
{
    struct Case
    {
        Mode mode;
        float value, intensity;
        bool bipolar;
        float expected;
    };

    // Bipolar sources give (value - 0.5) x intensity x 2, and pitch turns this into a factor of 2
    // to that power: 1.0 gives 2, 0.0 gives 2^-1 = 0.5 and 0.5 gives 1. Each gain source gives 1 -
    // 0.5 + 0.5 x 0.5 = 0.75, and the two are multiplied to 0.5625. Each additive source gives (1
    // - 0.5) x 0.5 x 2 = 0.5, and the two sum to 1.
    for (auto c : { Case { Mode::Pitch, 1.0f, 1.0f, true, 2.0f },
                    Case { Mode::Pitch, 0.0f, 1.0f, true, 0.5f },
                    Case { Mode::Pitch, 0.5f, 1.0f, true, 1.0f },
                    Case { Mode::Gain, 0.5f, 0.5f, false, 0.75f * 0.75f },
                    Case { Mode::Additive, 1.0f, 0.5f, true, 1.0f } })
    {
        ChainFixture f (c.mode);
        for (int i = 0; i < 2; ++i)
        {
            auto* m = f.add (new FixedVoiceStart (&f.mc, "v" + juce::String (i), c.mode, c.value));
            m->setIntensity (c.intensity);
            m->setIsBipolar (c.bipolar);
            if (c.mode == Mode::Pitch && i == 1)
                m->setIntensity (0.0f); // a second pitch source with no depth adds nothing
        }

        f.chain.handleEvent (f.noteOn);
        const float r = f.chain.startVoice (7);
        EXPECT_NEAR (f.chain.getVoiceStartValue (7), c.expected, 1.0e-6f) << (int) c.mode;

        if (c.mode == Mode::Gain)
            EXPECT_NEAR (r, c.expected, 1.0e-6f);
        else
            EXPECT_EQ (r, c.mode == Mode::Pitch ? 1.0f : 0.0f); // the returned value leaves the voice-start value out
    }
}

TEST (ModulatorChainTest, EnvelopeStartValuesAndMonophonicStartValue)
{
    ChainFixture f (Mode::Gain);
    auto* vs = f.add (new FixedVoiceStart (&f.mc, "v", Mode::Gain, 0.5f));
    auto* poly = f.add (new FixedEnvelope (&f.mc, "poly", Mode::Gain, 0.5f));
    auto* mono = f.add (new FixedEnvelope (&f.mc, "mono", Mode::Gain, 0.25f));
    // Switched after the add, so the handler has to move the envelope from the polyphonic to the
    // monophonic list by itself.
    mono->setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    juce::ignoreUnused (vs);

    f.chain.handleEvent (f.noteOn);
    // The monophonic envelope is left out of this product, which would otherwise be 0.25 x 0.25 =
    // 0.0625. Its start value is asked for separately on the next line.
    EXPECT_FLOAT_EQ (f.chain.startVoice (5), 0.25f); // voice start 0.5 x poly envelope 0.5
    EXPECT_FLOAT_EQ (f.chain.getMonoEnvelopeStartValue(), 0.25f);
    EXPECT_EQ (poly->lastStartedVoice, 5);
    EXPECT_EQ (mono->lastStartedVoice, 5);

    EXPECT_TRUE (f.chain.isPlaying (5));
    f.chain.stopVoice (5);
    EXPECT_FALSE (f.chain.isPlaying (5)); // the polyphonic envelope stopped
}

TEST (ModulatorChainTest, AtMostFifteenActiveModulatorsOfAKindAreEvaluated)
{
    ChainFixture f (Mode::Gain);
    for (int i = 0; i < 16; ++i)
        f.add (new FixedVoiceStart (&f.mc, "v" + juce::String (i), Mode::Gain, 0.5f));

    EXPECT_EQ (f.chain.getNumChildProcessors(), 16);
    // The sixteenth modulator stays a child of the chain but is not entered in the active list, so
    // it adds no factor.
    EXPECT_EQ (f.chain.getModulatorHandler().activeVoiceStart.size(), 15);
    // Valid child indices run from 0 to 15; one past the end gives nullptr.
    EXPECT_EQ (f.chain.getChildProcessor (16), nullptr);

    f.chain.handleEvent (f.noteOn);
    f.chain.startVoice (0);
    // 0.5^15 is 1/32768. A sixteenth factor would halve it, far outside the tolerance of the
    // comparison.
    EXPECT_FLOAT_EQ (f.chain.getVoiceStartValue (0), std::pow (0.5f, 15.0f));
}

TEST (ModulatorChainTest, RemovingChangesTheActiveOrderButNotTheChainOrder)
{
    ChainFixture f (Mode::Gain);
    auto* a = f.add (new FixedVoiceStart (&f.mc, "a", Mode::Gain, 1.0f));
    auto* b = f.add (new FixedVoiceStart (&f.mc, "b", Mode::Gain, 1.0f));
    auto* c = f.add (new FixedVoiceStart (&f.mc, "c", Mode::Gain, 1.0f));
    auto* d = new FixedVoiceStart (&f.mc, "d", Mode::Gain, 1.0f);
    f.chain.getHandler()->add (d, b); // before b in the chain order

    // Before this call the active list is a, b, c, d in order of adding, and the chain order is a,
    // d, b, c. Removing a puts d into slot 0 of the active list, while the chain order closes up
    // to d, b, c. The same swap in the chain order would have put c first.
    f.chain.getHandler()->remove (a);
    auto& active = f.chain.getModulatorHandler().activeVoiceStart;
    ASSERT_EQ (active.size(), 3);
    EXPECT_EQ (active[0], d); // the last entry moved into the vacated slot
    EXPECT_EQ (f.chain.getChildProcessor (0), d);
    EXPECT_EQ (f.chain.getChildProcessor (1), b);
    EXPECT_EQ (f.chain.getChildProcessor (2), c);
}

TEST (ModulatorChainTest, BypassAndMonophonicSwitchesRefileModulatorsAndRequestAllNotesOff)
{
    ChainFixture f (Mode::Gain);
    auto* env = f.add (new FixedEnvelope (&f.mc, "env", Mode::Gain, 1.0f));
    auto* tv = f.add (new FixedTimeVariant (&f.mc, "lfo", Mode::Gain, 1.0f));
    auto& h = f.chain.getModulatorHandler();
    // Reading the request also resets it. Whatever the setup left pending is dropped here, so that
    // the checks below see only what their own switch caused.
    f.mc.consumeAllNotesOffRequest();

    env->setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    EXPECT_FALSE (h.hasPolyEnvelopes);
    EXPECT_TRUE (h.hasMonoEnvelopes);
    EXPECT_TRUE (f.mc.consumeAllNotesOffRequest());

    tv->setBypassed (true, juce::dontSendNotification);
    EXPECT_FALSE (h.hasTimeVariant);
    EXPECT_FALSE (f.mc.consumeAllNotesOffRequest()); // only envelopes ask for it
    // The bypassed time-variant modulator has left the list of all active ones, and the envelope
    // remains.
    EXPECT_EQ (h.activeAll.size(), 1);

    env->setBypassed (true, juce::dontSendNotification);
    EXPECT_FALSE (h.hasAnyActive);
    // The monophonic setting outlives the bypass: the envelope returns to the monophonic list, not
    // to the polyphonic one.
    env->setBypassed (false, juce::dontSendNotification);
    EXPECT_TRUE (h.hasMonoEnvelopes);

    // Clearing empties the chain itself as well as the active lists and their flags.
    h.clear();
    EXPECT_EQ (f.chain.getNumChildProcessors(), 0);
    EXPECT_FALSE (h.hasVoiceStart || h.hasPolyEnvelopes || h.hasTimeVariant || h.hasMonoEnvelopes || h.hasAnyActive);
}

TEST (ModulatorChainTest, ABypassChangeWaitsForTheAudioLockOfAnOnAirChain)
{
    ChainFixture f (Mode::Gain);
    auto* vs = f.add (new FixedVoiceStart (&f.mc, "v", Mode::Gain, 1.0f));
    f.chain.setIsOnAir (true);

    // Atomic because two threads share them: locked says that the audio thread holds the lock,
    // released that it is about to let go.
    std::atomic<bool> locked { false }, released { false };
    std::thread audio ([&]
    {
        const juce::ScopedLock sl (f.mc.getLock());
        locked = true;
        juce::Thread::sleep (100);
        // Set while the lock is still held, as sl is destroyed only after it. Whoever gets the
        // lock next is therefore sure to see true.
        released = true;
    });

    // Without this wait the bypass could take the lock before the audio thread does, and released
    // would still be false.
    while (! locked)
        juce::Thread::yield();

    vs->setBypassed (true, juce::dontSendNotification);
    // An EXPECT and not an ASSERT, since the function must go on to the join: destroying a
    // std::thread that is still joinable ends the program.
    EXPECT_TRUE (released.load());
    EXPECT_FALSE (f.chain.getModulatorHandler().hasVoiceStart);
    audio.join();
    f.chain.setIsOnAir (false);
}

TEST (ModulatorChainTest, ChainAnswersTypeNameAndDefaultColours)
{
    ChainFixture gain (Mode::Gain), pitch (Mode::Pitch);
    EXPECT_EQ (gain.chain.getType().toString(), "ModulatorChain");
    EXPECT_EQ (gain.chain.getName(), "Modulator Chain");
    EXPECT_EQ (gain.chain.getColour().getARGB(), 0xffbe952cu);
    EXPECT_EQ (pitch.chain.getColour().getARGB(), 0xff7559a4u);
    EXPECT_EQ (pitch.chain.getIntensity(), 0.0f);
    EXPECT_EQ (gain.chain.getAttribute (0), -1.0f);

    auto* m = gain.add (new FixedVoiceStart (&gain.mc, "v", Mode::Gain, 1.0f));
    EXPECT_EQ (m->getColour().getARGB(), 0xffbe952cu);
    EXPECT_EQ (m->getParentProcessor (false), &gain.chain);
}

namespace
{
/** A voice-start modulator with one table. */
class TableVoiceStart : public FixedVoiceStart, public LookupTableProcessor
{
public:
    // Modulation is a virtual base, so the most derived class has to initialise it; the
    // initialiser for it in FixedVoiceStart is ignored when a TableVoiceStart is built.
    TableVoiceStart (MainController* mc, const juce::String& id, Mode m, float v)
        : Modulation (m), FixedVoiceStart (mc, id, m, v) {}
    Table* getTable (int) override { return &table; }
    MidiTable table;
};
} // namespace

TEST (ModulatorChainTest, TablesOfAddedModulatorsShowWhatTheyDoToTheChain)
{
    ChainFixture gain (Mode::Gain);
    gain.chain.getModulatorHandler().tableValueConverter = [] (float v) { return juce::String (v, 2); };
    auto* g = new TableVoiceStart (&gain.mc, "g", Mode::Gain, 1.0f);
    g->setIntensity (0.5f);
    gain.add (g);
    // At t = 0 this is 1 - 0.5 + 0.5 x 0 = 0.5.
    EXPECT_EQ (g->table.getYValueText (0.0f), "0.50"); // 1 - I + I x t

    ChainFixture pitch (Mode::Pitch);
    pitch.chain.getModulatorHandler().tableValueConverter = [] (float v) { return juce::String (v * 12.0f, 1); };
    auto* p = new TableVoiceStart (&pitch.mc, "p", Mode::Pitch, 1.0f);
    p->setIntensity (1.0f);
    pitch.add (p);
    EXPECT_EQ (p->table.getYValueText (1.0f), "12.0"); // bipolar: (t - 0.5) x I x 2
    // The text follows a change made after the add: unipolar gives t x I = 0.5, and 0.5 x 12 = 6.
    p->setIsBipolar (false);
    EXPECT_EQ (p->table.getYValueText (0.5f), "6.0");

    // A second supplier makes the processor fall back to its own converter.
    g->addValueConverter ([] (float) { return juce::String ("other"); }, &gain.owner);
    // Neither "other" nor the chain's "0.75" (1 - 0.5 + 0.5 x 0.5) is shown.
    EXPECT_EQ (g->table.getYValueText (0.5f), "50%");
}
} // namespace modulatorChainTest
