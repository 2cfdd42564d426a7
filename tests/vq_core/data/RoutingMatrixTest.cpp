/*
 * Tests the matrix that maps an owner's source channels to destination channels, with -1 for no
 * connection. Most tests use an owner outside any processor tree that counts callbacks, change the
 * matrix, and compare its getters and exported tree with the first and last channels reported to
 * the owner. Stored connections can point at destinations that do not exist yet, so the getters
 * and the export may differ. Change listeners are called later through the message loop, and the
 * last test adds a real processor to check the audio lock.
 */
#include "vq_core/data/RoutableProcessor.h"

#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace routingMatrixTest
{

using Matrix = ovra::RoutableProcessor::MatrixData;

namespace
{
/** A routable owner outside any processor tree, counting its callbacks. */
struct TestOwner : public ovra::RoutableProcessor
{
    void sourceChannelCountChanged() override { ++sourceCalls; }
    void destinationChannelCountChanged() override { ++destinationCalls; }
    void connectionsChanged() override { ++connectionCalls; }

    int sourceCalls = 0, destinationCalls = 0, connectionCalls = 0;
};

struct ChangeCounter : public ovra::SafeChangeListener
{
    void changeListenerCallback (ovra::SafeChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};

// Writes the properties as name=value in the order the tree stores them, so comparing two strings
// checks the order as well as the values.
juce::String propertyList (const juce::ValueTree& v)
{
    juce::StringArray s;
    for (int i = 0; i < v.getNumProperties(); ++i)
        s.add (v.getPropertyName (i).toString() + "=" + v[v.getPropertyName (i)].toString());
    return s.joinIntoString (" ");
}
} // namespace

TEST (RoutingMatrix, NewMatrixExportsTheDefaultRouting)
{
    TestOwner owner;
    auto& m = owner.getMatrix();
    const auto v = m.exportAsValueTree();

    EXPECT_EQ (v.getType().toString(), "RoutingMatrix");
    // A new matrix has two sources, each connected to the destination with its own index, and no
    // sends.
    EXPECT_EQ (propertyList (v), "NumSourceChannels=2 Channel0=0 Send0=-1 Channel1=1 Send1=-1");
    EXPECT_EQ (owner.getFirstSourceChannel(), -1) << "not told during its own construction";
    EXPECT_EQ (owner.getLastDestinationChannel(), -1);
    EXPECT_EQ (owner.connectionCalls, 0);
}

TEST (RoutingMatrix, ChannelCountsAreClampedAndReported)
{
    TestOwner owner;
    auto& m = owner.getMatrix();

    // Requests are limited to the range 1 to 16: 40 is stored as 16, and both 0 and -3 as 1.
    const struct
    {
        int request, stored;
    } cases[] = { { 40, 16 }, { 0, 1 }, { -3, 1 }, { 1, 1 }, { 5, 5 } };

    for (auto c : cases)
    {
        m.setNumSourceChannels (c.request);
        EXPECT_EQ (m.getNumSourceChannels(), c.stored) << c.request;
        m.setNumDestinationChannels (c.request);
        EXPECT_EQ (m.getNumDestinationChannels(), c.stored) << c.request;
    }

    // Both counts are 5 after the loop, so the two calls below set a value that is already there.
    const int sourceCalls = owner.sourceCalls, destinationCalls = owner.destinationCalls;
    m.setNumSourceChannels (5);
    EXPECT_EQ (owner.sourceCalls, sourceCalls) << "the current count calls no owner callback";
    m.setNumDestinationChannels (5);
    EXPECT_EQ (owner.destinationCalls, destinationCalls + 1) << "the destination callback comes anyway";
}

TEST (RoutingMatrix, ConnectionsAreRangeChecked)
{
    TestOwner owner;
    auto& m = owner.getMatrix();

    // A new matrix has sources 0 and 1 and destinations 0 and 1. Source 3, destination 2 and
    // source -1 are each just one index out of range.
    EXPECT_FALSE (m.addConnection (3, 0));
    EXPECT_FALSE (m.addConnection (0, 2));
    EXPECT_FALSE (m.addConnection (-1, 0));
    EXPECT_FALSE (m.removeConnection (0, 5)) << "the destination is range-tested too";
    EXPECT_EQ (m.getDestinationForSource (0), 0);

    // A source has one destination at a time, so connecting it to 1 replaces its default 0.
    EXPECT_TRUE (m.addConnection (0, 1));
    EXPECT_EQ (m.getDestinationForSource (0), 1);
    EXPECT_TRUE (m.removeConnection (0, 0)) << "not compared with the current destination";
    EXPECT_EQ (m.getDestinationForSource (0), -1);
    EXPECT_EQ (m.getDestinationForSource (7), -1);
    EXPECT_EQ (m.getSendDestinationForSource (1), -1);

    // Source 0 was disconnected above. Source 1 with destination 1 is the one connection left, so
    // it supplies both values.
    EXPECT_EQ (owner.getFirstSourceChannel(), 1);
    EXPECT_EQ (owner.getFirstDestinationChannel(), 1);

    // After clearing, the owner's values keep what they were.
    m.clearAllConnections();
    EXPECT_EQ (owner.getFirstSourceChannel(), 1);
    EXPECT_EQ (owner.getLastDestinationChannel(), 1);
}

TEST (RoutingMatrix, PresetsConnectWhatExists)
{
    TestOwner owner;
    auto& m = owner.getMatrix();
    m.setNumSourceChannels (4);
    m.setNumDestinationChannels (2);

    // Sources alternate between the two destinations: 0 and 2 go to 0, 1 and 3 go to 1.
    m.applyPreset (Matrix::AllChannelsToStereo);
    EXPECT_EQ (propertyList (m.exportAsValueTree()),
               "NumSourceChannels=4 Channel0=0 Send0=-1 Channel1=1 Send1=-1 Channel2=0 Send2=-1 Channel3=1 Send3=-1");
    EXPECT_EQ (owner.getFirstSourceChannel(), 0);
    EXPECT_EQ (owner.getFirstDestinationChannel(), 0);
    EXPECT_EQ (owner.getLastSourceChannel(), 3);
    EXPECT_EQ (owner.getLastDestinationChannel(), 1);

    // Each row gives the destinations of the four sources, where -1 means not connected. A pair is
    // connected only as far as both its sources and its destinations exist: the second pair needs
    // destinations 2 and 3, so with two destinations nothing is connected. An unknown preset
    // number leaves all sources unconnected.
    const struct
    {
        int preset;
        int numDestinations;
        std::vector<int> expected;
    } cases[] = {
        { Matrix::AllChannels, 4, { 0, 1, 2, 3 } },
        { Matrix::AllChannels, 2, { 0, 1, -1, -1 } },
        { Matrix::FirstStereoPair, 4, { 0, 1, -1, -1 } },
        { Matrix::SecondStereoPair, 4, { -1, -1, 2, 3 } },
        { Matrix::SecondStereoPair, 2, { -1, -1, -1, -1 } },
        { Matrix::ThirdStereoPair, 8, { -1, -1, -1, -1 } }, // sources 4 and 5 do not exist
        { 12345, 4, { -1, -1, -1, -1 } },
    };

    for (auto& c : cases)
    {
        m.setNumDestinationChannels (c.numDestinations);
        // A preset replaces the former routing, so no row inherits connections from the row before
        // it.
        m.applyPreset (c.preset);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (m.getDestinationForSource (i), c.expected[(size_t) i]) << c.preset << " source " << i;
    }
}

TEST (RoutingMatrix, RestoreKeepsStoredValuesButNeverHandsOutMissingChannels)
{
    TestOwner owner;
    auto& m = owner.getMatrix();

    juce::ValueTree v ("RoutingMatrix");
    v.setProperty ("NumSourceChannels", 2, nullptr);
    // Both sources are sent to destination 5 while the matrix has only destinations 0 and 1.
    v.setProperty ("Channel0", 5, nullptr);
    v.setProperty ("Channel1", 5, nullptr);
    v.setProperty ("Send0", 1, nullptr);
    m.restoreFromValueTree (v);

    EXPECT_EQ (m.getDestinationForSource (1), -1) << "destination 5 does not exist";
    EXPECT_EQ (m.getSendDestinationForSource (0), 1);
    EXPECT_EQ (m.getSendDestinationForSource (1), -1) << "a missing property leaves -1";
    EXPECT_EQ (m.exportAsValueTree()["Channel1"], juce::var (5)) << "kept as stored";
    EXPECT_EQ (owner.getFirstDestinationChannel(), -1) << "the owner is never told of destination 5";
    EXPECT_EQ (owner.getLastDestinationChannel(), -1);

    // Once the destination exists, the stored value takes effect.
    m.setNumDestinationChannels (6);
    EXPECT_EQ (m.getDestinationForSource (1), 5);
    EXPECT_EQ (owner.getLastSourceChannel(), 1);
    EXPECT_EQ (owner.getLastDestinationChannel(), 5);

    // A missing count restores two sources; another tree type is ignored.
    m.restoreFromValueTree (juce::ValueTree ("RoutingMatrix"));
    EXPECT_EQ (m.getNumSourceChannels(), 2);
    EXPECT_EQ (m.getDestinationForSource (0), -1);

    // Connects source 0 again, so that the ignored tree below would be noticed if it reset the
    // routing.
    m.addConnection (0, 0);
    m.restoreFromValueTree (juce::ValueTree ("Processor"));
    EXPECT_EQ (m.getDestinationForSource (0), 0);

    // A full round trip.
    TestOwner other;
    m.setNumSourceChannels (6);
    // Six destinations are still set from above, so all six sources get a connection to carry
    // through the round trip.
    m.applyPreset (Matrix::AllChannels);
    other.getMatrix().setNumDestinationChannels (6);
    other.getMatrix().restoreFromValueTree (m.exportAsValueTree());
    EXPECT_EQ (propertyList (other.getMatrix().exportAsValueTree()), propertyList (m.exportAsValueTree()));
    EXPECT_EQ (other.getMatrix().getNumSourceChannels(), 6);
}

TEST (RoutingMatrix, PeaksAndAsynchronousChangeMessages)
{
    TestOwner owner;
    auto& m = owner.getMatrix();
    ChangeCounter counter;
    m.addChangeListener (&counter);

    m.addConnection (0, 1);
    m.addConnection (1, 0);
    EXPECT_EQ (counter.calls, 0) << "listeners are never called on the changing thread";
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return counter.calls > 0; }));

    // The third value is not zero on purpose: with two sources it must not be copied, so reading
    // index 2 gives 0.
    const float peaks[16] = { 0.5f, 0.25f, 0.9f };
    m.setPeakValues (peaks, true);
    EXPECT_EQ (m.getPeakValue (true, 1), 0.25f);
    EXPECT_EQ (m.getPeakValue (true, 2), 0.0f) << "only numSourceChannels values are copied";
    // The reset clears the peaks and also restores the routing: source 0 was connected to 1 and is
    // back at 0.
    m.resetToDefault();
    EXPECT_EQ (m.getPeakValue (true, 0), 0.0f);
    EXPECT_EQ (m.getDestinationForSource (0), 0);

    // The counter is declared after the owner and so is destroyed first. Unregistering it keeps
    // the matrix from holding a pointer to a listener that is gone.
    m.removeChangeListener (&counter);
}

