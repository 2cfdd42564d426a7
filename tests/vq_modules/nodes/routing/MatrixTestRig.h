#pragma once

// Stored routings of the matrix node tests: the "RoutingMatrix" tree of a routing and its
// compressed text, JUCE's binary tree bytes written by hand (for trees too large or too deep to
// build as value trees), the node's "EmbeddedData" tree, and the double-precision model of a
// routing that the rendered blocks are compared with.

#include "tests/vq_modules/nodes/routing/SendReceiveTestRig.h"

#include "pools/ValueTreeConverters.h"
#include "vq_modules/nodes/routing/Matrix.h"

#include <vector>

namespace vennet::matrixtest
{
using namespace vennet::routingtest;

using MatrixNodeType = OvraDspNodeBase<routing::Matrix>;

/** Per source its output and its send output (-1: none); sources beyond the lists are -1. */
struct Routing
{
    std::vector<int> channel, send;

    int channelOf (int i) const { return i < (int) channel.size() ? channel[(size_t) i] : -1; }
    int sendOf (int i) const { return i < (int) send.size() ? send[(size_t) i] : -1; }
};

inline juce::ValueTree routingTree (const Routing& r, int numSources)
{
    juce::ValueTree v ("RoutingMatrix");
    v.setProperty ("NumSourceChannels", numSources, nullptr);

    for (int i = 0; i < numSources; ++i)
    {
        v.setProperty ("Channel" + juce::String (i), r.channelOf (i), nullptr);
        v.setProperty ("Send" + juce::String (i), r.sendOf (i), nullptr);
    }

    return v;
}

inline juce::String routingText (const Routing& r, int numSources)
{
    return ovra::ValueTreeConverters::convertValueTreeToBase64 (routingTree (r, numSources));
}

/** Bytes compressed as the stored text is (zlib at level 9) and written as JUCE's base64. */
inline juce::String compressedText (const juce::MemoryBlock& raw)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream z (out, 9);
        z.write (raw.getData(), raw.getSize());
    }
    return out.getMemoryBlock().toBase64Encoding();
}

/** JUCE's compressed int (a byte count, then the bytes, lowest first) for a positive value. */
inline void writeCount (juce::MemoryOutputStream& out, unsigned int value)
{
    out.writeCompressedInt ((int) value);
}

/** A "RoutingMatrix" with that many empty children, as binary tree bytes. */
inline juce::MemoryBlock wideTreeBytes (unsigned int numChildren)
{
    juce::MemoryOutputStream out;
    out.writeString ("RoutingMatrix");
    writeCount (out, 0);
    writeCount (out, numChildren);

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        out.writeString ("A");
        writeCount (out, 0);
        writeCount (out, 0);
    }

    return out.getMemoryBlock();
}

/** A "RoutingMatrix" whose one child has one child, and so on to that depth. */
inline juce::MemoryBlock deepTreeBytes (int depth)
{
    juce::MemoryOutputStream out;
    out.writeString ("RoutingMatrix");

    for (int i = 0; i < depth; ++i)
    {
        writeCount (out, 0);
        writeCount (out, 1);
        out.writeString ("A");
    }

    writeCount (out, 0);
    writeCount (out, 0);
    return out.getMemoryBlock();
}

inline juce::ValueTree embeddedDataTree (NodeBase* node)
{
    return node->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "EmbeddedData");
}

inline routing::Matrix* matrixObject (NodeBase* node)
{
    auto* n = dynamic_cast<MatrixNodeType*> (node);
    return n != nullptr ? &n->getObject() : nullptr;
}

/** What the audio path reads, source by source: (output, send output). */
inline std::vector<std::pair<int, int>> tables (const routing::Matrix& m)
{
    std::vector<std::pair<int, int>> t;

    for (int i = 0; i < routing::Matrix::maxChannels; ++i)
        t.emplace_back (m.getChannelRouting (i), m.getSendRouting (i));

    return t;
}

/** The routing in double precision: every output the sum of the sources that reach it by
    connection or send (twice when both name it), outputs at or beyond the channels dropped. */
inline Signal model (const Signal& x, const Routing& r)
{
    const int numChannels = (int) x.size();
    std::vector<std::vector<double>> y ((size_t) numChannels, std::vector<double> (x[0].size(), 0.0));

    for (int i = 0; i < numChannels; ++i)
        for (const int d : { r.channelOf (i), r.sendOf (i) })
            if (d >= 0 && d < numChannels)
                for (size_t k = 0; k < x[0].size(); ++k)
                    y[(size_t) d][k] += (double) x[(size_t) i][k];

    Signal out ((size_t) numChannels);

    for (int c = 0; c < numChannels; ++c)
        for (const double v : y[(size_t) c])
            out[(size_t) c].push_back ((float) v);

    return out;
}
} // namespace vennet::matrixtest
