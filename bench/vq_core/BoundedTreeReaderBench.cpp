// The bounded tree reader against JUCE's own reader on the same bytes (the validation it adds),
// the time it takes to refuse hostile host states, and the carried-event store on a dense block.
#include "bench/support/PeerConfiguration.h"
#include "vq_core/events/EventCarry.h"
#include "vq_core/notification/text/BoundedTreeReader.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace ovra;

namespace
{
/** A state of 20,000 nodes with a few properties each (about the size of a large sample map). */
juce::MemoryBlock largeState()
{
    juce::ValueTree root ("samplemap");

    for (int i = 0; i < 20000; ++i)
    {
        juce::ValueTree sample ("sample");
        sample.setProperty ("FileName", "{PROJECT_FOLDER}Samples/piano_" + juce::String (i) + ".wav", nullptr);
        // Wraps at 128, so sample 130 gets root 2 and the values stay within 0 to 127 for all
        // 20,000 nodes.
        sample.setProperty ("Root", i % 128, nullptr);
        sample.setProperty ("LoKey", i % 128, nullptr);
        // Runs from 0.5 up to 0.69999 at i = 19999, so every node stores a different double.
        sample.setProperty ("Volume", 0.5 + i * 1.0e-5, nullptr);
        // An array value makes the readers go through the nested form of a var as well as the
        // plain strings and numbers.
        sample.setProperty ("Loop", juce::Array<juce::var> { 100, 2000 }, nullptr);
        root.appendChild (sample, nullptr);
    }

    juce::MemoryOutputStream out;
    root.writeToStream (out);
    return out.getMemoryBlock();
}

// Writes JUCE's binary tree form by hand, a name, a property count and a child count per node,
// because it needs no recursion here however deep the result is. Children follow their parent
// directly, so two levels come out as "a" 0 1, then "a" 0.
juce::MemoryBlock nested (int levels)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < levels; ++i)
    {
        out.writeString ("a");
        out.writeCompressedInt (0);
        // Only the innermost node claims no child; a 1 there would announce a node that never
        // follows, and the input would be truncated instead of merely deep.
        out.writeCompressedInt (i + 1 < levels ? 1 : 0);
    }
    return out.getMemoryBlock();
}

// One node whose n properties are all really present under different names, "p0" to "p19999" for
// the benchmark's 20,000, unlike the short inputs that only claim a large count.
juce::MemoryBlock manyProperties (int n)
{
    juce::MemoryOutputStream out;
    out.writeString ("a");
    out.writeCompressedInt (n);
    for (int i = 0; i < n; ++i)
    {
        out.writeString ("p" + juce::String (i));
        // A value of zero length, which JUCE reads as a void var, so the names make up nearly all
        // of the bytes.
        out.writeCompressedInt (0);
    }
    // The child count that ends the node. With it the input is complete, so a refusal cannot come
    // from missing data.
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}
} // namespace

static void TreeRead_JuceReader (benchmark::State& s)
{
    // The library calls this function several times while it settles the iteration count; the
    // static initialiser keeps the printout to one.
    static const bool said = []
    {
        ovra::bench::printPeerConfiguration ("JUCE", "juce::ValueTree::readFromData on the same bytes",
                                             "it is JUCE's reader of that format, the one ours adds its checks to");
        return true;
    }();
    juce::ignoreUnused (said);
    const auto bytes = largeState();
    // The returned tree is a temporary, so freeing its 20,000 nodes is part of each timed round,
    // here and in the bounded reader's loop alike.
    for (auto _ : s)
        benchmark::DoNotOptimize (juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()));
    s.counters["bytes"] = (double) bytes.getSize();
}
BENCHMARK (TreeRead_JuceReader)->Unit (benchmark::kMillisecond);

static void TreeRead_BoundedReader (benchmark::State& s)
{
    const auto bytes = largeState();
    auto result = juce::Result::ok();
    for (auto _ : s)
        benchmark::DoNotOptimize (BoundedTreeReader::readBinary (bytes.getData(), bytes.getSize(), result));
    // Tested once after the loop, to keep the check out of the timing; the same bytes go in each
    // round.
    if (result.failed())
        s.SkipWithError (result.getErrorMessage().toRawUTF8());
    s.counters["bytes"] = (double) bytes.getSize();
}
BENCHMARK (TreeRead_BoundedReader)->Unit (benchmark::kMillisecond);

static void TreeRead_RefuseHostile (benchmark::State& s)
{
    // The count stands at the very end of a 7-byte input and no property follows it, so the cost
    // shown is that of turning down a claim, not of reading data.
    const unsigned char claimsProperties[] = { 'a', 0, 4, 0xff, 0xff, 0xff, 0x7f };
    const unsigned char claimsChildren[] = { 'a', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f };
    // The order has to match the labels below and the range 0 to 3 of the registration. All four
    // are built on every run, before the timing starts.
    const juce::MemoryBlock inputs[] = { nested (50000), { claimsProperties, sizeof (claimsProperties) },
                                         { claimsChildren, sizeof (claimsChildren) }, manyProperties (20000) };
    const auto& bytes = inputs[s.range (0)];
    auto result = juce::Result::ok();

    for (auto _ : s)
        benchmark::DoNotOptimize (BoundedTreeReader::readBinary (bytes.getData(), bytes.getSize(), result));

    // Success is the error here: a time for an accepted input would not be the time of a refusal.
    if (result.wasOk())
        s.SkipWithError ("a hostile input was accepted");
    s.SetLabel (std::array<const char*, 4> { "50,000 nested nodes", "2^31-1 properties", "2^31-1 children",
                                             "20,000 properties" }[(size_t) s.range (0)]);
}
BENCHMARK (TreeRead_RefuseHostile)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

// One block of the audio callback's event intake: 256 events straight into the buffer (the peer,
// what a block without carried events costs) and a block taken from 20,000 waiting events.
static void EventIntake_OneBufferOfEvents (benchmark::State& s)
{
    OvraEventBuffer buffer;
    for (auto _ : s)
    {
        // Counted in the time on purpose of the comparison: the inner loop fills the buffer to its
        // capacity, so each round has to empty it first.
        buffer.clear();
        for (int i = 0; i < OvraEventBuffer::capacity; ++i)
            buffer.insertEventAt (OvraEvent (OvraEvent::Type::NoteOn, (juce::uint8) (i & 127), 100, 1), i);
        benchmark::DoNotOptimize (buffer);
    }
}
BENCHMARK (EventIntake_OneBufferOfEvents)->Unit (benchmark::kMicrosecond);

static void EventIntake_BlockFrom20000Waiting (benchmark::State& s)
{
    EventCarry carry;
    OvraEventBuffer buffer;

    for (auto _ : s)
    {
        s.PauseTiming();
        // Drops what the last round left waiting. Without it the store would gain events from
        // round to round and the starting count would not stay at 20,000.
        carry.clear();
        for (int i = 0; i < 10000; ++i)
        {
            carry.push (OvraEvent (OvraEvent::Type::NoteOn, (juce::uint8) (i & 127), 100, 1));
            carry.push (OvraEvent (OvraEvent::Type::NoteOff, (juce::uint8) (i & 127), 0, 1));
        }
        s.ResumeTiming();
        carry.takeBlock (buffer);
        benchmark::DoNotOptimize (buffer);
    }
}
BENCHMARK (EventIntake_BlockFrom20000Waiting)->Unit (benchmark::kMicrosecond);
