/*
 * Exercises the shared Processor behaviour on small trees of leaves and containers: ids, defaults,
 * attributes, bypass, parent links, tree-wide marks and the messages sent on deletion or rebuild.
 * A test declares its main controller before the processors, so the controller outlives them. The
 * recording listeners turn callbacks into lists, which the tests compare for sender, count and
 * order. Bypass and delete calls reach their listeners before the call returns, whereas rebuild
 * messages and the change handler need the message loop to be pumped before their outcome can be
 * checked.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <thread>

namespace processorTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// Stores the sender along with the state, so a test can tell who called as well as how often. The
// pointer is compared and not dereferenced.
struct RecordingBypassListener : Processor::BypassListener
{
    void bypassStateChanged (Processor* p, bool state) override { calls.add ({ p, state }); }
    juce::Array<std::pair<Processor*, bool>> calls;
};

struct RecordingDeleteListener : Processor::DeleteListener
{
    // Several listeners write to one log held by reference, which makes the order between them
    // visible. The log must therefore outlive the listeners. The name tells their entries apart.
    explicit RecordingDeleteListener (juce::StringArray& log, juce::String name) : log (log), name (name) {}
    void processorDeleted (Processor* p) override { log.add (name + " deleted " + p->getId()); }
    void childProcessorsChanged (bool) override { log.add (name + " rebuilt"); }
    juce::StringArray& log;
    juce::String name;
};
} // namespace

TEST (ProcessorTest, IdentifierRuleAcceptsOnlyTheIdentifierCharacters)
{
    TestMainController mc;

    struct Case { const char* id; bool valid; };
    // The space, the dot, the umlaut and the empty string should each be refused as identifiers.
    // The long valid entry mixes upper and lower case, digits and the punctuation that is allowed.
    const Case cases[] = { { "Sine Wave", false }, { "abcXYZ019_-:#@$%", true }, { "", false },
                           { "Gain.1", false }, { "Müller", false }, { "Env1", true } };

    for (auto& c : cases)
    {
        // fromUTF8 is needed for the umlaut case, because the plain const char* constructor of
        // juce::String expects ASCII. The id must come back unchanged even where it gives no valid
        // identifier.
        TestLeaf p (&mc, juce::String::fromUTF8 (c.id));
        EXPECT_EQ (p.getId(), juce::String::fromUTF8 (c.id));
        EXPECT_EQ (p.getIDAsIdentifier().isValid(), c.valid) << c.id;

        if (c.valid)
        {
            EXPECT_EQ (p.getIDAsIdentifier().toString(), p.getId());
        }
    }

    TestLeaf p (&mc, "first");
    // Going from valid to invalid and back shows that the identifier follows setId() and is not
    // fixed by the constructor.
    p.setId ("has space");
    EXPECT_FALSE (p.getIDAsIdentifier().isValid());
    p.setId ("ok");
    EXPECT_EQ (p.getIDAsIdentifier(), juce::Identifier ("ok"));
}

TEST (ProcessorTest, NewProcessorDefaults)
{
    TestMainController mc;
    TestLeaf p (&mc, "p");

    // Both values are -1 until prepareToPlay() runs. TestHandler::add() relies on this: it
    // prepares a new child only if the chain's sample rate is above 0.
    EXPECT_EQ (p.getSampleRate(), -1.0);
    EXPECT_EQ (p.getLargestBlockSize(), -1);
    EXPECT_FALSE (p.isBypassed());
    EXPECT_FALSE (p.isOnAir());
    EXPECT_FALSE (p.isPendingDeletion());
    EXPECT_EQ (p.getParentProcessor (false), nullptr);
    EXPECT_EQ (p.getColour(), juce::Colour (0xff808080));
    EXPECT_TRUE (p.getSymbol().isEmpty());
    EXPECT_EQ (p.getName(), "TestLeaf");
    // Index 7 is past the leaf's three attributes, and the answer is still a plain 1.0 and no
    // failure.
    EXPECT_EQ (p.getDefaultValue (7), 1.0f);

    auto& states = p.getEditorStateValues();
    // An ASSERT, because the lines below index into the set. Folded has no entry yet and reads as
    // false; setting it later appends it as a fourth entry.
    ASSERT_EQ (states.size(), 3);
    EXPECT_EQ (states.getName (0), juce::Identifier ("BodyShown"));
    EXPECT_EQ (states.getName (1), juce::Identifier ("Visible"));
    EXPECT_EQ (states.getName (2), juce::Identifier ("Solo"));
    EXPECT_TRUE ((bool) states.getValueAt (0));
    EXPECT_TRUE ((bool) states.getValueAt (1));
    EXPECT_FALSE ((bool) states.getValueAt (2));
    EXPECT_FALSE (p.getEditorState (Processor::Folded));

    p.prepareToPlay (48000.0, 512);
    // The second call replaces both values of the first; a host may prepare again with a lower
    // rate and a smaller block.
    p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (p.getSampleRate(), 44100.0);
    EXPECT_EQ (p.getLargestBlockSize(), 256);
}

TEST (ProcessorTest, AttributeIdentifiersAndEditorStatesOutsideTheirRange)
{
    TestMainController mc;
    TestLeaf p (&mc, "p");

    EXPECT_EQ (p.getIdentifierForParameterIndex (0), juce::Identifier ("A"));
    EXPECT_EQ (p.getIdentifierForParameterIndex (2), juce::Identifier ("C"));
    EXPECT_FALSE (p.getIdentifierForParameterIndex (3).isValid());
    EXPECT_FALSE (p.getIdentifierForParameterIndex (-1).isValid());
    EXPECT_EQ (getNumAttributes (&p), 3);

    // 17 names no editor state, so the write is dropped and the set keeps its three entries.
    p.setEditorState (17, true);
    EXPECT_EQ (p.getEditorStateValues().size(), 3);

    p.setEditorState (Processor::Folded, true);
    EXPECT_TRUE (p.getEditorState (Processor::Folded));
    EXPECT_EQ (p.getEditorStateValues().getName (3), juce::Identifier ("Folded"));

    // A state set by identifier can have a name of its own and hold any var, here a string instead
    // of a bool.
    p.setEditorState (juce::Identifier ("Custom"), juce::var ("text"));
    EXPECT_EQ (p.getEditorState (juce::Identifier ("Custom")).toString(), "text");

    p.setAttribute (1, 0.25f, juce::dontSendNotification);
    EXPECT_EQ (p.getAttribute (1), 0.25f);
}

TEST (ProcessorTest, BypassCallsLiveListenersInOrderAndClearsLevels)
{
    TestMainController mc;
    TestLeaf p (&mc, "p");

    RecordingBypassListener first, second;
    // Lives on the heap so that it can be destroyed while still registered. The bypass call below
    // then has to pass over it and still reach the listener added after it.
    auto dead = std::make_unique<RecordingBypassListener>();
    p.addBypassListener (&first);
    p.addBypassListener (dead.get());
    p.addBypassListener (&second);
    p.addBypassListener (&first); // at most once
    dead.reset();

    // Non-zero levels on one output and one input give the zero check after the bypass something
    // to detect.
    p.setLevelValue (Processor::LeftOutput, 0.5f);
    p.setLevelValue (Processor::RightInput, 0.7f);

    // dontSendNotification does not silence the bypass listeners; it concerns the change handler,
    // as the last test shows. They are called before setBypassed() returns, so no pumping is
    // needed.
    p.setBypassed (true, juce::dontSendNotification);

    EXPECT_TRUE (p.isBypassed());
    ASSERT_EQ (first.calls.size(), 1);
    ASSERT_EQ (second.calls.size(), 1);
    EXPECT_EQ (first.calls[0].first, &p);
    EXPECT_TRUE (first.calls[0].second);

    for (auto c : { Processor::LeftInput, Processor::LeftOutput, Processor::RightInput, Processor::RightOutput })
        EXPECT_EQ (p.getLevelValue (c), 0.0f);

    p.removeBypassListener (&first);
    p.setBypassed (false);
    EXPECT_EQ (first.calls.size(), 1);
    EXPECT_EQ (second.calls.size(), 2);
    EXPECT_FALSE (second.calls[1].second);
}

TEST (ProcessorTest, ParentLinksTheWholeSubtreeAndOwnerSearchSkipsChains)
{
    TestMainController mc;

    // Marked as a sound generator so that the owner search has somewhere to stop. The two internal
    // chains come from TestContainer, and index 1 plays the gain chain.
    struct Synth : TestContainer
    {
        Synth (MainController* m) : TestContainer (m, "synth", 2) { setIsSoundGenerator(); }
    };

    Synth synth (&mc);
    auto* gainChain = synth.internalChains[1];
    auto* modulator = new TestLeaf (&mc, "mod");
    // The handler takes ownership here, so the raw pointer must not be deleted by the test.
    gainChain->handler.add (modulator, nullptr);

    EXPECT_EQ (modulator->getParentProcessor (false), gainChain);
    // With true, the search climbs past the chain: "mod" has "synth Chain 1" as its direct parent,
    // but the result is synth.
    EXPECT_EQ (modulator->getParentProcessor (true), &synth);
    EXPECT_EQ (gainChain->getParentProcessor (true), &synth);
    EXPECT_EQ (synth.getParentProcessor (true), nullptr);

    TestContainer other (&mc, "other");
    // Giving synth a parent changes its own link alone. The chain still points to synth and the
    // modulator to the chain, so the links below are not flattened onto the new parent.
    synth.setParentProcessor (&other);
    EXPECT_EQ (synth.getParentProcessor (false), &other);
    EXPECT_EQ (gainChain->getParentProcessor (false), &synth);
    EXPECT_EQ (modulator->getParentProcessor (false), gainChain);
}

TEST (ProcessorTest, OnAirAndDeletionMarksReachEveryDescendant)
{
    TestMainController mc;
    TestContainer root (&mc, "root", 2);
    auto* leaf = new TestLeaf (&mc, "leaf");
    // The leaf sits two levels below root, so a mark that reached just the direct children would
    // miss it.
    root.internalChains[0]->handler.add (leaf, nullptr);

    root.setIsOnAir (true);
    EXPECT_TRUE (root.internalChains[1]->isOnAir());
    EXPECT_TRUE (leaf->isOnAir());

    root.setIsOnAir (false);
    EXPECT_FALSE (leaf->isOnAir());

    // The deletion mark travels downwards from the chain it is set on. Neither the parent nor the
    // sibling chain may pick it up.
    root.internalChains[0]->setIsPendingDelete();
    EXPECT_TRUE (leaf->isPendingDeletion());
    EXPECT_FALSE (root.isPendingDeletion());
    EXPECT_FALSE (root.internalChains[1]->isPendingDeletion());
}

TEST (ProcessorTest, DeleteMessageGoesLastRegisteredFirst)
{
    TestMainController mc;
    TestLeaf p (&mc, "p");
    juce::StringArray log;
    RecordingDeleteListener a (log, "a"), b (log, "b");
    p.addDeleteListener (&a);
    p.addDeleteListener (&b);
    // Adding a second time has no effect, not even on the position. Had it moved a behind b, the
    // reverse order would log a first; the expected log has b first and a once.
    p.addDeleteListener (&a);

    p.sendDeleteMessage();
    EXPECT_EQ (log, juce::StringArray ({ "b deleted p", "a deleted p" }));
}

TEST (ProcessorTest, RebuildMessagesFoldIntoOneForTheTopmostChangedProcessor)
{
    TestMainController mc;
    TestContainer root (&mc, "root", 2);
    auto* inner = root.internalChains[0];
    juce::StringArray log;
    RecordingDeleteListener rootListener (log, "root"), innerListener (log, "inner");
    root.addDeleteListener (&rootListener);
    inner->addDeleteListener (&innerListener);

    // Both queued from a worker-like context: the second folds into the first because an
    // ancestor is already pending. A joined std::thread, not juce::Thread::launch: a launched
    // thread that ends at once deletes itself while its starter still holds the thread's lock.
    std::thread ([&] {
        root.sendRebuildMessage();
        inner->sendRebuildMessage();
    }).join();

    // Waits for the flag as well as the log entry, since the second round below must start with
    // nothing pending on root.
    ASSERT_TRUE (pumpUntil ([&] { return log.size() > 0 && ! root.isRebuildPending(); }));
    EXPECT_EQ (log, juce::StringArray ({ "root rebuilt" }));
    EXPECT_FALSE (inner->isPendingInAncestors());

    // A child queued first, then its parent: the child's job climbs to the parent, and the
    // parent's own job delivers once more after that.
    log.clear();
    std::thread ([&] {
        inner->sendRebuildMessage();
        root.sendRebuildMessage();
    }).join();
    ASSERT_TRUE (pumpUntil ([&] { return ! root.isRebuildPending() && ! inner->isRebuildPending(); }));
    // The predicate is never true, so this just pumps until the time limit and lets a late
    // delivery reach the log. The number of root entries is left open; what counts is that inner
    // is never named.
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (log[0], "root rebuilt");
    EXPECT_FALSE (log.contains ("inner rebuilt"));
}

TEST (ProcessorTest, BypassNotifiesTheProcessorChangeHandlerOnlyWhenAsked)
{
    TestMainController mc;
    TestLeaf p (&mc, "p");
    auto& handler = mc.getProcessorChangeHandler();

    p.setBypassed (true, juce::dontSendNotification);
    EXPECT_EQ (handler.getChangedProcessor(), nullptr);
    EXPECT_EQ (handler.getPendingEventCode(), (int) ProcessorChangeHandler::NoEvent);

    // The change is recorded before the call returns and stays until the message loop delivers it.
    // The two checks must therefore come before any pumping, which resets the changed processor to
    // null.
    p.setBypassed (false, juce::sendNotification);
    EXPECT_EQ (handler.getChangedProcessor(), &p);
    EXPECT_EQ (handler.getPendingEventCode(), (int) ProcessorChangeHandler::BypassChanged);

    ASSERT_TRUE (pumpUntil ([&] { return handler.getChangedProcessor() == nullptr; }));
}
} // namespace processorTest
