// The peak, tempo-sync and table nodes of one network rendering on an audio thread of the
// test's own while other threads move the tempo through the main controller, change the note
// value, multiplier and table index through their parameters and straight into the objects:
// every block allocates nothing, every output and every sent value is one the model allows.
// Each node is also removed while the network plays (a tempo-sync node then hears no tempo).
// Run under ThreadSanitizer by the sanitizer build.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/ModulationSourceRig.h"

#include "vq_modules/nodes/core/PeakNode.h"
#include "vq_modules/nodes/core/TableNode.h"
#include "vq_modules/nodes/core/TempoSyncNode.h"
#include "vq_core/main/TempoSyncer.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace ModulationSourceNodesThreadsTest
{
using namespace vennet;
using vennet::modtest::ScriptHost;

/** Keeps how many values it got and whether one was outside the allowed set. */
struct Check : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "check"; }

    // The wide range leaves room for times in milliseconds: at 60 BPM a tempo factor of 1 with
    // multiplier 3 already gives 3000. A narrow range could alter a value before it is checked.
    void addParameters (ParameterDataArray& data) override
    {
        // The stored start value, which a prepare sends again, is no sent value.
        ParameterData p ("Value", { -100000.0, 100000.0 });
        p.setDefaultValue (initialValue);
        p.setCallback ([this] (double v)
                       {
                           // An exact comparison is enough, because the start value is a whole
                           // number that a double holds without rounding.
                           if (v == initialValue)
                               return;

                           ++count;

                           if (! allowed (v))
                               ++bad;
                       });
        data.add (p);
    }

    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    static constexpr double initialValue = -12345.0;
    // Calling an empty std::function throws, so this must be set before a source is connected.
    // Until then only the start value may arrive, and the callback returns before it gets here.
    std::function<bool (double)> allowed;
    // Values can arrive on the rendering thread or on a thread that changes a parameter, while the
    // test's thread reads the totals.
    std::atomic<int> count { 0 }, bad { 0 };
};

using CheckNode = OvraDspNodeBase<Check>;

// The rule is set before the connection is made, because a connected source may send at once. The
// returned reference belongs to the node in the network and is valid only as long as that node
// exists.
Check& connectCheck (DspNetwork& n, NodeBase& source, const juce::String& id, std::function<bool (double)> allowed)
{
    auto* c = nodetest::addNode<CheckNode> (n, nodetest::nodeTree (id, "test.check"));
    c->getObject().allowed = std::move (allowed);
    nodetest::connectAsSent (*dynamic_cast<ModulationSourceNode*> (&source), *c->getParameter (0));
    // Anything that arrived while connecting is dropped, so the totals cover only what comes
    // later.
    c->getObject().count = 0;
    c->getObject().bad = 0;
    return c->getObject();
}

