// The "stk" nodes' cost. Each node type (one voice, in a network at 44.1 kHz, rendered through the
// network's audio entry on stereo blocks; instruments inside a note-splitting chain, playing a
// note) beside the same toolkit class ticked directly by the same rule, at 64 and 512 samples:
// one "RATIO" line each with the medians of the CPU time per block and node / direct. Then two
// networks of five nodes, at 44100 and 96000 Hz, rendered in turns on one thread, beside one of
// them rendered alone (per network block: the toolkit's rate changes back and forth in every
// call section), and the same two networks on two threads at once, with the worst wait for the
// rate section and how many sections waited. Every measured block is counted for allocations:
// one is an error.
#include "bench/support/PeerComparison.h"
#include "nodegraph/containers/ChainNode.h"
#include "tests/support/AllocationCounter.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_modules/nodes/stk/StkNodes.h"

#include <benchmark/benchmark.h>

#include <stk/Chorus.h>
#include <stk/DelayA.h>
#include <stk/DelayL.h>
#include <stk/FormSwep.h>
#include <stk/Guitar.h>
#include <stk/JCRev.h>
#include <stk/PRCRev.h>
#include <stk/Plucked.h>

#include <memory>
#include <thread>

namespace StkNodesBench
{
using namespace vennet;

// Each benchmark builds a NodeNetwork through the factory, gives its parameters the values from
// busyValue, and times render over blocks refilled by fill. Its rival is either a Direct object
// built from the same values and fed the same samples, or a second network at a single rate. The
// measuring lambdas return CPU seconds per block, ovra::bench::alternate turns their runs into
// medians, and the allocation total is checked before the figures are printed. Construction and
// the note-on come before the clocks start, so setup costs stay out of the medians. The two-thread
// pass comes last and feeds the RATE SECTION line, not the ratio.
constexpr const char* program = "vq_modules_bench";
constexpr double sampleRate = 44100.0;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

// The position in this list is the first benchmark argument, and the text is both the factory path
// after "stk." and the key that busyValue and Direct branch on. A new entry needs a branch in each
// of them and one more index in the registration at the end.
const char* const nodeIds[] = { "delay_a", "delay_l", "jc_rev", "prc_rev", "chorus", "formswep", "plucked", "guitar" };

// The string models make their own sound and are added to the input, so nodeAgainstDirect feeds
// them silence; the other types need a signal to work on.
bool isInstrument (const juce::String& id)
{
    return id == "plucked" || id == "guitar";
}

juce::ValueTree nodeTree (const juce::String& id, const juce::String& path)
{
    juce::ValueTree t ("Node");
    t.setProperty (PropertyIds::ID, id, nullptr);
    t.setProperty (PropertyIds::FactoryPath, path, nullptr);
    return t;
}

/** A value for each parameter that keeps the node busy (a delay of some samples, a long decay,
    a resonance, a string at 220 Hz). */
double busyValue (const juce::String& id, int index)
{
    // Milliseconds: Direct turns 2.5 into 2.5 * 0.001 * 44100 = 110.25 samples. The fractional
    // part makes the delay lines interpolate, and the length is well within their maximum of 4095.
    if (id.startsWith ("delay"))
        return 2.5;
    if (id.endsWith ("rev"))
        return 2.0;
    if (id == "chorus")
        return index == 0 ? 0.3 : 2.0;
    if (id == "formswep")
        return index == 0 ? 1500.0 : 0.9;
    // Whatever matched no branch above lands here, which for the ids in nodeIds means plucked and
    // guitar: 220 Hz for the first parameter, 0.2 for the others.
    return index == 0 ? 220.0 : 0.2;
}

// The sine depends on the absolute sample position, so blocks filled at position, position + 512
// and so on join without a jump, and two buffers filled at the same position hold identical input.
// The 0.7 radian offset keeps the channels different. The measuring loops call this inside the
// clock on both sides, so the times per block include the refill.
void fill (juce::AudioSampleBuffer& b, juce::int64 position, float level)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, level * (float) std::sin (0.0123 * (double) (position + i) + 0.7 * c));
}

