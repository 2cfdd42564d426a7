/*
 * Tests the main processor as a holder of parameters and as a relay for events. The fixture's
 * parameters read and write two plain floats, so a test can see what a restore wrote and can
 * change the data without telling the processor. The event tests push note-ons through a rendered
 * tree and collect them in listeners. Rendering and delivery are separate steps: notes wait in a
 * queue until the message loop runs, so a test has to run the loop before it looks at the result.
 */
#include "tests/support/MessageLoop.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/raw/MainProcessor.h"

#include <gtest/gtest.h>

using namespace ovra;
using namespace ovra::test;
using raw::MainProcessor;

namespace
{
// Adds nothing to its base; it gives a value listener an owner whose lifetime the test can end at
// will.
struct Owner : public MainProcessor::ConnectedObject<MainProcessor>
{
    explicit Owner (MainProcessor* p) : ConnectedObject (p) {}
};

// Registers with the processor through its base. The optional log is shared between listeners and
// not owned, so it must outlive them; the tag shows which one was called when.
struct RecordingListener : public MainProcessor::AsyncOvraEventListener
{
    explicit RecordingListener (MainProcessor* p, juce::Array<int>* log = nullptr, int tag = 0)
        : AsyncOvraEventListener (p), sharedLog (log), tag (tag)
    {
    }

    void onEvent (const OvraEvent& e) override
    {
        notes.add (e.getNoteNumber());
        if (sharedLog != nullptr)
            sharedLog->add (tag);
    }

    juce::Array<int> notes;
    juce::Array<int>* sharedLog;
    int tag;
};

/** Two parameters backed by plain floats. */
struct ParameterFixture : public ::testing::Test
{
    // Declared first, so the controller exists before the processor that points to it and is
    // destroyed after it.
    TestMainController mc;
    MainProcessor mp { &mc };
    float a = 0.5f, b = 0.25f;

    void SetUp() override
    {
        // The order of the calls gives "A" index 0 and "B" index 1. The getters read the floats
        // afresh, so a direct write to a or b shows up in the next export.
        mp.addParameter ("A", [this] (float v) { a = v; }, [this] { return a; });
        mp.addParameter ("B", [this] (float v) { b = v; }, [this] { return b; });
    }
};
} // namespace

TEST_F (ParameterFixture, AttributesOutsideTheListAreInert)
{
    EXPECT_EQ (mp.getType(), juce::Identifier ("Interface"));
    EXPECT_EQ (mp.getDescription(), "the main interface");

    mp.setAttribute (1, 0.75f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (mp.getAttribute (1), 0.75f);
    EXPECT_EQ (mp.getIdentifierForParameterIndex (1), juce::Identifier ("B"));

    // -1 and 2 are the nearest indexes outside the two parameters. A read there gives 0 even after
    // a write of 3, and the identifier is null.
    for (int index : { -1, 2 })
    {
        mp.setInternalAttribute (index, 3.0f);
        EXPECT_EQ (mp.getAttribute (index), 0.0f);
        EXPECT_TRUE (mp.getIdentifierForParameterIndex (index).isNull());
    }
    EXPECT_FLOAT_EQ (mp.getAttribute (0), 0.0f);
}

TEST_F (ParameterFixture, ValueListenersSkipDeadOwnersAndEqualValues)
{
    auto* p = mp.getParameter (0);
    juce::StringArray calls;
    Owner first (&mp), third (&mp);
    auto second = std::make_unique<Owner> (&mp);
    p->addValueListener (&first, [&] (float v) { calls.add ("1:" + juce::String (v)); });
    p->addValueListener (second.get(), [&] (float v) { calls.add ("2:" + juce::String (v)); });
    p->addValueListener (&third, [&] (float v) { calls.add ("3:" + juce::String (v)); });
    int asyncCalls = 0;
    float asyncValue = 0.0f;
    p->addAsyncValueListener (&first, [&] (float v) { ++asyncCalls; asyncValue = v; });

    second.reset();
    // a already holds 0.5, yet this first call is delivered, while the same value is muted the
    // next time. Equality is thus not judged by the float behind the parameter. The plain
    // listeners run before setValue() returns.
    p->setValue (0.5f);
    EXPECT_EQ (calls, juce::StringArray ({ "1:0.5", "3:0.5" }));

    p->setValue (0.5f); // unchanged: nobody hears of it
    EXPECT_EQ (calls.size(), 2);

    p->setValue (0.625f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return asyncCalls > 0; }));
    // Extra loop time, so that a second delivery would show up in the count. Waiting for the first
    // call alone could not rule one out.
    runMessageLoopFor (80);
    EXPECT_EQ (asyncCalls, 1); // two changes, one delivery with the value current then
    EXPECT_FLOAT_EQ (asyncValue, 0.625f);
}

