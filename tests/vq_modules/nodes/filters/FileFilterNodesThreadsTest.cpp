// Files loaded on the message thread while another thread renders (run under ThreadSanitizer by
// scripts/test --sanitize thread): a polyphonic FIR node rendering 256 voices a block and a
// convolution node take each new file between blocks, every block filtered wholly by one file,
// and the renderer never allocates or frees.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/filters/FileFilterNodeRig.h"

#include <thread>

namespace FileFilterNodesThreadsTest
{
using namespace vennet;
using namespace vennet::filefiltertest;

/** A file that only scales: k, then zeros (the convolver drops the zeros, the FIR keeps them as
    taps). Whatever history a new filter starts with, a block through it is k x the input. */
juce::AudioBuffer<float> gainFile (int k, int length)
{
    auto b = unit (length);
    b.setSample (0, 0, (float) k);
    return b;
}

/** The gain the whole block was scaled by, or -1 when its samples disagree. */
float uniformGain (const juce::AudioSampleBuffer& out, const juce::AudioSampleBuffer& in)
{
    const float g = out.getSample (0, 0) / in.getSample (0, 0);

    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int s = 0; s < out.getNumSamples(); ++s)
            if (std::abs (out.getSample (c, s) - g * in.getSample (c, s)) > 1.0e-4f)
                return -1.0f;

    return g;
}

TEST (FileFilterNodesThreads, FilesLoadedWhileTheNodesRenderSwitchBetweenBlocksAndTheRendererNeverAllocates)
{
    struct Kind
    {
        const char* path;
        bool poly;
        int fileLength;
    };

    for (const auto& k : { Kind { "filters.fir", true, 16 }, Kind { "filters.convolution", false, 1000 } })
    {
        SCOPED_TRACE (k.path);
        Rig rig (k.poly);
        auto* node = rig.add (k.path);
        ASSERT_NE (fileObjectOf (node), nullptr);
        rig.network->prepareToPlay (44100.0, 64);
        rig.load (*fileObjectOf (node), rig.write ("gain1.wav", gainFile (1, k.fileLength)));

        std::atomic<bool> quit { false };
        std::atomic<int> blocks { 0 }, allocations { 0 }, mixedBlocks { 0 }, highestGain { 0 };

        std::thread renderer ([&]
                              {
                                  juce::AudioSampleBuffer in (2, 64), out (2, 64);
                                  nodetest::Block block (out);

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          in.setSample (c, s, 0.25f + 0.001f * (float) (s + 64 * c));

                                  while (! quit.load())
                                  {
                                      for (int v = 0; v < (k.poly ? 256 : 1); ++v)
                                      {
                                          for (int c = 0; c < 2; ++c)
                                              out.copyFrom (c, 0, in, c, 0, 64);

                                          {
                                              const ovra::test::ScopedAllocationCount count;

                                              if (k.poly)
                                                  rig.network->renderVoice (block.d, v);
                                              else
                                                  rig.network->process (out, nullptr);

                                              allocations += ovra::test::allocationCount.load();
                                          }

                                          const float g = uniformGain (out, in);

                                          if (g < 0.0f)
                                              ++mixedBlocks;
                                          else
                                              highestGain = juce::jmax (highestGain.load(), juce::roundToInt (g));
                                      }

                                      ++blocks;
                                  }
                              });

        for (int gain = 2; gain <= 12; ++gain)
        {
            rig.load (*fileObjectOf (node), rig.write ("gain" + juce::String (gain) + ".wav", gainFile (gain, k.fileLength)));
            const int seen = blocks.load();

            while (blocks.load() < seen + 3)
                std::this_thread::yield();
        }

        quit = true;
        renderer.join();

        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (mixedBlocks.load(), 0) << "a block filtered partly by one file and partly by another";
        EXPECT_EQ (highestGain.load(), 12) << "the last file reached the renderer";
    }
}
TEST (FileFilterNodesThreads, PreparesOnAScriptThreadAndFileChangesEndOnTheLastFileAtTheLastBlockSize)
{
    Rig rig;
    auto& node = rig.addAs<Convolution> ("filters.convolution");
    rig.network->prepareToPlay (44100.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> prepares { 0 };
    std::thread script ([&]
                        {
                            while (! quit.load())
                            {
                                rig.network->prepareToPlay (44100.0, prepares.load() % 2 == 0 ? 128 : 256);
                                ++prepares;
                            }
                        });

    for (int gain = 1; gain <= 8; ++gain)
        rig.load (node.getObject(), rig.write ("gain" + juce::String (gain) + ".wav", gainFile (gain, 1000)));

    while (prepares.load() < 20)
        std::this_thread::yield();

    quit = true;
    script.join();

    // Whichever came last, the set rendered with has the last file at the last block size.
    const int lastBlockSize = (prepares.load() - 1) % 2 == 0 ? 128 : 256;
    const auto* set = node.getObject().getConvolverSet();
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->stages.head, lastBlockSize);

    juce::AudioSampleBuffer b (2, 128);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    EXPECT_TRUE (rig.network->process (b, nullptr));
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 8.0f);
    EXPECT_FLOAT_EQ (b.getSample (1, 0), 8.0f);
}
} // namespace FileFilterNodesThreadsTest