/** A network of the given node ids at a rate, in a note-splitting chain. */
struct NodeNetwork
{
    NodeNetwork (std::initializer_list<juce::String> ids, double rate, int blockSize)
    {
        network = holder.findOrCreateNetwork ("bench");
        auto* chain = dynamic_cast<NodeContainer*> (network->createNodesFromTree (false, nodeTree ("notes", "container.midichain"), true));
        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (dynamic_cast<NodeBase*> (chain));

        for (const auto& id : ids)
        {
            auto* n = network->createNodesFromTree (false, nodeTree (id, "stk." + id), true);

            if (n == nullptr)
                ovra::bench::failLoudly (program, "stk." + id + " makes no node");

            chain->addNode (n);

            // Parameters are set by index, so busyValue has to follow each node's parameter order:
            // chorus gets 0.3 at index 0 and 2.0 at index 1.
            for (int k = 0; k < n->getNumParameters(); ++k)
                n->getParameter (k)->storeVoiceValue (busyValue (id, k));
        }

        // Comes last, when the chain is filled and the parameters are set, so that the complete
        // network is prepared in one call.
        network->prepareToPlay (rate, blockSize);
    }

    // Works in place: the block is input and output at once, so callers refill it before each
    // call. Without events the network simply carries on, which is how the timed blocks run after
    // the single note-on.
    void render (juce::AudioSampleBuffer& b, const ovra::OvraEventBuffer* events = nullptr) { network->process (b, events); }

    Holder holder;
    DspNetwork* network = nullptr;
};

/** The class ticked directly by the node's rule, with the same parameter values. */
struct Direct
{
    // Sets exactly one of the pointers below, and render and noteOn pick their work by testing
    // which one it is. An id that no test matches becomes a guitar. The toolkit keeps its sample
    // rate in a static shared by its objects, and nothing here sets it, so this struct belongs
    // beside networks that run at sampleRate.
    explicit Direct (const juce::String& nodeId) : id (nodeId)
    {
        if (id == "delay_a")
            delayA = std::make_unique<::stk::DelayA> (busyValue (id, 0) * 0.001 * sampleRate, 4095);
        else if (id == "delay_l")
            delayL = std::make_unique<::stk::DelayL> (busyValue (id, 0) * 0.001 * sampleRate, 4095);
        else if (id == "jc_rev")
            jcRev = std::make_unique<::stk::JCRev> (busyValue (id, 0));
        else if (id == "prc_rev")
            prcRev = std::make_unique<::stk::PRCRev> (busyValue (id, 0));
        else if (id == "chorus")
        {
            chorus = std::make_unique<::stk::Chorus> (6000.0);
            chorus->setModDepth (busyValue (id, 0));
            chorus->setModFrequency (busyValue (id, 1));
        }
        else if (id == "formswep")
        {
            formSwep = std::make_unique<::stk::FormSwep>();
            formSwep->setResonance (busyValue (id, 0), busyValue (id, 1));
        }
        else if (id == "plucked")
        {
            // The argument is the lowest frequency the string must reach, which sizes its delay
            // line; the 220 Hz set next lies far above it.
            plucked = std::make_unique<::stk::Plucked> (10.0);
            plucked->setFrequency (busyValue (id, 0));
        }
        else
        {
            // Six strings are built, but the frequency here and the note in noteOn go to string 0
            // alone.
            guitar = std::make_unique<::stk::Guitar> (6, "");
            guitar->setFrequency (busyValue (id, 0), 0);
        }
    }

    // Does nothing for the effect types, whose two string pointers are null, so the caller need
    // not ask which kind it has.
    void noteOn()
    {
        if (plucked != nullptr)
            plucked->noteOn (220.0, 0.8);
        if (guitar != nullptr)
            guitar->noteOn (220.0, 0.8, 0);
    }

    // Needs a block of at least two channels, since both write pointers are fetched whatever the
    // type. The delays and the strings change the left channel and leave the right one as it came.
    void render (juce::AudioSampleBuffer& b)
    {
        auto* x0 = b.getWritePointer (0);
        auto* x1 = b.getWritePointer (1);
        const int n = b.getNumSamples();

        for (int i = 0; i < n; ++i)
        {
            if (delayA != nullptr)
                x0[i] = (float) delayA->tick (x0[i]);
            else if (delayL != nullptr)
                x0[i] = (float) delayL->tick (x0[i]);
            else if (jcRev != nullptr)
            {
                // One reverb serves both channels, so its state advances twice per frame, left
                // sample first. Using two objects or swapping the calls would change both the
                // output and the work being timed. The prc_rev, chorus and formswep branches
                // follow the same pattern.
                x0[i] = (float) jcRev->tick (x0[i], 0);
                x1[i] = (float) jcRev->tick (x1[i], 1);
            }
            else if (prcRev != nullptr)
            {
                x0[i] = (float) prcRev->tick (x0[i], 0);
                x1[i] = (float) prcRev->tick (x1[i], 1);
            }
            else if (chorus != nullptr)
            {
                x0[i] = (float) chorus->tick (x0[i], 0);
                x1[i] = (float) chorus->tick (x1[i], 1);
            }
            else if (formSwep != nullptr)
            {
                x0[i] = (float) formSwep->tick (x0[i]);
                x1[i] = (float) formSwep->tick (x1[i]);
            }
            else if (plucked != nullptr)
                x0[i] = (float) ((double) x0[i] + plucked->tick());
            else
                x0[i] = (float) ((double) x0[i] + guitar->tick (0.0));
        }
    }

