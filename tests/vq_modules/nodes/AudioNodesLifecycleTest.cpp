// The envelope follower, fixed delay, file player and reverb nodes together in a script
// processor's network, alone in its root and inside a frame chain: blocks, frames, resets and
// parameter changes taken up by the renderer allocate nothing; each node removed from the
// network while another thread renders it goes (its object and the file references it held),
// AddressSanitizer-clean under scripts/test --sanitize address.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/FilePlayerRig.h"

#include "vq_modules/nodes/core/FixDelayNode.h"
#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"
#include "vq_modules/nodes/fx/ReverbNode.h"

#include <thread>

namespace AudioNodesLifecycleTest
{
using namespace vennet;
using namespace vennet::playertest;

// The order counts in both tests: the first picks the file player out of its node list by
// position, and the second chooses a path with i % 4.
const char* const paths[] = { "dynamics.envelope_follower", "core.fix_delay", "core.file_player", "fx.reverb" };

// Keeps what follows the first dot, so core.file_player with the suffix 2 becomes file_player2.
// The suffix keeps ids apart where a type appears twice in one network.
juce::String idOf (const char* path, const char* suffix = "")
{
    return juce::String (path).fromFirstOccurrenceOf (".", false, false) + suffix;
}

/** The DSP object a node of one of the four types carries. */
OvraDspBase* objectOf (NodeBase* n)
{
    if (auto* f = dynamic_cast<OvraDspNodeBase<dynamics::envelope_follower>*> (n))
        return &f->getObject();

    if (auto* d = dynamic_cast<OvraDspNodeBase<core::fix_delay>*> (n))
        return &d->getObject();

    if (auto* p = dynamic_cast<PlayerNode*> (n))
        return &p->getObject();

    if (auto* r = dynamic_cast<OvraDspNodeBase<fx::reverb>*> (n))
        return &r->getObject();

    // A node of another type, or a null pointer, ends here. A type added to paths without a cast
    // above therefore stops the second test at its null check.
    return nullptr;
}

// Writes a sine advancing 0.05 radians per sample, shifted by one radian per channel so that the
// channels differ. The phase starts again at sample 0 on each call.
void fill (juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (float) std::sin (0.05 * i + c));
}

TEST (AudioNodesLifecycle, BlocksFramesResetsAndChangedParametersAllocateNothing)
{
    PlayerRig rig;
    auto* frames = dynamic_cast<NodeContainer*> (rig.network->createNodesFromTree (true, nodeTree ("frames", "container.framex_block"), true));
    ASSERT_NE (frames, nullptr);
    rig.root().addNode (dynamic_cast<NodeBase*> (frames));
    std::vector<NodeBase*> nodes;

    // Each path gives a node in the root and then one in the frame chain, so the list runs
    // follower 0 and 1, delay 2 and 3, player 4 and 5, reverb 6 and 7.
    for (const char* path : paths)
        for (auto* parent : { &rig.root(), frames })
        {
            auto t = juce::String (path) == "core.file_player" ? playerTree (idOf (path, parent == frames ? "2" : ""), 0)
                                                               : nodeTree (idOf (path, parent == frames ? "2" : ""), path);
            auto* node = rig.network->createNodesFromTree (true, t, true);
            ASSERT_NE (node, nullptr) << path;
            parent->addNode (node);
            nodes.push_back (node);
        }

    // The file is at 48 kHz and the network runs at 44.1 kHz, so the two rates differ. Loading and
    // preparing come before the counting starts, so they may allocate.
    ASSERT_TRUE (rig.load (*dynamic_cast<PlayerNode*> (nodes[4]), 0, writeWav (rig.home, "a.wav", 48000.0, 2, 2000, [] (int c, int i) { return 0.001f * (float) (i % 100) - 0.1f * (float) c; })));
    rig.network->prepareToPlay (44100.0, 512);
    juce::AudioSampleBuffer b (2, 512);

    for (int round = 0; round < 4; ++round)
    {
        // Changed on this thread outside the rendering: they wait for the renderer.
        for (auto* n : nodes)
            for (int p = 0; p < n->getNumParameters(); ++p)
                n->getParameter (p)->storeVoiceValue (round % 2 == 0 ? 3.0 : 0.5);

        fill (b);
        const ovra::test::ScopedAllocationCount count;
        EXPECT_TRUE (rig.network->process (b, nullptr));
        std::array<float, 2> frame { 0.3f, -0.2f };

        for (auto* n : nodes)
        {
            // Called on the node directly, not through its container, so the root's nodes get a
            // frame as well. All nodes are handed the same two floats, which are not refilled in
            // between.
            n->processFrame (frame.data(), 2);
            n->reset();
        }

        // The buffer still holds what the first block left in it. This block runs on freshly reset
        // nodes, so an allocation put off until after a reset is counted too.
        EXPECT_TRUE (rig.network->process (b, nullptr));
        EXPECT_EQ (ovra::test::allocationCount.load(), 0) << "round " << round;
    }
}

