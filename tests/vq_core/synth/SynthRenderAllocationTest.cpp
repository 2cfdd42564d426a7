// Counts heap allocations on the rendering thread: the global operator new and delete of this
// test program count while the thread-local flag is set.

#include "tests/vq_core/synth/SynthTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countAllocations = false;
std::atomic<int> allocationCount { 0 };

void* allocate (std::size_t size)
{
    if (countAllocations)
        allocationCount.fetch_add (1);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct ScopedAllocationCount
{
    ScopedAllocationCount()
    {
        allocationCount.store (0);
        countAllocations = true;
    }

    ~ScopedAllocationCount() { countAllocations = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept
{
    if (p != nullptr && countAllocations)
        allocationCount.fetch_add (1);
    std::free (p);
}
void operator delete[] (void* p) noexcept { operator delete (p); }
void operator delete (void* p, std::size_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::size_t) noexcept { operator delete (p); }

namespace ovra
{
namespace
{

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