TEST (ModulationSourceNodesThreads, TempoAndTableChangesOnOtherThreadsWhileRenderingStayConsistentAndAllocateNothing)
{
    constexpr int blockSize = 128;
    ScriptHost h (3);
    ASSERT_TRUE (h.compiled);
    // Tables 1 and 2 get different middle points and table 0 keeps its shape, so that a value can
    // be traced to the table it came from.
    h.fx->getTable (1)->addTablePoint (0.5f, 0.9f);
    h.fx->getTable (2)->addTablePoint (0.5f, 0.1f);
    h.rig.mc.setHostBpm (120.0);

    auto* peak = h.add ("p", "core.peak");
    auto* tempo = h.add ("s", "core.tempo_sync");
    auto* table = h.add ("t", "core.table");
    ASSERT_TRUE (peak != nullptr && tempo != nullptr && table != nullptr);

    // The writer threads call the objects directly, past the parameters, as a second way in beside
    // the parameter changes made by the test's thread.
    auto& tableObject = dynamic_cast<OvraDspNodeBase<TableNode>*> (table)->getObject();
    auto& tempoObject = dynamic_cast<OvraDspNodeBase<core::tempo_sync>*> (tempo)->getObject();

    // The node order in the chain: the peak sees the input, the table fills the block.
    const float inputPeak = 0.6f;
    std::array<double, 3> tableValues {};

    // The expected values are read before any thread starts. An input of 0.6 falls at position
    // 307.2 of the 512 steps, between two entries, hence the interpolated lookup.
    for (int i = 0; i < 3; ++i)
        tableValues[(size_t) i] = (double) dynamic_cast<ovra::SampleLookupTable*> (h.fx->getTable (i))->getInterpolatedValue ((double) inputPeak * 512.0);

    auto isTableValue = [tableValues] (double v)
    {
        // Zero is allowed too, because the table writer also sets index 3, past the three tables.
        return v == 0.0 || v == tableValues[0] || v == tableValues[1] || v == tableValues[2];
    };

    // Every time the three writers can produce: tempo 90 or 120 (or the 60 the end sets), the
    // note values 1/4 and 1/8T, multipliers 1 and 3.
    auto isTime = [] (double v)
    {
        // Tempo, note value and multiplier change independently, so a time may mix an old value
        // with a new one, and every combination is accepted. At 120 BPM a factor of 1 gives 500
        // ms, or 1500 with multiplier 3. The first part is computed in float and the multiplier
        // applied in double; doing it all in double could miss the tolerance of 1.0e-9.
        for (const double bpm : { 60.0, 90.0, 120.0 })
            for (const int index : { 0, 5, 9 })
                for (const double m : { 1.0, 3.0 })
                    if (std::abs (v - (double) (60.0f / (float) bpm * ovra::TempoSyncer::getTempoFactor (index) * 1000.0f) * m) < 1.0e-9)
                        return true;

        return false;
    };

    // The peak is compared exactly: it is the magnitude of one input sample, with no arithmetic
    // that would round it.
    auto& peakCheck = connectCheck (*h.network, *peak, "cp", [inputPeak] (double v) { return v == (double) inputPeak; });
    auto& tempoCheck = connectCheck (*h.network, *tempo, "cs", isTime);
    auto& tableCheck = connectCheck (*h.network, *table, "ct", isTableValue);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badOutput { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, blockSize);
                              ovra::OvraEventBuffer events;

                              while (! quit.load())
                              {
                                  b.clear();
                                  // A single negative sample in the second channel: the peak must
                                  // look at both channels and use the magnitude to find 0.6.
                                  b.setSample (1, 17, -inputPeak);

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      h.network->process (b, &events);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  // The whole block is one value of the chosen table, or the
                                  // input itself while no table is chosen.
                                  const float v = b.getSample (0, 0);
                                  // A block that changed table halfway would show up here: if the
                                  // second half of both channels held another value, 128 samples
                                  // would differ.
                                  int differing = 0;

                                  for (int c = 0; c < 2; ++c)
                                      for (int i = 0; i < blockSize; ++i)
                                          if (b.getSample (c, i) != v)
                                              ++differing;

                                  // The untouched input is silence except for the one sample set
                                  // above, so exactly one sample differs from the first.
                                  const bool passed = v == 0.0f && differing == 1 && b.getSample (1, 17) == -inputPeak;

                                  if (differing != 0 && ! passed)
                                      ++badOutput;

                                  ++blocks;
                              }
                          });

    std::thread tempoWriter ([&]
                             {
                                 for (int i = 0; ! quit.load(); ++i)
                                 {
                                     // The periods 2 and 3 together run through all four pairs of
                                     // tempo and multiplier within six steps.
                                     h.rig.mc.setHostBpm (i % 2 == 0 ? 90.0 : 120.0);
                                     tempoObject.setMultiplier (i % 3 == 0 ? 3.0 : 1.0);
                                     std::this_thread::yield();
                                 }
                             });

    std::thread tableWriter ([&]
                             {
                                 for (int i = 0; ! quit.load(); ++i)
                                 {
                                     // Index 3 is only set here; the parameter changes below stay
                                     // within 0 to 2.
                                     tableObject.setTableIndex ((double) (i % 4));
                                     std::this_thread::yield();
                                 }
                             });

    // Runs for at least 2000 changes and 500 blocks. The break further down caps the loop, so a
    // renderer that stalls ends in a failed block count and not in an endless wait.
    for (int i = 0; i < 2000 || blocks.load() < 500; ++i)
    {
        // 5 and 9 are the note values that isTime knows besides 0; another value here needs adding
        // there. The multiplier on the next line is written by the tempo writer too, so two
        // threads compete for it.
        tempo->getParameter (0)->setValueAndStoreAsync (i % 2 == 0 ? 5.0 : 9.0);
        tempo->getParameter (1)->setValueAndStoreAsync (i % 5 == 0 ? 3.0 : 1.0);
        table->getParameter (0)->setValueAndStoreAsync ((double) (i % 3));

        if (i % 64 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (i > 2000000)
            break;
    }

    // All three threads watch this flag and must be joined before the totals are read and before
    // the network they use is destroyed. Destroying a std::thread that is still joinable ends the
    // program.
    quit = true;
    renderer.join();
    tempoWriter.join();
    tableWriter.join();

    EXPECT_GE (blocks.load(), 500);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badOutput.load(), 0);
    EXPECT_EQ (peakCheck.bad.load(), 0);
    EXPECT_EQ (tempoCheck.bad.load(), 0);
    EXPECT_EQ (tableCheck.bad.load(), 0);
    // Without these lower limits the checks above would also pass if nothing had been sent. The
    // peak's input never changes, so one value is enough there, while tempo and table must have
    // sent more than one.
    EXPECT_GT (peakCheck.count.load(), 0);
    EXPECT_GT (tempoCheck.count.load(), 1);
    EXPECT_GT (tableCheck.count.load(), 1);
}