    const juce::String id;
    std::unique_ptr<::stk::DelayA> delayA;
    std::unique_ptr<::stk::DelayL> delayL;
    std::unique_ptr<::stk::JCRev> jcRev;
    std::unique_ptr<::stk::PRCRev> prcRev;
    std::unique_ptr<::stk::Chorus> chorus;
    std::unique_ptr<::stk::FormSwep> formSwep;
    std::unique_ptr<::stk::Plucked> plucked;
    std::unique_ptr<::stk::Guitar> guitar;
};

void checkNoAllocation (int count, const juce::String& what)
{
    if (count != 0)
        ovra::bench::failLoudly (program, what + " allocated " + juce::String (count) + " times");
}

void nodeAgainstDirect (benchmark::State& state)
{
    const juce::String id = nodeIds[state.range (0)];
    const int blockSize = (int) state.range (1);
    // Keeps the audio per measurement about equal for both sizes: 3125 blocks of 64 or 390 blocks
    // of 512, roughly 4.5 seconds at 44.1 kHz.
    const int blocksPerMeasurement = 200000 / blockSize;
    const float level = isInstrument (id) ? 0.0f : 0.5f;

    NodeNetwork node ({ id }, sampleRate, blockSize);
    Direct direct (id);
    juce::AudioSampleBuffer a (2, blockSize), b (2, blockSize);
    juce::int64 position = 0;

    ovra::OvraEventBuffer noteOn;
    // Note 57 is 220 Hz and velocity 102 of 127 is about 0.8, the same pitch and strength that
    // Direct::noteOn uses.
    noteOn.addEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 57, 102, 1));

    // A note sounds on both sides before the clocks run; strings that fall silent stay cheaper on
    // both alike.
    fill (a, position, level);
    node.render (a, &noteOn);
    direct.noteOn();

    int allocations = 0;

    auto measureNode = [&]
    {
        // Decaying strings and reverb tails shrink towards denormal floats, which can be far
        // slower to compute; flushing them to zero on both sides keeps that out of the ratio.
        const juce::ScopedNoDenormals noDenormals;
        const double t0 = ovra::bench::threadSeconds();
        const ovra::test::ScopedAllocationCount count;

        for (int i = 0; i < blocksPerMeasurement; ++i)
        {
            // position stays 0, so each measurement replays the same input, while the node's
            // internal state carries on from the previous round.
            fill (a, position + i * blockSize, level);
            node.render (a);
        }

        // Read while count is still in scope and summed over the rounds, so one allocation in a
        // single round is enough to fail the check after the loop.
        allocations += ovra::test::allocationCount.load();
        return (ovra::bench::threadSeconds() - t0) / blocksPerMeasurement;
    };

    auto measureDirect = [&]
    {
        const juce::ScopedNoDenormals noDenormals;
        const double t0 = ovra::bench::threadSeconds();

        for (int i = 0; i < blocksPerMeasurement; ++i)
        {
            fill (b, position + i * blockSize, level);
            direct.render (b);
        }

        return (ovra::bench::threadSeconds() - t0) / blocksPerMeasurement;
    };

    ovra::bench::Medians m;

    for (auto _ : state)
    {
        m = ovra::bench::alternate (measureNode, measureDirect);
        // m.ours is per block, so multiplying by the block count gives back the time of a whole
        // measurement.
        state.SetIterationTime (m.ours * blocksPerMeasurement);
    }

    checkNoAllocation (allocations, "stk." + id);
    // A direct side with no measurable time gives 0 instead of a division by zero, so 0 means that
    // there is no ratio.
    const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
    state.counters["ratio"] = ratio;
    std::printf ("RATIO stk.%s, %d stereo samples | node %9.3f us, direct %9.3f us, node/direct %5.2f\n", id.toRawUTF8(), blockSize,
                 m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}