TEST_F (ParameterFixture, PresetRestoreSetsMissingParametersToZero)
{
    // Taken while both floats have their initial values, for the round trip at the end. 0.5 and
    // 0.25 are exact in binary, so plain equality holds between float and double.
    const auto preset = mp.exportAsValueTree();
    EXPECT_EQ (preset.getType(), juce::Identifier ("Preset"));
    EXPECT_EQ ((double) preset["A"], 0.5);
    EXPECT_EQ ((double) preset["B"], 0.25);

    juce::ValueTree onlyB ("Preset");
    onlyB.setProperty ("B", 0.75, nullptr);
    // "A" is absent from this tree and drops from 0.5 to 0; it does not keep its value. A preset
    // therefore describes the complete state and is not merged into it.
    mp.restoreFromValueTree (onlyB);
    EXPECT_EQ (a, 0.0f);
    EXPECT_EQ (b, 0.75f);

    // Non-zero values make it visible that the next restore writes both. An invalid tree acts like
    // one without properties.
    a = b = 1.0f;
    mp.restoreFromValueTree (juce::ValueTree());
    EXPECT_EQ (a, 0.0f);
    EXPECT_EQ (b, 0.0f);

    mp.restoreFromValueTree (preset);
    EXPECT_EQ (a, 0.5f);
    EXPECT_EQ (b, 0.25f);
}

TEST_F (ParameterFixture, ControlTreesApplyOnlyToTheirOwnStorage)
{
    auto* p = mp.getParameter (0);
    auto control = p->exportAsValueTree();
    EXPECT_EQ (control.getType(), juce::Identifier ("Control"));
    EXPECT_EQ (control["id"].toString(), "A");

    control.setProperty ("value", 0.875, nullptr);
    // A ValueTree is a reference to shared data, so without createCopy() the new id would change
    // control as well.
    auto other = control.createCopy();
    other.setProperty ("id", "B", nullptr);

    // The tree carries the id "B" and is offered to parameter "A", which ignores it: a stays at
    // 0.5 and does not become 0.875.
    p->restoreFromValueTree (other);
    EXPECT_EQ (a, 0.5f);
    p->restoreFromValueTree (control);
    EXPECT_EQ (a, 0.875f);

    // Without a getter the value is void; without a setter a restore does nothing.
    raw::LambdaStorage<float> writeOnly ("W", [] (float) {}, nullptr);
    EXPECT_TRUE (writeOnly.exportAsValueTree()["value"].isVoid());
    raw::LambdaStorage<float> readOnly ("R", nullptr, [] { return 2.0f; });
    auto r = readOnly.exportAsValueTree();
    r.setProperty ("value", 5.0, nullptr);
    readOnly.restoreFromValueTree (r);
    EXPECT_EQ ((double) readOnly.getData(), 2.0);
}

namespace
{
/** A rendered tree with a main processor in the sine generator's MIDI chain. */
struct RenderedTree
{
    explicit RenderedTree (int queueCapacity = MainProcessor::defaultEventQueueCapacity)
    {
        // The chain's handler takes over the processor, so mp is a borrowed pointer that is valid
        // as long as the tree. It is added before the tree is prepared.
        mp = new MainProcessor (&mc, "Interface", queueCapacity);
        mc.synth->getMidiProcessorChain()->getHandler()->add (mp, nullptr);
        mc.prepareToPlay (44100.0, 512);
        audio.block (512); // the first block initialises the kill state
    }