TEST (RoutingMatrix, ConnectionChangesWaitForTheAudioLock)
{
    // Both a processor in a tree and a routable owner, because the audio lock is reached through
    // the processor's main controller.
    struct RoutableLeaf : public ovra::test::TestLeaf, public ovra::RoutableProcessor
    {
        RoutableLeaf (ovra::MainController* mc) : TestLeaf (mc, "routable")
        {
            // Ties the matrix to this processor. The plain owner used in the other tests makes no
            // such call.
            getMatrix().setOwningProcessor (this);
        }

        void sourceChannelCountChanged() override {}
        void destinationChannelCountChanged() override {}
    };

    ovra::test::TestMainController mc;
    RoutableLeaf p (&mc);
    std::atomic<bool> locked { false }, released { false };

    // The audio thread holds the audio lock while it renders a block.
    std::thread audio ([&] {
        const juce::ScopedLock sl (mc.getLock());
        locked = true;
        juce::Thread::sleep (50);
        // Set while the lock is still held, since `sl` is released at the end of the lambda. If
        // `addConnection` returns and this is true, it must have waited for the block.
        released = true;
    });

    // Without this wait the connection could be made before the other thread has taken the lock.
    while (! locked)
        std::this_thread::yield();

    EXPECT_TRUE (p.getMatrix().addConnection (1, 0));
    EXPECT_TRUE (released.load()) << "the connection changed while a block was rendering";
    audio.join();
    EXPECT_EQ (p.getMatrix().getDestinationForSource (1), 0);
}
} // namespace routingMatrixTest
