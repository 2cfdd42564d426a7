// Files replaced on the message thread while another thread renders a file player (run under
// ThreadSanitizer by scripts/test --sanitize thread, and under AddressSanitizer for the released
// buffers): every block plays one whole file, or passes as with no file while a replacement
// holds the buffer, never reads a buffer that is being released, and never allocates or frees.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/FilePlayerRig.h"

#include <thread>

namespace FilePlayerNodeThreadsTest
{
using namespace vennet;
using namespace vennet::playertest;

TEST (FilePlayerNodeThreads, FilesReplacedOnTheMessageThreadWhileAnotherThreadRenders)
{
    PlayerRig rig;
    auto* player = rig.addPlayer ("player", 0);
    ASSERT_NE (player, nullptr);

    // Each file is one constant, so a block shows which buffer it read.
    const juce::String refs[] = { writeWav (rig.home, "a.wav", 44100.0, 1, 4000, [] (int, int) { return 0.25f; }),
                                  writeWav (rig.home, "b.wav", 44100.0, 2, 3000, [] (int c, int) { return c == 0 ? 0.5f : 0.75f; }) };
    ASSERT_TRUE (rig.load (*player, 0, refs[0]));
    rig.network->prepareToPlay (44100.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, badBlocks { 0 }, passed { 0 }, allocations { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);

                              while (! quit.load())
                              {
                                  b.clear();

                                  {
                                      // Frees count too: a buffer released here would show.
                                      const ovra::test::ScopedAllocationCount count;
                                      rig.network->process (b, nullptr);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  const float left = b.getSample (0, 0), right = b.getSample (1, 0);
                                  const bool known = (left == 0.0f && right == 0.0f) || (left == 0.25f && right == 0.25f)
                                                     || (left == 0.5f && right == 0.75f);

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (! known || b.getSample (c, s) != (c == 0 ? left : right))
                                              ++badBlocks;

                                  if (left == 0.0f)
                                      ++passed;

                                  const double position = player->getObject().getPublishedPosition();

                                  if (! (position >= 0.0 && position < 1.0))
                                      ++badBlocks;

                                  ++blocks;
                              }
                          });

    for (int i = 0; i < 60 || blocks.load() < 300; ++i)
    {
        if (! rig.load (*player, 0, refs[(i + 1) % 2]))
        {
            ADD_FAILURE() << "no new buffer";
            break;
        }

        // Another slot and back: the file that receives the position changes too.
        if (i % 10 == 0)
        {
            player->getObject().sampleIndex.getPropertyTree().setProperty (PropertyIds::Value, 1, nullptr);
            player->getObject().sampleIndex.getPropertyTree().setProperty (PropertyIds::Value, 0, nullptr);
        }

        if (i > 5000)
            break;
    }

    quit = true;
    renderer.join();

    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_EQ (allocations.load(), 0) << "the renderer allocated or released";
    EXPECT_GT (blocks.load(), 0);
    juce::ignoreUnused (passed);
}
} // namespace FilePlayerNodeThreadsTest