// The elements live as long as this namespace-scope list, so the networks can read it at any time
// during the run. Its length is repeated as a literal 5 in the two printed lines of
// twoRatesAgainstOne.
const std::initializer_list<juce::String> fiveNodes { "delay_a", "jc_rev", "formswep", "chorus", "guitar" };

void twoRatesAgainstOne (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int blocksPerMeasurement = 100000 / blockSize;

    // The baseline has a network of its own, so its state is not moved on by the two-rate rounds.
    NodeNetwork alone (fiveNodes, 44100.0, blockSize);
    NodeNetwork low (fiveNodes, 44100.0, blockSize), high (fiveNodes, 96000.0, blockSize);
    juce::AudioSampleBuffer a (2, blockSize), b (2, blockSize);
    int allocations = 0;

    // With twoRates, each pass renders low and then high, so successive network blocks differ in
    // rate. That makes two renders and two refills per pass, hence the division by 2: with blocks
    // of 512, 195 passes are 390 network blocks.
    auto measure = [&] (bool twoRates)
    {
        const juce::ScopedNoDenormals noDenormals;
        const double t0 = ovra::bench::threadSeconds();
        const ovra::test::ScopedAllocationCount count;

        for (int i = 0; i < blocksPerMeasurement; ++i)
        {
            fill (a, i * blockSize, 0.3f);

            if (twoRates)
            {
                fill (b, i * blockSize, 0.3f);
                low.render (a);
                high.render (b);
            }
            else
            {
                alone.render (a);
            }
        }

        allocations += ovra::test::allocationCount.load();
        // Per network block.
        return (ovra::bench::threadSeconds() - t0) / (blocksPerMeasurement * (twoRates ? 2 : 1));
    };

    ovra::bench::Medians m;

    for (auto _ : state)
    {
        m = ovra::bench::alternate ([&] { return measure (true); }, [&] { return measure (false); });
        state.SetIterationTime (m.ours * blocksPerMeasurement);
    }

    checkNoAllocation (allocations, "two networks at two rates");

    // The same two networks on two threads at once: how long a section waits for the other's.
    stk::RateScope::resetStatistics();
    // Start gate: both threads spin until it opens, so neither gets through its blocks while the
    // other is still being created, which would leave little to contend for.
    std::atomic<bool> go { false };
    double contendedSeconds = 0.0;

    // Each thread gets its own network and buffer, so the two share no audio data.
    auto run = [&] (NodeNetwork& n, juce::AudioSampleBuffer& buffer)
    {
        while (! go.load())
            std::this_thread::yield();

        for (int i = 0; i < blocksPerMeasurement; ++i)
        {
            fill (buffer, i * blockSize, 0.3f);
            n.render (buffer);
        }
    };

    {
        // Wall time, because the CPU clock of this thread would not show the work of the other
        // two. It includes starting the threads.
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        std::thread t1 ([&] { run (low, a); }), t2 ([&] { run (high, b); });
        go = true;
        t1.join();
        t2.join();
        contendedSeconds = (juce::Time::getMillisecondCounterHiRes() - t0) * 0.001;
    }

    const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
    state.counters["ratio"] = ratio;
    std::printf ("RATIO two stk networks at 44100 and 96000 Hz in turns against one, 5 nodes, %d stereo samples | two rates %9.3f us, "
                 "one %9.3f us per network block, two/one %5.2f\n",
                 blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio);
    // The section total assumes one section per node and block: 2 networks * 195 blocks * 5 nodes
    // = 1950 at 512 samples.
    std::printf ("RATE SECTION on two threads at once, %d stereo samples: worst wait %.1f us, %lld of about %d sections waited, %.3f s wall\n",
                 blockSize, stk::RateScope::getWorstWaitMicroseconds(), (long long) stk::RateScope::getNumContendedSections(),
                 2 * blocksPerMeasurement * 5, contendedSeconds);
}
} // namespace StkNodesBench

// The first list holds indices into nodeIds, the second block sizes, giving 16 runs. One iteration
// is enough because the function repeats its measurements itself through alternate.
BENCHMARK (StkNodesBench::nodeAgainstDirect)
    ->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 64, 512 } })
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (StkNodesBench::twoRatesAgainstOne)->Arg (64)->Arg (512)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
