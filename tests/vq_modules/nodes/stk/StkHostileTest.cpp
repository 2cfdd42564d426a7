// "stk" wrappers fed what callers should not send: blocks and frames with too few channels or no
// samples, values that are not finite or absurdly large, unknown parameter indices and events
// that are not notes; and the processing of every node type counted for allocations.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/stk/StkTestRig.h"

namespace StkHostileTest
{
using namespace vennet;
using namespace vennet::stktest;

/** Runs a check on a fresh wrapper of each of the thirteen types, prepared at 44100 Hz. */
template <class F>
void forEveryWrapper (F&& check)
{
    std::atomic<int> voice { 2 };
    const PrepareSpecs specs { 2, 64, 44100.0, &voice };

    auto run = [&] (auto* w, const char* name)
    {
        std::unique_ptr<std::remove_pointer_t<decltype (w)>> owned (w);
        SCOPED_TRACE (name);
        owned->prepare (specs);
        check (*owned, juce::String (name));
    };

    run (new stk::DelayAWrapper<1>(), "delay_a 1");
    run (new stk::DelayAWrapper<256>(), "delay_a 256");
    run (new stk::DelayLWrapper<1>(), "delay_l 1");
    run (new stk::DelayLWrapper<256>(), "delay_l 256");
    run (new stk::FormSwepWrapper<1>(), "formswep 1");
    run (new stk::FormSwepWrapper<256>(), "formswep 256");
    run (new stk::PluckedWrapper<1>(), "plucked 1");
    run (new stk::PluckedWrapper<256>(), "plucked 256");
    run (new stk::GuitarWrapper<1>(), "guitar 1");
    run (new stk::GuitarWrapper<256>(), "guitar 256");
    run (new stk::JCRevWrapper(), "jc_rev");
    run (new stk::PRCRevWrapper(), "prc_rev");
    run (new stk::ChorusWrapper(), "chorus");
}

bool isTwoChannelKind (const juce::String& name)
{
    return name.startsWith ("formswep") || name.startsWith ("jc_rev") || name.startsWith ("prc_rev") || name.startsWith ("chorus");
}

TEST (StkHostile, TooFewChannelsOrSamplesLeaveTheBlockAsItIs)
{
    forEveryWrapper ([] (auto& w, const juce::String& name)
                     {
                         // One channel is too few for the two-channel kinds; none for any.
                         for (int numChannels : { 0, 1 })
                         {
                             if (numChannels == 1 && ! isTwoChannelKind (name))
                                 continue;

                             juce::AudioSampleBuffer b (1, 16);
                             b.clear();
                             b.setSample (0, 3, 0.5f);
                             const juce::AudioSampleBuffer before (b);
                             Block block (b);
                             block.d.numChannels = numChannels;
                             w.process (block.d);

                             float frame[2] = { 0.25f, 0.75f };
                             w.processFrame (frame, numChannels);
                             EXPECT_EQ (frame[0], 0.25f) << numChannels;
                             EXPECT_EQ (frame[1], 0.75f) << numChannels;

                             for (int i = 0; i < 16; ++i)
                                 ASSERT_EQ (b.getSample (0, i), before.getSample (0, i)) << numChannels;
                         }

                         // No samples, a negative count, no channel array.
                         for (int numSamples : { 0, -5 })
                         {
                             juce::AudioSampleBuffer b (2, 16);
                             b.clear();
                             Block block (b);
                             block.d.numSamples = numSamples;
                             w.process (block.d);
                             EXPECT_EQ (b.getMagnitude (0, 16), 0.0f);
                         }

                         ProcessBlockData none;
                         none.numChannels = 2;
                         none.numSamples = 16;
                         w.process (none);
                         w.processFrame (nullptr, 2);
                     });
}

TEST (StkHostile, ValuesThatAreNotFiniteOrUnknownIndicesChangeNothing)
{
    forEveryWrapper ([] (auto& w, const juce::String&)
                     {
                         using W = std::remove_reference_t<decltype (w)>;

                         for (int k = 0; k < W::numParameters; ++k)
                         {
                             const double before = w.getStoredValue (k);

                             for (double v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                               -std::numeric_limits<double>::infinity() })
                             {
                                 w.setParameter (k, v);
                                 EXPECT_EQ (w.getStoredValue (k), before) << k;
                             }
                         }

                         for (int k : { -1, W::numParameters, 8, 1000 })
                             w.setParameter (k, 1.0);

                         // Blocks stay finite after the refused values (an event that is no note
                         // passes by the instruments).
                         ovra::OvraEvent cc (ovra::OvraEvent::Type::Controller, 7, 100, 1);
                         w.handleEvent (cc);
                         juce::AudioSampleBuffer b (2, 64);
                         b.clear();
                         b.setSample (0, 0, 1.0f);
                         b.setSample (1, 0, 1.0f);
                         Block block (b);
                         w.process (block.d);

                         for (int c = 0; c < 2; ++c)
                             for (int i = 0; i < 64; ++i)
                                 ASSERT_TRUE (std::isfinite (b.getSample (c, i)));
                     });
}

TEST (StkHostile, AbsurdValuesReachTheObjectsWithoutBreakingTheDelays)
{
    // "Delay" is held within the line; 1e30 ms is its longest delay, -1e30 half a sample.
    stk::DelayAWrapper<1> a;
    stk::DelayLWrapper<256> l;
    a.prepare ({ 1, 64, 44100.0, nullptr });

    for (auto [v, samples] : { std::pair { 1.0e30, 4095.0 }, std::pair { -1.0e30, 0.5 }, std::pair { 1.0e-300, 0.5 } })
    {
        a.setParameter (0, v);
        l.setParameter (0, v);
        EXPECT_EQ (a.getSlot (0).object->getDelay(), samples);
        EXPECT_EQ (l.getSlot (200).object->getDelay(), samples);
    }

    // A string's "Frequency" of 0 asks the toolkit for an endless delay, which it refuses.
    stk::PluckedWrapper<1> p;
    p.setParameter (0, 0.0);
    p.setParameter (0, 1.0e30);
    juce::AudioSampleBuffer b (1, 64);
    b.clear();
    Block block (b);
    p.process (block.d);
    EXPECT_TRUE (std::isfinite (b.getMagnitude (0, 64)));
}

TEST (StkHostile, ProcessingAllocatesNothing)
{
    forEveryWrapper ([] (auto& w, const juce::String& name)
                     {
                         juce::AudioSampleBuffer b (2, 64);
                         b.clear();
                         b.setSample (0, 0, 0.5f);
                         Block block (b);
                         ovra::OvraEvent on (ovra::OvraEvent::Type::NoteOn, 60, 90, 1), off (ovra::OvraEvent::Type::NoteOff, 60, 0, 1);
                         float frame[2] = { 0.1f, 0.2f };

                         const ovra::test::ScopedAllocationCount count;

                         for (int i = 0; i < 20; ++i)
                         {
                             w.handleEvent (i % 2 == 0 ? on : off);
                             w.process (block.d);
                             w.processFrame (frame, 2);

                             for (int k = 0; k < std::remove_reference_t<decltype (w)>::numParameters; ++k)
                                 w.setParameter (k, 0.3 + 0.01 * i + (k == 0 && ! name.startsWith ("chorus") ? 400.0 : 0.0));

                             w.reset();
                         }

                         EXPECT_EQ (ovra::test::allocationCount.load(), 0);
                     });
}
} // namespace StkHostileTest