    /** One block with note-ons of the given numbers at increasing timestamps. */
    void renderNotes (std::initializer_list<int> numbers)
    {
        juce::MidiBuffer midi;
        int t = 0;
        // t grows by 8 before it is used, so three notes land at samples 8, 16 and 24. Distinct,
        // rising positions give the notes a definite arrival order within the block.
        for (int n : numbers)
            midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), t += 8);
        juce::AudioSampleBuffer buffer (2, 512);
        audio.process (buffer, midi);
    }

    AudioTestController mc;
    HostAudioThread audio { mc };
    MainProcessor* mp = nullptr;
};
} // namespace

TEST (MainProcessorEventsTest, EventsReachListenersInArrivalOrder)
{
    RenderedTree t;
    juce::Array<int> order;
    RecordingListener first (t.mp, &order, 1), second (t.mp, &order, 2);

    t.renderNotes ({ 60, 62, 64 });
    // Rendered before the loop has run, so events from two blocks wait together and must still
    // come out in order.
    t.renderNotes ({ 65, 67 });
    // Waiting for the second listener is enough, since it gets each event after the first one.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return second.notes.size() == 5; }));

    const juce::Array<int> expected { 60, 62, 64, 65, 67 };
    EXPECT_EQ (first.notes, expected);
    EXPECT_EQ (second.notes, expected);
    // Five events for two listeners give ten entries. The pairs show that one event goes to both
    // listeners before the next event is taken.
    EXPECT_EQ (order, juce::Array<int> ({ 1, 2, 1, 2, 1, 2, 1, 2, 1, 2 }));
}

TEST (MainProcessorEventsTest, NothingIsQueuedWithoutAListener)
{
    RenderedTree t;
    t.renderNotes ({ 60, 61 });
    // Nothing may be scheduled either: without a listener, the two notes leave no pending change
    // behind.
    EXPECT_FALSE (t.mp->getHandler().isPooledChangePending());

    RecordingListener late (t.mp);
    // Gives the loop time to deliver 60 and 61, had they been kept. A listener hears just what is
    // played after it registered.
    runMessageLoopFor (100);
    EXPECT_TRUE (late.notes.isEmpty());

    t.renderNotes ({ 70 });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return late.notes.size() == 1; }));
    EXPECT_EQ (late.notes[0], 70);

    // A deleted listener is gone from the processor; a processor deleted first leaves the
    // listener with a null reference.
    {
        RecordingListener shortLived (t.mp);
        EXPECT_EQ (t.mp->getNumAsyncListeners(), 2);
    }
    EXPECT_EQ (t.mp->getNumAsyncListeners(), 1);
}

TEST (MainProcessorEventsTest, EventsPastAFullQueueAreNotDelivered)
{
    // The queue holds at least the capacity asked for (the library may round it up).
    RenderedTree t (4);
    RecordingListener l (t.mp);

    juce::Array<int> sent;
    // Four blocks of six send 60 to 83, 24 events in total. The loop does not run in between, so
    // the queue is not emptied while it fills.
    for (int block = 0; block < 4; ++block)
    {
        const int n = 60 + 6 * block;
        t.renderNotes ({ n, n + 1, n + 2, n + 3, n + 4, n + 5 });
        for (int i = 0; i < 6; ++i)
            sent.add (n + i);
    }

    // Four is the one count the requested capacity guarantees. The exact number depends on
    // rounding, so it is read after some extra loop time and used below.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.notes.size() >= 4; }));
    runMessageLoopFor (80);
    const int delivered = l.notes.size();
    EXPECT_LT (delivered, sent.size());
    // What survives is the start of the sequence: a full queue turns new events away and does not
    // overwrite older ones.
    for (int i = 0; i < delivered; ++i)
        EXPECT_EQ (l.notes[i], sent[i]) << "the first events, in order";

    // Once emptied, the queue accepts events again. 90 lies outside the numbers sent before, so it
    // cannot be mistaken for a late one.
    t.renderNotes ({ 90 });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return l.notes.size() == delivered + 1; }));
    EXPECT_EQ (l.notes.getLast(), 90);
}

TEST (MainProcessorEventsTest, ListenerOutlivingItsProcessorLetsGo)
{
    TestMainController mc;
    auto mp = std::make_unique<MainProcessor> (&mc);
    RecordingListener l (mp.get());
    // The processor goes first here. The listener then reports null, and its own destructor at the
    // end of the test has to cope with that too.
    mp.reset();
    EXPECT_EQ (l.getProcessor(), nullptr);
}
