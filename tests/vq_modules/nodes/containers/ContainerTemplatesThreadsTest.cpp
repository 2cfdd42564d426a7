// "Bypassed" of fixed-block and frame containers switched on the message thread while another
// thread renders the network (run under ThreadSanitizer by scripts/test --sanitize thread): the
// children are never handed a block longer than they were prepared for, the renderer never
// allocates, and at the end the children are prepared for the last state.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include <thread>

namespace ContainerTemplatesThreadsTest
{
using namespace vennet;
using namespace vennet::containertest;

// The main thread plays the message thread: it flips the two Bypassed properties while the
// renderer loops, and both sides meet only through atomics until the join. The probes' plain
// results are read after it.
TEST (ContainerTemplatesThreads, BypassSwitchedWhileAnotherThreadRendersNeverMeetsChildrenPreparedForTheOtherState)
{
    Rig rig (1);
    auto& fixed = rig.addContainer ("container.fix16_block", "fixed");
    auto& frames = rig.addContainer ("container.frame2_block", "frames");
    auto& fixedProbe = rig.addObject<ProbeNode> ("fp", fixed)->getObject();
    auto& frameProbe = rig.addObject<ProbeNode> ("sp", frames)->getObject();
    rig.addPerSampleChain (fixed);
    rig.addPerSampleChain (frames);
    rig.network.prepareToPlay (44100.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (1, 64);

                              while (! quit.load())
                              {
                                  juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.5f, 64);

                                  {
                                      // The inner braces limit the counted region to one process
                                      // call, and the total is read while the counter object still
                                      // exists.
                                      const ovra::test::ScopedAllocationCount count;
                                      rig.network.process (b, nullptr);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int s = 0; s < 64; ++s)
                                      if (! std::isfinite (b.getSample (0, s)))
                                          ++badSamples;

                                  ++blocks;
                              }
                          });

    auto fixedTree = fixed.asNode().getValueTree();
    auto frameTree = frames.asNode().getValueTree();
    juce::Random random (3);

    // Runs for at least 2000 writes and until 500 blocks are done, so a slow renderer still
    // overlaps the changes. Even i writes the fixed container, odd i the frame container.
    for (int i = 0; i < 2000 || blocks.load() < 500; ++i)
    {
        (i % 2 == 0 ? fixedTree : frameTree).setProperty (PropertyIds::Bypassed, random.nextBool(), nullptr);

        if (i % 200 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The two end in opposite states: the bypassed fixed container must leave its child prepared
    // for the host's 64 samples, the active frame container for 1.
    fixedTree.setProperty (PropertyIds::Bypassed, true, nullptr);
    frameTree.setProperty (PropertyIds::Bypassed, false, nullptr);

    // Twenty more blocks run after the last change, so the final state is rendered too and not
    // merely set.
    const int seen = blocks.load();

    while (blocks.load() < seen + 20)
        std::this_thread::yield();

    // No ASSERT comes before the join: an early return would destroy a joinable std::thread, which
    // terminates the program.
    quit = true;
    renderer.join();

    EXPECT_EQ (fixedProbe.oversized.load(), 0);
    EXPECT_EQ (frameProbe.oversized.load(), 0);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (fixedProbe.preparedBlockSize, 64);
    EXPECT_EQ (frameProbe.preparedBlockSize, 1);
    // A random value often repeats the current one, and a ValueTree reports no change then, so
    // about half of the 1000 or more writes count. The limit of 100 lies far below that.
    EXPECT_GT (fixedProbe.prepares, 100) << "every change prepared the children again";
}
} // namespace ContainerTemplatesThreadsTest