TEST (AudioNodesLifecycle, EachNodeRemovedFromAPlayingNetworkGoes)
{
    PlayerRig rig;
    auto& file = rig.file (0);
    // Taken before a player node exists, so it is the count that each removal has to bring back.
    const int fileReferences = file.getReferenceCount();
    const auto ref = writeWav (rig.home, "a.wav", 44100.0, 1, 3000, [] (int, int i) { return 0.0001f * (float) i; });

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 };
    rig.network->prepareToPlay (44100.0, 64);

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);

                              while (! quit.load())
                              {
                                  fill (b);
                                  rig.network->process (b, nullptr);
                                  // Counted once the block is finished; the wait for three blocks
                                  // below depends on that.
                                  ++blocks;
                              }
                          });

    // A ValueTree is a handle on shared data, so removing a child through this copy changes the
    // network's own tree.
    auto nodesTree = rig.network->getRootNode()->getValueTree().getChildWithName (PropertyIds::Nodes);

    // Ten turns for each type. Ids come round every four turns (2 and 6 both use file_playerx), so
    // a node must be gone before its successor is created.
    for (int i = 0; i < 40; ++i)
    {
        const char* path = paths[i % 4];
        const auto id = idOf (path, "x");
        auto t = juce::String (path) == "core.file_player" ? playerTree (id, 0) : nodeTree (id, path);
        auto* node = rig.network->createNodesFromTree (true, t, true);
        ASSERT_NE (node, nullptr) << path;
        rig.root().addNode (node);

        // Only turn 2 gets in here, as players come up at 2, 6, 10 and so on. Later players are
        // built with the same index 0 and no further load.
        if (auto* player = dynamic_cast<PlayerNode*> (node); player != nullptr && i < 4)
        {
            ASSERT_TRUE (rig.load (*player, 0, ref));
        }

        juce::WeakReference<OvraDspBase> object (objectOf (node));
        ASSERT_NE (object.get(), nullptr) << path;

        const int before = blocks.load();

        // Three blocks, because the first to finish may have begun before the node was added. If
        // before is 10, block 11 may already be under way, but 12 and 13 start with the node in
        // place.
        while (blocks.load() < before + 3)
            std::this_thread::yield();

        // The node leaves the tree first and is then deleted by id. The raw pointer is not used
        // after that; the weak reference tells whether the object has died.
        nodesTree.removeChild (node->getValueTree(), nullptr);
        ASSERT_TRUE (rig.network->deleteIfUnused (id)) << path;
        EXPECT_EQ (object.get(), nullptr) << path;
        EXPECT_EQ (file.getReferenceCount(), fileReferences) << path << ": the references to the file went with the node";
    }

    quit = true;
    // The thread holds rig, quit and blocks by reference, so it has to end before they go out of
    // scope.
    renderer.join();
    EXPECT_GT (blocks.load(), 0);
}
} // namespace AudioNodesLifecycleTest
