// Every "stk" node made by path in a real network, prepared and rendered, against the same
// toolkit class made with the same arguments, parameters and notes and ticked directly: each node
// id with each of its voice counts, in blocks of 1, 64 and 512 samples and frame by frame, and
// two networks at 44100 and 96000 Hz rendering in turns in one process.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/stk/StkTestRig.h"

#include <ctime>

namespace StkNodesTest
{
using namespace vennet;
using namespace vennet::stktest;

struct NodeCase
{
    const char* id;
    bool hasPoly;
    std::vector<std::pair<const char*, double>> parameters;
    bool instrument;
};

const std::vector<NodeCase>& nodeCases()
{
    static const std::vector<NodeCase> cases {
        { "delay_a", true, { { "Delay", 3.3 } }, false },
        { "delay_l", true, { { "Delay", 7.77 } }, false },
        { "jc_rev", false, { { "Reverb Time", 2.0 } }, false },
        { "prc_rev", false, { { "Reverb Time", 0.7 } }, false },
        { "chorus", false, { { "Depth", 0.4 }, { "Frequency", 2.0 } }, false },
        { "formswep", true, { { "Frequency", 1200.0 }, { "Radius", 0.9 } }, false },
        { "plucked", true, { { "Frequency", 220.0 }, { "Release", 0.5 } }, true },
        { "guitar", true, { { "Frequency", 196.0 }, { "Release", 0.3 } }, true },
    };

    return cases;
}

std::vector<double> valuesOf (const NodeCase& c)
{
    std::vector<double> v;

    for (const auto& p : c.parameters)
        v.push_back (p.second);

    return v;
}

constexpr int length = 2048;
constexpr int frameByFrame = 0;

/** Notes on block boundaries of every block size, so the voice path (events at block starts)
    and the event-split chain (events at their samples) meet the reference at the same sample. */
const std::vector<Note> notes { { 0, true, 57, 100, 3 }, { 1024, false }, { 1536, true, 64, 80, 4 } };

/** A rig holding the node (inside a note-splitting chain for instruments, inside a frame
    container for frame-by-frame rendering), prepared at the rate. */
struct NodeInNetwork
{
    NodeInNetwork (const NodeCase& c, bool poly, int blockSize, double rate) : rig (poly)
    {
        NodeContainer* container = nullptr;

        if (c.instrument && ! poly)
            container = rig.addContainer ("container.midichain");

        if (blockSize == frameByFrame)
            container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("frames", "container.framex_block"), container));

        node = rig.add (stkTree (c.id, c.parameters), container);
        rig.network.prepareToPlay (rate, 512);
    }

    Signal render (const NodeCase& c, int blockSize)
    {
        return rig.render (testSignal (length, c.instrument ? 0.05f : 0.5f), blockSize == frameByFrame ? 512 : blockSize,
                           c.instrument ? notes : std::vector<Note> {});
    }

    Rig rig;
    NodeBase* node = nullptr;
};

TEST (StkNodes, RenderLikeTheirClassTickedDirectly)
{
    for (const auto& c : nodeCases())
    {
        for (bool poly : { false, true })
        {
            if (poly && ! c.hasPoly)
                continue;

            for (int blockSize : { 1, 64, 512, frameByFrame })
            {
                SCOPED_TRACE (juce::String (c.id) + (poly ? " poly" : " mono") + " block " + juce::String (blockSize));

                // A guitar's excitation noise is seeded from the clock second it is made in: the
                // node's and the reference's must share one, else the case is made again.
                for (int attempt = 0; attempt < 5; ++attempt)
                {
                    const auto second = std::time (nullptr);
                    NodeInNetwork n (c, poly, blockSize, 44100.0);
                    ASSERT_NE (n.node, nullptr);
                    EXPECT_EQ (n.node->isPolyphonic(), poly);
                    const auto expected = renderReference (c.id, 44100.0, valuesOf (c), testSignal (length, c.instrument ? 0.05f : 0.5f),
                                                           c.instrument ? notes : std::vector<Note> {});

                    if (std::time (nullptr) != second)
                        continue;

                    const auto y = n.render (c, blockSize);
                    EXPECT_LE (maxDifference (y, expected), 1.0e-6);

                    // The one-channel kinds leave channel 1 bit for bit as it came.
                    if (c.instrument || juce::String (c.id).startsWith ("delay"))
                    {
                        EXPECT_EQ (y[1], testSignal (length, c.instrument ? 0.05f : 0.5f)[1]);
                    }

                    // The signal did change: the node is not passing its input on.
                    EXPECT_GT (maxDifference (y, testSignal (length, c.instrument ? 0.05f : 0.5f)), 1.0e-3);
                    break;
                }
            }
        }
    }
}

TEST (StkNodes, TwoNetworksAtDifferentRatesRenderInTurns)
{
    for (const auto& c : nodeCases())
    {
        SCOPED_TRACE (c.id);

        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const auto second = std::time (nullptr);
            const double rateBefore = ::stk::Stk::sampleRate();
            NodeInNetwork low (c, false, 64, 44100.0), high (c, c.hasPoly, 64, 96000.0);

            // Every prepare puts the toolkit's rate back.
            EXPECT_EQ (::stk::Stk::sampleRate(), rateBefore);

            const auto x = testSignal (length, c.instrument ? 0.05f : 0.5f);
            const auto lowExpected = renderReference (c.id, 44100.0, valuesOf (c), x, c.instrument ? notes : std::vector<Note> {});
            const auto highExpected = renderReference (c.id, 96000.0, valuesOf (c), x, c.instrument ? notes : std::vector<Note> {});

            if (std::time (nullptr) != second)
                continue;

            // Block by block in turns, each network in its own rig.
            Signal lowOut = x, highOut = x;

            for (int start = 0; start < length; start += 64)
            {
                auto slice = [start] (const Signal& s, const std::vector<Note>& all)
                {
                    juce::ignoreUnused (s);
                    std::vector<Note> within;

                    for (auto n : all)
                        if (n.position >= start && n.position < start + 64)
                            within.push_back ({ n.position - start, n.on, n.noteNumber, n.velocity, n.seed });

                    return within;
                };

                for (auto* pair : { &lowOut, &highOut })
                {
                    Signal piece { std::vector<float> ((*pair)[0].begin() + start, (*pair)[0].begin() + start + 64),
                                   std::vector<float> ((*pair)[1].begin() + start, (*pair)[1].begin() + start + 64) };
                    auto& rig = pair == &lowOut ? low.rig : high.rig;
                    piece = rig.render (piece, 64, c.instrument ? slice (piece, notes) : std::vector<Note> {});

                    for (int ch = 0; ch < 2; ++ch)
                        std::copy (piece[(size_t) ch].begin(), piece[(size_t) ch].end(), (*pair)[(size_t) ch].begin() + start);
                }
            }

            EXPECT_LE (maxDifference (lowOut, lowExpected), 1.0e-6);
            EXPECT_LE (maxDifference (highOut, highExpected), 1.0e-6);
            EXPECT_EQ (::stk::Stk::sampleRate(), rateBefore);
            break;
        }
    }
}
} // namespace StkNodesTest
