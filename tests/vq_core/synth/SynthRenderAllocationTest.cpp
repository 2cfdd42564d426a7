// Counts heap allocations on the rendering thread (tests/support/AllocationCounter.h).

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

using test::allocationCount;
using test::ScopedAllocationCount;
using test::SynthTree;

TEST (SynthRenderAllocation, BusyTreeRendersWithoutAllocating)
{
    SynthTree t (64);

    // A second generator in a nested container, so both render paths are covered.
    auto* nested = new ModulatorSynthChain (&t.mc, "nested", 64);
    t.root->getHandler()->add (nested, nullptr);
    auto* second = new test::SineSynth (&t.mc, "second", 64);
    second->addProcessorsWhenEmpty();
    nested->getHandler()->add (second, nullptr);
    t.envelope->setAttribute (SimpleEnvelopeRenderer::Release, 50.0f, juce::dontSendNotification);

    OvraEventBuffer events;
    juce::AudioSampleBuffer out (2, 512);

    // The first block may still settle lazily initialised state; it is not counted.
    auto renderBlock = [&] (int firstNote, int numNotes, int firstId, bool noteOffs) {
        events.clear();

        for (int i = 0; i < numNotes; ++i)
        {
            const int ts = (i * 37) % 512;
            events.addEvent (noteOffs ? SynthTree::noteOff (firstNote + i, ts, firstId + i) : SynthTree::noteOn (firstNote + i, ts, firstId + i));
        }

        out.clear();
        t.root->renderNextBlockWithModulators (out, events);
    };

    renderBlock (30, 2, 1000, false);

    int allocations = 0;

    {
        ScopedAllocationCount counting;
        renderBlock (40, 16, 1, false);
        renderBlock (60, 16, 17, false);
        renderBlock (0, 0, 0, false);
        renderBlock (40, 8, 1, true);
        renderBlock (0, 0, 0, false);
        allocations = allocationCount.load();
    }

    EXPECT_GE (t.root->getNumActiveVoices(), 32);
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (out.getMagnitude (0, 0, 512), 0.0f);
}

} // namespace
} // namespace ovra
