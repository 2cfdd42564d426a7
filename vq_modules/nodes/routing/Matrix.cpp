#include "vq_modules/nodes/routing/Matrix.h"

#include "nodegraph/core/NodeBase.h"
#include "pools/ValueTreeConverters.h"
#include "vq_core/notification/text/BoundedTreeReader.h"

#include <cmath>

namespace vennet::routing
{
namespace
{
const juce::Identifier routingMatrixType ("RoutingMatrix");
const juce::Identifier numSourceChannelsId ("NumSourceChannels");

/** Samples per piece of a block: the copy of the inputs lives on the stack (16 x 64 floats). */
constexpr int pieceLength = 64;
constexpr int maxRoutingChannels = Matrix::maxChannels;

/** The outputs of one piece of a block, each written once from the sources that reach it, in
    the order the frame form adds them (0 + the first, then the others). Full pieces are
    instantiated with their length fixed, so the loops compile to straight vector code with no
    count test per vector; the last, shorter piece passes its length at run time. */
template <int fixedLength>
void renderPiece (float* const* data, int start, int runLength, int n, const std::int8_t (*sources)[2 * maxRoutingChannels],
                  const int* numSources, float (*in)[pieceLength]) noexcept
{
    const int len = fixedLength > 0 ? fixedLength : runLength;

    for (int i = 0; i < n; ++i)
    {
        const float* __restrict src = data[i] + start;
        float* __restrict dst = in[i];

        for (int k = 0; k < len; ++k)
            dst[k] = src[k];
    }

    for (int o = 0; o < n; ++o)
    {
        const auto* from = sources[o];
        const int count = numSources[o];
        float* __restrict out = data[o] + start;

        if (count == 0)
        {
            for (int k = 0; k < len; ++k)
                out[k] = 0.0f;

            continue;
        }

        const float* __restrict a = in[from[0]];

        if (count == 1)
        {
            // 0 + a, not a copy: a -0 comes out as +0, as the frame form's does.
            for (int k = 0; k < len; ++k)
                out[k] = 0.0f + a[k];

            continue;
        }

        const float* __restrict b = in[from[1]];

        for (int k = 0; k < len; ++k)
            out[k] = (0.0f + a[k]) + b[k];

        for (int j = 2; j < count; ++j)
        {
            const float* __restrict c = in[from[j]];

            for (int k = 0; k < len; ++k)
                out[k] += c[k];
        }
    }
}

/** Whether v is a number, whole and within [lowest, highest]; then it is in result. */
bool readWholeNumber (const juce::var& v, int lowest, int highest, int& result)
{
    if (! (v.isInt() || v.isInt64() || v.isDouble() || v.isBool()))
        return false;

    const double d = (double) v;

    if (! std::isfinite (d) || d != std::floor (d) || d < lowest || d > highest)
        return false;

    result = (int) d;
    return true;
}
} // namespace

Matrix::Matrix()
{
    // The first routing update fills them at initialise; until then nothing is routed.
    for (int i = 0; i < maxChannels; ++i)
    {
        channelRouting[(size_t) i].store (-1, std::memory_order_relaxed);
        sendRouting[(size_t) i].store (-1, std::memory_order_relaxed);
    }
}

Matrix::~Matrix()
{
    masterReference.clear();
}

void Matrix::addParameters (ParameterDataArray&)
{
    // Inside a compiled network the property binds only once the network has registered this
    // object, which it does while it collects the parameters: the retry.
    embeddedData.initialise (nullptr, this);
}

void Matrix::initialise (NodeBase* node)
{
    if (node != nullptr)
    {
        boundNode = node;
        undoManager = node->getUndoManager();
        network = node->getRootNetwork();
    }

    auto* n = network.get();
    getMatrix().setOwningProcessor (n != nullptr ? n->getThisAsProcessor() : nullptr);

    // The network renders this node under its own lock, and prepares it under that lock too.
    getMatrix().setRenderingLock (n != nullptr ? &n->getNetworkLock() : nullptr);

    // Runs updateData, which fills the tables; the property has no tree yet the first time, so a
    // stored text is not overwritten by the default.
    getMatrix().resetToDefault();

    embeddedData.changeCallback = [this] (juce::Identifier id, juce::var value) { restoreFromEmbeddedData (id, value); };
    embeddedData.initialise (node, this);
}

void Matrix::prepare (PrepareSpecs specs)
{
    getMatrix().setNumSourceChannels (specs.numChannels);
    getMatrix().setNumDestinationChannels (specs.numChannels);
}

// ---------------------------------------------------------------------------------- stored routing

juce::ValueTree Matrix::readRoutingText (const juce::String& text, juce::String& reason)
{
    if (text.length() > maxEmbeddedTextLength)
    {
        reason = "the text has " + juce::String (text.length()) + " characters, more than " + juce::String (maxEmbeddedTextLength);
        return {};
    }

    auto result = juce::Result::ok();
    auto tree = ovra::BoundedTreeReader::readCompressedText (text, result);

    if (result.failed() || ! tree.isValid())
    {
        reason = result.failed() ? result.getErrorMessage() : juce::String ("the text is no compressed tree");
        return {};
    }

    if (! tree.hasType (routingMatrixType))
    {
        reason = "the tree is a \"" + tree.getType().toString() + "\", not a \"RoutingMatrix\"";
        return {};
    }

    if (tree.getNumChildren() > 0)
    {
        reason = "the \"RoutingMatrix\" tree has " + juce::String (tree.getNumChildren()) + " children, and it has none";
        return {};
    }

    int numSources = 2;

    if (tree.hasProperty (numSourceChannelsId) && ! readWholeNumber (tree[numSourceChannelsId], 1, maxChannels, numSources))
    {
        reason = "NumSourceChannels is " + tree[numSourceChannelsId].toString() + ", not a count between 1 and " + juce::String (maxChannels);
        return {};
    }

    // Outputs above the current destination count are legal (the network may have had more
    // channels); only outputs that no network can have are refused.
    for (int i = 0; i < numSources; ++i)
    {
        for (const char* kind : { "Channel", "Send" })
        {
            const juce::Identifier id (kind + juce::String (i));
            int destination = -1;

            if (tree.hasProperty (id) && ! readWholeNumber (tree[id], -1, maxChannels - 1, destination))
            {
                reason = id.toString() + " is " + tree[id].toString() + ", not an output between -1 and " + juce::String (maxChannels - 1);
                return {};
            }
        }
    }

    return tree;
}

void Matrix::restoreFromEmbeddedData (const juce::Identifier&, const juce::var& newValue)
{
    if (updating.load())
        return;

    const auto text = newValue.toString();

    if (text.isEmpty())
        return;

    juce::String reason;
    const auto tree = readRoutingText (text, reason);

    if (! tree.isValid())
    {
        logRefusal (reason);
        return;
    }

    {
        // Its steps (clear, count, connections) are one change: the update below writes the text
        // and the tables once, so no half-restored routing lands in the tree or its undo history.
        const juce::ScopedValueSetter<bool> svs (restoring, true);
        getMatrix().restoreFromValueTree (tree);
    }

    updateData();
}

void Matrix::logRefusal (const juce::String& reason) const
{
    if (auto* n = network.get())
    {
        const auto id = boundNode != nullptr ? boundNode->getValueTree().getProperty (PropertyIds::ID).toString() : juce::String();
        n->log ("The matrix node " + id + " kept its routing and ignored its EmbeddedData: " + reason);
    }
}

// ---------------------------------------------------------------------------------- routing changes

void Matrix::updateData()
{
    // The steps of a restore change nothing the audio path reads: it ends with one update, so a
    // rendering block never meets the routing half restored.
    if (restoring)
        return;

    bool expected = false;

    if (! updating.compare_exchange_strong (expected, true))
        return;

    const auto& m = getMatrix();
    auto propertyTree = embeddedData.getPropertyTree();

    if (propertyTree.isValid())
    {
        const auto text = ovra::ValueTreeConverters::convertValueTreeToBase64 (m.exportAsValueTree());

        // An undo or redo runs the restore of the text it sets, whose export is that text again;
        // the undo manager refuses (and would drop) a new step while it runs one.
        auto* um = undoManager != nullptr && ! undoManager->isPerformingUndoRedo() ? undoManager : nullptr;

        // The updating flag keeps this write from coming back as a restore; the property's own
        // listener still hears it, so its typed copy follows and a redo restores the routing.
        propertyTree.setProperty (PropertyIds::Value, text, um);
    }

    const int numSources = m.getNumSourceChannels();
    const int numDestinations = m.getNumDestinationChannels();

    // Entry by entry, never through an intermediate value other than -1 or an output.
    for (int i = 0; i < maxChannels; ++i)
    {
        int channel = -1, send = -1;

        if (i < numSources)
        {
            // The matrix data answers -1 for outputs at or above its destination count.
            channel = m.getDestinationForSource (i);
            send = m.getSendDestinationForSource (i);
        }

        channelRouting[(size_t) i].store ((std::int8_t) (channel < numDestinations ? channel : -1), std::memory_order_relaxed);
        sendRouting[(size_t) i].store ((std::int8_t) (send < numDestinations ? send : -1), std::memory_order_relaxed);
    }

    updating.store (false);
}

int Matrix::getChannelRouting (int source) const noexcept
{
    return juce::isPositiveAndBelow (source, maxChannels) ? channelRouting[(size_t) source].load (std::memory_order_relaxed) : -1;
}

int Matrix::getSendRouting (int source) const noexcept
{
    return juce::isPositiveAndBelow (source, maxChannels) ? sendRouting[(size_t) source].load (std::memory_order_relaxed) : -1;
}

// ---------------------------------------------------------------------------------- audio

void Matrix::processFrame (float* frame, int numChannels) noexcept
{
    const int n = juce::jlimit (0, maxChannels, numChannels);
    std::array<float, maxChannels> in {};

    for (int i = 0; i < n; ++i)
    {
        in[(size_t) i] = frame[i];
        frame[i] = 0.0f;
    }

    for (int i = 0; i < n; ++i)
    {
        const int c = channelRouting[(size_t) i].load (std::memory_order_relaxed);
        const int s = sendRouting[(size_t) i].load (std::memory_order_relaxed);

        if (juce::isPositiveAndBelow (c, n))
            frame[c] += in[(size_t) i];

        if (juce::isPositiveAndBelow (s, n))
            frame[s] += in[(size_t) i];
    }
}

void Matrix::process (ProcessBlockData& d) noexcept
{
    const int n = juce::jlimit (0, maxChannels, d.numChannels);

    if (d.numSamples <= 0 || n == 0)
        return;

    // Read once per block: a change while it renders reaches the next block whole. Each output
    // gets the list of sources that reach it, in the frame form's order (by source, connection
    // before send), so that its sum is the same floats: 0 + the first, then the others.
    std::int8_t sources[maxChannels][2 * maxChannels];
    std::array<int, maxChannels> numSources {};

    for (int i = 0; i < n; ++i)
    {
        for (const int o : { (int) channelRouting[(size_t) i].load (std::memory_order_relaxed),
                             (int) sendRouting[(size_t) i].load (std::memory_order_relaxed) })
        {
            if (juce::isPositiveAndBelow (o, n))
                sources[o][numSources[(size_t) o]++] = (std::int8_t) i;
        }
    }

    // In pieces so the input copy stays on the stack; every output is written in one pass.
    float in[maxChannels][pieceLength];
    auto& m = getMatrix();

    for (int start = 0; start < d.numSamples; start += pieceLength)
    {
        const int len = juce::jmin (pieceLength, d.numSamples - start);

        if (len == pieceLength)
            renderPiece<pieceLength> (d.data, start, len, n, sources, numSources.data(), in);
        else
            renderPiece<0> (d.data, start, len, n, sources, numSources.data(), in);

        if (start == 0)
        {
            // The levels of the block's first sample for displays, into atomics, never waiting.
            std::array<float, maxChannels> levels {};

            for (int i = 0; i < n; ++i)
                levels[(size_t) i] = in[i][0];

            m.setPeakValues (levels.data(), true);

            for (int i = 0; i < n; ++i)
                levels[(size_t) i] = d.data[i][start];

            m.setPeakValues (levels.data(), false);
        }
    }
}
} // namespace vennet::routing
