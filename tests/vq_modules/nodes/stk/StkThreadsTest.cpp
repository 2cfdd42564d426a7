// "stk" nodes on several threads (run under ThreadSanitizer by scripts/test --sanitize thread):
// two networks at different rates rendered on two threads at once sound as they do one after
// the other, the toolkit's rate is back after every prepare, and setters and resets from the
// message thread meet a rendering thread without a race, an allocation or a non-finite sample.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/stk/StkTestRig.h"

#include <ctime>
#include <thread>

namespace StkThreadsTest
{
using namespace vennet;
using namespace vennet::stktest;

/** A mono network with a chain of "stk" nodes, prepared at the rate. Guitars play a note from
    their first block (a guitar's note-on draws no random numbers, so threads do not change it). */
struct ChainNetwork
{
    ChainNetwork (double rate, std::initializer_list<std::pair<const char*, std::vector<std::pair<const char*, double>>>> nodes)
    {
        auto* notes = rig.addContainer ("container.midichain");

        for (const auto& [id, values] : nodes)
            EXPECT_NE (rig.add (stkTree (id, values), notes), nullptr) << id;

        rig.network.prepareToPlay (rate, 64);
    }

    /** 64-sample blocks, the note-on in the first one. */
    Signal render (int numBlocks)
    {
        Signal out (2);

        for (int b = 0; b < numBlocks; ++b)
        {
            auto piece = rig.render (testSignal (64, 0.2f), 64, b == 0 ? std::vector<Note> { { 0, true, 50, 110, 9 } } : std::vector<Note> {});

            for (int c = 0; c < 2; ++c)
                out[(size_t) c].insert (out[(size_t) c].end(), piece[(size_t) c].begin(), piece[(size_t) c].end());
        }

        return out;
    }

    Rig rig;
};

ChainNetwork* makeLow()
{
    return new ChainNetwork (44100.0, { { "jc_rev", { { "Reverb Time", 1.5 } } },
                                        { "chorus", { { "Depth", 0.3 }, { "Frequency", 3.0 } } },
                                        { "formswep", { { "Frequency", 900.0 }, { "Radius", 0.8 } } },
                                        { "guitar", { { "Frequency", 110.0 } } },
                                        { "delay_a", { { "Delay", 1.3 } } } });
}

ChainNetwork* makeHigh()
{
    return new ChainNetwork (96000.0, { { "prc_rev", { { "Reverb Time", 0.8 } } },
                                        { "delay_l", { { "Delay", 4.2 } } },
                                        { "guitar", { { "Frequency", 147.0 } } },
                                        { "formswep", { { "Frequency", 3000.0 }, { "Radius", 0.6 } } } });
}

TEST (StkThreads, TwoNetworksOnTwoThreadsSoundAsOneAfterTheOther)
{
    constexpr int numBlocks = 300;
    const double rateBefore = ::stk::Stk::sampleRate();

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // Both pairs of guitars are made within one clock second (their excitation is seeded
        // from it).
        const auto second = std::time (nullptr);
        std::unique_ptr<ChainNetwork> low1 (makeLow()), high1 (makeHigh()), low2 (makeLow()), high2 (makeHigh());

        if (std::time (nullptr) != second)
            continue;

        EXPECT_EQ (::stk::Stk::sampleRate(), rateBefore);
        const auto lowAlone = low1->render (numBlocks);
        const auto highAlone = high1->render (numBlocks);

        Signal lowTogether, highTogether;
        std::atomic<bool> go { false };

        auto run = [&] (ChainNetwork& n, Signal& out)
        {
            while (! go.load())
                std::this_thread::yield();

            out = n.render (numBlocks);
        };

        std::thread a ([&] { run (*low2, lowTogether); });
        std::thread b ([&] { run (*high2, highTogether); });
        go = true;
        a.join();
        b.join();

        // The chorus's modulators follow the toolkit's rate changes, which the threads interleave
        // differently: rounding apart, the same.
        EXPECT_LE (maxDifference (lowTogether, lowAlone), 1.0e-6);
        EXPECT_LE (maxDifference (highTogether, highAlone), 1.0e-6);
        EXPECT_GT (maxDifference (lowAlone, { std::vector<float> (lowAlone[0].size()), std::vector<float> (lowAlone[0].size()) }), 0.01);
        EXPECT_EQ (::stk::Stk::sampleRate(), rateBefore);
        return;
    }

