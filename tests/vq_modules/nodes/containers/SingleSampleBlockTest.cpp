// The frame containers: frames of exactly N values whatever the block's channel count (spare
// channels that start at zero for a mono block, channels beyond N untouched), blocks longer than
// the spare channels, frames handed in by an enclosing frame path, and the exported class text.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include "vq_modules/nodes/containers/FixedBlockNode.h"
#include "vq_modules/nodes/containers/SingleSampleBlock.h"

namespace SingleSampleBlockTest
{
using namespace vennet;
using namespace vennet::containertest;

TEST (SingleSampleBlock, Frame2OnAMonoBlockSeesZeroInTheSecondElementAndWritesBackOnlyTheFirst)
{
    Rig rig (1);
    auto& container = rig.addContainer ("container.frame2_block");
    auto* probe = rig.addObject<ProbeNode> ("p", container);
    auto* after = rig.addObject<ProbeNode> ("after", container);
    rig.network.prepareToPlay (44100.0, 64);

    auto* frames = dynamic_cast<SingleSampleBlock<2>*> (&container);
    ASSERT_NE (frames, nullptr);
    EXPECT_EQ (frames->getNumSpareChannels(), 1);
    EXPECT_EQ (frames->getSpareLength(), 64);

    const auto x = testSignal (1, 3 * 64);
    const auto y = rig.render (x, 64);

    EXPECT_EQ (probe->getObject().frameChannels, 2);
    EXPECT_TRUE (probe->getObject().calls.empty()) << "frames only";
    ASSERT_EQ (probe->getObject().secondElements.size(), x[0].size());

    for (size_t s = 0; s < x[0].size(); ++s)
    {
        // What the first probe left in the spare element reached the one after it, and was gone
        // by the next sample.
        ASSERT_EQ (probe->getObject().secondElements[s], 0.0f) << s;
        ASSERT_EQ (after->getObject().secondElements[s], 5.0f) << s;
        ASSERT_EQ (y[0][s], x[0][s] + 1.0f + 1.0f) << s;
    }
}

TEST (SingleSampleBlock, Frame1OnAStereoBlockRunsTheFirstChannelAndLeavesTheSecond)
{
    Rig rig;
    auto& container = rig.addContainer ("container.frame1_block");
    auto* probe = rig.addObject<ProbeNode> ("p", container);
    rig.network.prepareToPlay (44100.0, 64);

    EXPECT_EQ (dynamic_cast<SingleSampleBlock<1>*> (&container)->getNumSpareChannels(), 0);

    const auto x = testSignal (2, 100);
    const auto y = rig.render (x, 50);

    EXPECT_EQ (probe->getObject().frameChannels, 1);
    EXPECT_EQ (probe->getObject().frames, 100);
    EXPECT_EQ (probe->getObject().preparedBlockSize, 1);

    for (size_t s = 0; s < x[0].size(); ++s)
    {
        ASSERT_EQ (y[0][s], x[0][s] + 1.0f) << s;
        ASSERT_EQ (y[1][s], x[1][s]) << s;
    }
}

TEST (SingleSampleBlock, ABlockLongerThanTheSpareChannelsIsRunInPiecesAndOneWithoutThemPassesUnchanged)
{
    // Outside the contract of a prepared network, so the container is called directly: the spare
    // channel holds 32 samples, the mono block 200.
    Rig rig (1);
    auto& container = rig.addContainer ("container.frame2_block");
    auto* probe = rig.addObject<ProbeNode> ("p", container);
    rig.network.prepareToPlay (44100.0, 32);
    auto& frames = *dynamic_cast<SingleSampleBlock<2>*> (&container);
    ASSERT_EQ (frames.getSpareLength(), 32);

    juce::AudioSampleBuffer b (1, 200);
    const auto x = testSignal (1, 200);
    b.copyFrom (0, 0, x[0].data(), 200);
    Block block (b);
    container.asNode().process (block.d);

    EXPECT_EQ (probe->getObject().frames, 200);

    for (int s = 0; s < 200; ++s)
    {
        ASSERT_EQ (probe->getObject().secondElements[(size_t) s], 0.0f) << s;
        ASSERT_EQ (b.getSample (0, s), x[0][(size_t) s] + 1.0f) << s;
    }

    // Prepared for stereo, it has no spare channel for a mono block: the block passes.
    rig.network.setNumChannels (2);
    ASSERT_EQ (frames.getNumSpareChannels(), 0);
    b.copyFrom (0, 0, x[0].data(), 200);
    const int framesBefore = probe->getObject().frames;
    container.asNode().process (block.d);

    EXPECT_EQ (probe->getObject().frames, framesBefore);
    EXPECT_EQ (frames.getNumUnfitBlocks(), 1);

    for (int s = 0; s < 200; ++s)
        ASSERT_EQ (b.getSample (0, s), x[0][(size_t) s]) << s;
}

TEST (SingleSampleBlock, AFrameFromOutsideReachesTheChildrenWithNValuesAndShortFramesStayInBounds)
{
    Rig rig;
    auto& outer = rig.addContainer ("container.frame1_block", "outer");
    auto& inner = rig.addContainer ("container.frame2_block", "inner");
    outer.addNode (&inner.asNode());
    auto* probe = rig.addObject<ProbeNode> ("p", inner);
    rig.network.prepareToPlay (44100.0, 64);

    // A frame of two and of three: the children get two values either way.
    for (int given : { 2, 3 })
    {
        float frame[3] = { 0.5f, 0.25f, 7.0f };
        inner.asNode().processFrame (frame, given);
        EXPECT_EQ (probe->getObject().frameChannels, 2);
        EXPECT_EQ (frame[0], 1.5f);
        EXPECT_EQ (frame[1], 5.0f);
        EXPECT_EQ (frame[2], 7.0f);
    }

    // frame1_block hands its one value on: the inner container's children read a second one of
    // 0 and what they write there stays with them.
    const auto x = testSignal (2, 64);
    const auto y = rig.render (x, 64);

    for (size_t s = 0; s < 64; ++s)
    {
        ASSERT_EQ (probe->getObject().secondElements[2 + s], 0.0f) << s;
        ASSERT_EQ (y[0][s], x[0][s] + 1.0f) << s;
        ASSERT_EQ (y[1][s], x[1][s]) << s;
    }
}

TEST (SingleSampleBlock, TheExportedClassSaysItIsNoModulationSourceAndFixedBlocksSayNothing)
{
    Rig rig;
    auto& frames = rig.addContainer ("container.frame2_block", "frames");
    auto& fixed = rig.addContainer ("container.fix32_block", "fixed");
    rig.addGain ("g1", -6.0, frames);
    rig.addGain ("g2", -6.0, fixed);

    using Section = NodeContainer::CppSection;
    EXPECT_EQ (frames.emitCppClass (Section::NodeIdentity),
               "SET_OVRA_NODE_ID (\"frames\");\nGET_SELF_AS_OBJECT (instance);\nSET_OVRA_NODE_IS_MODULATION_SOURCE (false);\n");
    EXPECT_EQ (fixed.emitCppClass (Section::NodeIdentity), "SET_OVRA_NODE_ID (\"fixed\");\nGET_SELF_AS_OBJECT (instance);\n");

    // The other sections are those of every serial container.
    for (auto s : { Section::InnerClasses, Section::TemplateAliases })
        EXPECT_EQ (frames.emitCppClass (s), frames.NodeContainer::emitCppClass (s));

    const auto frameText = frames.asNode().getCppClass (true);
    const auto fixedText = fixed.asNode().getCppClass (true);
    ASSERT_TRUE (frameText.isNotEmpty());
    ASSERT_TRUE (fixedText.isNotEmpty());

    const int identity = frameText.indexOf ("GET_SELF_AS_OBJECT (instance);");
    ASSERT_GE (identity, 0);
    EXPECT_GT (frameText.indexOf ("SET_OVRA_NODE_IS_MODULATION_SOURCE (false);"), identity);
    EXPECT_FALSE (fixedText.contains ("SET_OVRA_NODE_IS_MODULATION_SOURCE"));
}
} // namespace SingleSampleBlockTest
