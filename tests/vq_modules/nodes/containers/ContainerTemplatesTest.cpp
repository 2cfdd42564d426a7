// What the fixed-block and frame containers share, each of the eight in a real network: the
// factory's paths, output bit for bit equal to the unwrapped chain for per-sample objects, empty
// containers, the bypass state (whole blocks with events, children prepared again on every
// change after the first prepare, never for 0 channels) and allocation-free processing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include "vq_modules/nodes/containers/FixedBlockNode.h"
#include "vq_modules/nodes/containers/SingleSampleBlock.h"

#include <functional>
#include <limits>

namespace ContainerTemplatesTest
{
using namespace vennet;
using namespace vennet::containertest;

// Checks two things about the factory: where the paths stand in the first factory's module list,
// and which class each path yields. The class check catches a path registered with the wrong
// template argument, which the path stored in the tree would not reveal.
TEST (ContainerTemplates, TheContainerFactoryMakesEachTemplateAtItsPlaceAndNoOtherSizes)
{
    Rig rig;
    const auto list = rig.network.getNodeFactories()[0]->getModuleList();
    EXPECT_EQ (list.indexOf ("container.frame1_block"), 5);
    EXPECT_EQ (list.indexOf ("container.frame2_block"), 6);
    EXPECT_EQ (list.indexOf ("container.framex_block"), 7);
    // With fix8_block sixth from the end and fix256_block last, the fixed sizes sit at the tail of
    // the list, so a path appended after them fails here.
    EXPECT_EQ (list.indexOf ("container.fix8_block"), list.size() - 6);
    EXPECT_EQ (list[list.size() - 1], "container.fix256_block");

    const std::vector<std::pair<const char*, std::function<bool (NodeBase*)>>> classes {
        { "container.fix8_block", [] (NodeBase* n) { return dynamic_cast<FixedBlockNode<8>*> (n) != nullptr; } },
        { "container.fix16_block", [] (NodeBase* n) { return dynamic_cast<FixedBlockNode<16>*> (n) != nullptr; } },
        { "container.fix32_block", [] (NodeBase* n) { return dynamic_cast<FixedBlockNode<32>*> (n) != nullptr; } },
        { "container.fix64_block", [] (NodeBase* n) { return dynamic_cast<FixedBlockNode<64>*> (n) != nullptr; } },
        { "container.fix128_block", [] (NodeBase* n) { return dynamic_cast<FixedBlockNode<128>*> (n) != nullptr; } },
        { "container.fix256_block", [] (NodeBase* n) { return dynamic_cast<FixedBlockNode<256>*> (n) != nullptr; } },
        { "container.frame1_block", [] (NodeBase* n) { return dynamic_cast<SingleSampleBlock<1>*> (n) != nullptr; } },
        { "container.frame2_block", [] (NodeBase* n) { return dynamic_cast<SingleSampleBlock<2>*> (n) != nullptr; } },
    };

    for (const auto& [path, isClass] : classes)
    {
        auto* node = rig.add (path, "x");
        // A path no factory knows gives null, and a dynamic_cast of null is null again, so the
        // test reports a failure and goes on to the next path instead of crashing.
        EXPECT_TRUE (isClass (node)) << path;
        EXPECT_EQ (node != nullptr ? node->getValueTree()[PropertyIds::FactoryPath].toString() : juce::String(), path);
    }

    for (auto* path : { "container.fix512_block", "container.fix4_block", "container.frame3_block", "container.frame0_block" })
        EXPECT_EQ (rig.add (path, "y"), nullptr) << path;
}

// The reference is the same low-pass and gain placed directly in the root. Comparing the float
// vectors with == is exact, so a single sample processed twice, skipped or taken out of order
// shows up, also later on through the low-pass state.
TEST (ContainerTemplates, PerSampleChainsGiveTheUnwrappedChainsOutputBitForBit)
{
    // 1101 samples leave a short last block at every size above 1: 2 samples with blocks of 7, 13
    // with 64 and 77 with 512.
    const auto x = testSignal (2, 2 * 512 + 77);

    for (const int blockSize : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        // The low-pass carries its state from block to block, so the reference and each container
        // get a fresh rig that starts from silence.
        Rig plain;
        plain.addPerSampleChain (plain.root());
        plain.network.prepareToPlay (44100.0, 512);
        const auto expected = plain.render (x, blockSize);

        for (const auto& kind : allContainerKinds())
        {
            SCOPED_TRACE (kind.path);
            Rig rig;
            rig.addPerSampleChain (rig.addContainer (kind.path));
            rig.network.prepareToPlay (44100.0, 512);
            const auto y = rig.render (x, blockSize);

            // frame1_block runs the first channel only; the second comes out as it went in.
            const bool firstOnly = juce::String (kind.path) == "container.frame1_block";
            EXPECT_EQ (y[0], expected[0]);
            EXPECT_EQ (y[1], firstOnly ? x[1] : expected[1]);
        }
    }

    // Empty containers leave every block as it is.
    for (const auto& kind : allContainerKinds())
    {
        Rig rig;
        rig.addContainer (kind.path);
        rig.network.prepareToPlay (44100.0, 512);
        // Blocks of 100 are no multiple of 8, 16, 32 or 64 and are shorter than 128 and 256, so no
        // fixed size divides them evenly.
        EXPECT_EQ (rig.render (x, 100), x) << kind.path;
    }
}

TEST (ContainerTemplates, BypassedTheyPassWholeBlocksWithEventsAndEveryChangeAfterPreparePreparesTheChildrenAgain)
{
    for (const auto& kind : allContainerKinds())
    {
        SCOPED_TRACE (kind.path);
        Rig rig;
        auto& container = rig.addContainer (kind.path, "c", true);
        auto tree = container.asNode().getValueTree();
        auto& first = rig.addObject<ProbeNode> ("first", container)->getObject();
        auto& second = rig.addObject<ProbeNode> ("second", container)->getObject();

        // Before the first prepare a change does nothing.
        tree.setProperty (PropertyIds::Bypassed, false, nullptr);
        // Set back to true so that the first prepare below finds the container bypassed, as it was
        // built.
        tree.setProperty (PropertyIds::Bypassed, true, nullptr);
        EXPECT_EQ (first.prepares, 0);
        EXPECT_EQ (first.resets, 0);

        rig.network.prepareToPlay (44100.0, 512);
        EXPECT_EQ (container.getPreparedBlockSize(), 512);

        for (auto* p : { &first, &second })
            EXPECT_EQ (p->preparedBlockSize, 512);

        const auto x = testSignal (2, 300);
        const auto y = rig.render (x, 300, 3);
        // One call with all 300 samples, the 3 events and the outer block size proves that the
        // block was not cut: a running fix8_block would need at least 38 calls.
        EXPECT_EQ (first.calls, (std::vector<Probe::Call> { { 300, 3, 512 } }));
        EXPECT_EQ (second.calls, first.calls);
        EXPECT_EQ (first.frames, 0);
        // Two additions rather than + 2.0f, because each probe adds 1 in turn and each float
        // addition rounds separately. The second channel is used because a running frame1_block
        // would leave it unchanged.
        EXPECT_EQ (y[1][299], x[1][299] + 1.0f + 1.0f);

        // Each change prepares and resets every child: with N (or 1) running, with the outer
        // size bypassed.
        for (const bool bypassed : { false, true, false })
        {
            // Counts are taken before every change, so the + 1 below means exactly one prepare and
            // one reset per change. The sequence starts from bypassed, which makes each of the
            // three values a real change, and it ends running, as the last part needs.
            const int preparesBefore = first.prepares, resetsBefore = first.resets, secondResets = second.resets;
            tree.setProperty (PropertyIds::Bypassed, bypassed, nullptr);

            // For fix32_block the sequence is 32, 512, 32; for frame2_block it is 1, 512, 1.
            const int expected = bypassed ? 512 : kind.childBlockSize;
            EXPECT_EQ (container.getPreparedBlockSize(), expected);
            EXPECT_EQ (first.prepares, preparesBefore + 1);
            EXPECT_EQ (first.resets, resetsBefore + 1);
            EXPECT_EQ (second.resets, secondResets + 1);

            for (auto* p : { &first, &second })
            {
                EXPECT_EQ (p->preparedBlockSize, expected);
                // Two channels are expected for every kind, including frame1_block, although that
                // one runs just the first.
                EXPECT_EQ (p->preparedChannels, 2);
            }
        }

        // Running again (300 samples are more than any N): pieces or frames without events.
        first.calls.clear();
        rig.render (x, 300, 3);

        for (const auto& call : first.calls)
            EXPECT_EQ (call.events, -1);

        // Frames reach the probe through processFrame, which records no call, so the list stays
        // empty for the two frame containers. For the others it must not be empty, otherwise the
        // loop above would pass without checking anything.
        EXPECT_EQ (first.calls.empty(), kind.childBlockSize == 1);
        EXPECT_EQ (first.oversized.load(), 0);
    }
}

// The property is damaged before the first prepare, so the count of 2 has to come from the prepare
// specs and be remembered for the later bypass change.
TEST (ContainerTemplates, ABypassChangeWithoutAUsableChannelCountPreparesForTheChannelsOfTheLastPrepare)
{
    // A missing property and a text without digits both convert to 0 channels, and NaN has no
    // integer value at all.
    const std::vector<std::pair<const char*, std::function<void (juce::ValueTree&)>>> damages {
        { "missing", [] (juce::ValueTree& t) { t.removeProperty (PropertyIds::NumChannels, nullptr); } },
        { "not a number", [] (juce::ValueTree& t) { t.setProperty (PropertyIds::NumChannels, std::numeric_limits<double>::quiet_NaN(), nullptr); } },
        { "text", [] (juce::ValueTree& t) { t.setProperty (PropertyIds::NumChannels, "many", nullptr); } },
    };

    for (const auto& kind : allContainerKinds())
    {
        for (const auto& [name, damage] : damages)
        {
            SCOPED_TRACE (juce::String (kind.path) + ", NumChannels " + name);
            Rig rig;
            auto& container = rig.addContainer (kind.path);
            auto tree = container.asNode().getValueTree();
            auto& probe = rig.addObject<ProbeNode> ("p", container)->getObject();
            damage (tree);

            rig.network.prepareToPlay (44100.0, 256);
            // The probe starts at -1, so 2 shows that the prepare arrived despite the damaged
            // property.
            ASSERT_EQ (probe.preparedChannels, 2);

            tree.setProperty (PropertyIds::Bypassed, true, nullptr);
            EXPECT_EQ (probe.preparedChannels, 2);
            // The channel count would still be 2 if nothing had happened; the move from the
            // container's own size, such as 8, to the outer 256 is what shows the second prepare.
            EXPECT_EQ (probe.preparedBlockSize, 256);
        }
    }
}

// Covers 32 rigs (2 channel counts, 2 bypass states, 8 containers) with four block sizes each. A
// mono network in frame2_block and a stereo one in frame1_block are the cases where the channel
// counts differ.
TEST (ContainerTemplates, ProcessingAllocatesNothingAlsoWithSpareChannels)
{
    for (const int channels : { 1, 2 })
    {
        for (const bool bypassed : { false, true })
        {
            for (const auto& kind : allContainerKinds())
            {
                SCOPED_TRACE (juce::String (kind.path) + (bypassed ? ", bypassed, " : ", ") + juce::String (channels) + " channels");
                Rig rig (channels);
                auto& container = rig.addContainer (kind.path, "c", bypassed);
                rig.addPerSampleChain (container);
                rig.network.prepareToPlay (44100.0, 512);

                juce::AudioSampleBuffer b (channels, 512);
                ovra::OvraEventBuffer events;
                events.addEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1));

                // A full block, one that 8 does not divide, one shorter than the smallest fixed
                // size, and a single sample.
                for (const int n : { 512, 100, 7, 1 })
                {
                    // The last argument keeps the existing allocation, which suffices because the
                    // sizes only shrink from 512.
                    b.setSize (channels, n, false, false, true);

                    for (int c = 0; c < channels; ++c)
                        juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, n);

                    // Counting starts after the buffer is resized and filled, so what is measured
                    // is the process call, and the count is read while this object is still alive.
                    const ovra::test::ScopedAllocationCount count;
                    EXPECT_TRUE (rig.network.process (b, &events));
                    EXPECT_EQ (ovra::test::allocationCount.load(), 0) << n << " samples";
                }
            }
        }
    }
}
} // namespace ContainerTemplatesTest