    FAIL() << "no clock second held the making of the networks";
}

TEST (StkThreads, MessageThreadSettersAndResetsMeetTheRenderingThread)
{
    Rig mono, poly (true);
    auto* notes = mono.addContainer ("container.midichain");
    auto* guitar = mono.add (stkTree ("guitar"), notes);
    auto* reverb = mono.add (stkTree ("jc_rev"), notes);
    auto* formant = poly.add (stkTree ("formswep", { { "Frequency", 500.0 }, { "Radius", 0.5 } }));
    auto* delay = poly.add (stkTree ("delay_l"));
    mono.network.prepareToPlay (48000.0, 64);
    poly.network.prepareToPlay (48000.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64), v (2, 64);
                              Block d (v);
                              juce::Random r (3);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                      {
                                          b.setSample (c, s, 0.3f * (r.nextFloat() - 0.5f));
                                          v.setSample (c, s, 0.3f * (r.nextFloat() - 0.5f));
                                      }

                                  ovra::OvraEventBuffer events;

                                  if (i % 50 == 0)
                                      events.addEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 48, 100, 1));

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      mono.network.process (b, &events);
                                      poly.network.renderVoice (d.d, i % 7);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (auto* buffer : { &b, &v })
                                      for (int c = 0; c < 2; ++c)
                                          for (int s = 0; s < 64; ++s)
                                              if (! std::isfinite (buffer->getSample (c, s)))
                                                  ++badSamples;

                                  ++blocks;
                              }
                          });

    juce::Random random (5);

    for (int i = 0; i < 2000 || blocks.load() < 300; ++i)
    {
        guitar->getParameter (0)->storeVoiceValue (50.0 + 400.0 * random.nextDouble());
        reverb->getParameter (0)->storeVoiceValue (0.1 + 3.0 * random.nextDouble());
        formant->getParameter (i % 2)->storeVoiceValue (i % 2 == 0 ? 200.0 + 2000.0 * random.nextDouble() : 0.1 + 0.8 * random.nextDouble());
        delay->getParameter (0)->storeVoiceValue (10.0 * random.nextDouble());

        // The wrappers' own setters and resets, on the message thread itself.
        dynamic_cast<stk::Node<stk::FormSwepWrapper<256>>*> (formant)->getObject().setParameter (1, 0.1 + 0.8 * random.nextDouble());
        dynamic_cast<stk::Node<stk::DelayLWrapper<256>>*> (delay)->getObject().setParameter (0, 10.0 * random.nextDouble());

        // The wrappers' resets (the crossfade around them belongs to the renderer).
        if (i % 5 == 0)
        {
            dynamic_cast<stk::Node<stk::GuitarWrapper<1>>*> (guitar)->getObject().reset();
            dynamic_cast<stk::Node<stk::JCRevWrapper>*> (reverb)->getObject().reset();
            dynamic_cast<stk::Node<stk::FormSwepWrapper<256>>*> (formant)->getObject().reset();
            dynamic_cast<stk::Node<stk::DelayLWrapper<256>>*> (delay)->getObject().reset();
        }

        if (i % 300 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The last value reaches every voice.
    delay->getParameter (0)->storeVoiceValue (5.0);
    const int seen = blocks.load();

    while (blocks.load() < seen + 5)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);

    auto& w = dynamic_cast<stk::Node<stk::DelayLWrapper<256>>*> (delay)->getObject();

    for (int voice = 0; voice < 256; ++voice)
        ASSERT_EQ (w.getSlot (voice).object->getDelay(), 240.0) << voice;
}
} // namespace StkThreadsTest
