// Parameter values, "Bypassed" and the ramp time of wrapped nodes changed on the message thread
// while another thread renders the network's voices, events and resets (run under
// ThreadSanitizer by scripts/test --sanitize thread): the renderer takes every change up, the
// output stays finite and the rendering allocates nothing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include <thread>

namespace OvraDspNodeBaseThreadsTest
{
using namespace vennet;
using namespace vennet::nodetest;

TEST (OvraDspNodeBaseThreads, ChangesOnTheMessageThreadMeetARenderingThreadCleanly)
{
    Holder h (true);
    auto& n = *h.findOrCreateNetwork ("n");
    auto recorderTree = nodeTree ("r", "test.recorder");
    auto voicesTree = nodeTree ("v", "test.ramp");
    auto* recorder = addNode<RecorderNode> (n, recorderTree);
    auto* voices = addNode<VoiceNode<256>> (n, voicesTree);
    auto* sink = addNode<SinkNode> (n, nodeTree ("sink", "test.sink"));
    recorder->addModulationTarget (sink->getParameter (0));
    n.prepareToPlay (44100.0, 64);
    recorder->getObject().logging = false;

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);
                              Block d (b);
                              ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  for (int c = 0; c < 2; ++c)
                                      juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 64);

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      n.resetVoice (i % 4);
                                      n.handleVoiceEvent (e, i % 4);
                                      n.renderVoice (d.d, i % 4);
                                      n.process (b, nullptr);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (! std::isfinite (b.getSample (c, s)))
                                              ++badSamples;

                                  ++blocks;
                              }
                          });

    juce::Random random (7);

    for (int i = 0; i < 3000 || blocks.load() < 200; ++i)
    {
        auto* p = i % 2 == 0 ? voices->getParameter (0) : recorder->getParameter (1);

        if (i % 50 == 0)
        {
            // (value + offset) * multiplier through NaN and infinities, never a finite value
            // out of range: neither may reach an object as it is.
            p->setMultiplier (0.0);
            p->storeVoiceValue (1e308);
            p->setOffset (1e308);
            p->setMultiplier (1e300);
            p->setOffset (0.0);
            p->storeVoiceValue (0.0);
            p->setMultiplier (1.0);
        }

        p->storeVoiceValue (random.nextDouble());

        if (i % 7 == 0)
            (i % 14 == 0 ? recorderTree : voicesTree).setProperty (PropertyIds::Bypassed, random.nextBool(), nullptr);

        if (i % 97 == 0)
            recorderTree.setProperty (PropertyIds::BypassRampTimeMs, random.nextInt (30), nullptr);

        if (i % 500 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The last values, set while the renderer runs, are taken up by it: every voice.
    voices->getParameter (0)->storeVoiceValue (0.25);
    recorder->getParameter (0)->storeVoiceValue (0.125);
    voicesTree.setProperty (PropertyIds::Bypassed, false, nullptr);
    const int seen = blocks.load();

    while (blocks.load() < seen + 3)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_GT (blocks.load(), 200);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_FALSE (voices->hasPendingValues());
    EXPECT_DOUBLE_EQ (recorder->getObject().a, 0.125);
    EXPECT_FALSE (voices->getWrapper().bypassed);

    for (int v = 0; v < 256; ++v)
        ASSERT_DOUBLE_EQ (voices->getObject().gain[v], 0.25) << "voice " << v;
}
} // namespace OvraDspNodeBaseThreadsTest