TEST (ModulationSourceNodesThreads, EachNodeRemovedWhileTheNetworkPlaysAndTheTempoMovesGoesCleanly)
{
    ScriptHost h (2);
    ASSERT_TRUE (h.compiled);
    auto& mc = h.rig.mc;

    // Each node type is removed once while the network is still and once while it plays. The id
    // "t" is used again every round, so a node that stayed behind would get in the way of the
    // next.
    for (const char* path : { "core.tempo_sync", "core.peak", "core.table" })
    {
        for (const bool playing : { false, true })
        {
            SCOPED_TRACE (juce::String (path) + (playing ? " playing" : " still"));
            auto* node = h.add ("t", path);
            ASSERT_NE (node, nullptr);
            // Stays null for the peak and the table, so the check after the removal only says
            // something for the tempo-sync node.
            juce::WeakReference<core::tempo_sync> display;

            if (auto* t = dynamic_cast<OvraDspNodeBase<core::tempo_sync>*> (node))
            {
                auto& object = t->getObject();
                EXPECT_EQ (object.getMainController(), &mc);

                // Registered: the main controller's tempo reaches it.
                mc.setHostBpm (60.0);
                // This runs before the renderer starts, since that thread sets the tempo too and
                // could replace the 60 before it is read.
                EXPECT_EQ (object.getBpm(), 60.0);
                // A weak reference does not keep the object alive and turns null when it is
                // deleted, which is how the removal is checked below.
                display = &object;
            }

            // The check node is not removed with its source, so its id contains the round and the
            // path, as in "c1core.peak", to stay unique in the network.
            connectCheck (*h.network, *node, "c" + juce::String (playing ? 1 : 0) + path, [] (double v) { return std::isfinite (v); });

            std::atomic<bool> quit { false };
            std::atomic<int> blocks { 0 };
            // In the still round no thread is started. An empty std::thread may be destroyed
            // without a join, so joining is needed only when playing.
            std::thread renderer;

            if (playing)
            {
                renderer = std::thread ([&]
                                        {
                                            juce::AudioSampleBuffer b (2, 64);

                                            while (! quit.load())
                                            {
                                                b.clear();
                                                h.rig.processBlock (b);
                                                // The tempo moves on the rendering thread itself, so
                                                // a change can fall in the middle of the removal on
                                                // the test's thread.
                                                mc.setHostBpm (blocks.load() % 2 == 0 ? 90.0 : 120.0);
                                                ++blocks;
                                            }
                                        });

                // Waits until the network is really rendering; otherwise the node could be gone
                // before the first block.
                while (blocks.load() < 20)
                    std::this_thread::yield();
            }

            EXPECT_TRUE (h.remove ("t"));
            EXPECT_EQ (h.network->findNode ("t"), nullptr);
            EXPECT_EQ (display.get(), nullptr);

            if (playing)
            {
                // Another 20 blocks after the removal show that rendering carries on without the
                // node and has not stopped or locked up.
                const int reached = blocks.load();

                while (blocks.load() < reached + 20)
                    std::this_thread::yield();

                quit = true;
                renderer.join();
            }

            // A tempo after the node went reaches nothing of it (AddressSanitizer watches).
            mc.setHostBpm (100.0);
            mc.setHostBpm (130.0);
        }
    }
}

} // namespace ModulationSourceNodesThreadsTest
