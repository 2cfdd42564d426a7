#include "vq_modules/nodes/containers/OversampleNode.h"

#include "nodegraph/containers/DetachedPrepare.h"

#include <limits>

namespace vennet
{
namespace
{
/** Holds the network lock while it lives; nothing for a node without a network. */
struct OptionalScopedLock
{
    explicit OptionalScopedLock (juce::CriticalSection* l) : lock (l)
    {
        if (lock != nullptr)
            lock->enter();
    }

    ~OptionalScopedLock()
    {
        if (lock != nullptr)
            lock->exit();
    }

    juce::CriticalSection* const lock;
};

/** The enclosing size times the factor, kept inside an int for hostile sizes. */
int timesFactor (int value, int factor) noexcept
{
    return juce::jlimit (0, std::numeric_limits<int>::max() / factor, value) * factor;
}
} // namespace

template <int N>
OversampleNode<N>::OversampleNode (DspNetwork* n, const juce::ValueTree& d) : BypassSwitchedContainer (n, d), lock (getNetworkLock())
{
}

template <int N>
OversampleNode<N>::~OversampleNode() = default;

template <int N>
void OversampleNode<N>::prepare (PrepareSpecs specs)
{
    constexpr int maxChannels = SerialNode::DynamicSerialProcessor::maxChannels;
    const int channels = juce::jlimit (0, maxChannels, specs.numChannels);
    const int blockSize = juce::jmax (0, specs.blockSize);

    // Built before the lock, so that the renderer waits only for the exchange. The state the
    // tree holds may change before the lock is taken: the locked prepare below decides.
    std::unique_ptr<Oversampler> next;
    int nextBlockSize = 0;

    if (! (bool) data.getProperty (PropertyIds::Bypassed) && channels > 0)
    {
        next = std::make_unique<Oversampler> ((size_t) channels, (size_t) numStages, Oversampler::filterHalfBandPolyphaseIIR, false);

        if (blockSize > 0)
        {
            next->initProcessing ((size_t) blockSize);
            nextBlockSize = blockSize;
        }
    }

    {
        // A node not yet listed is out of the renderer's reach: its prepare keeps nobody out.
        const OptionalScopedLock sl (DetachedPrepare::getNetworkLock() != nullptr ? nullptr : lock);
        BypassSwitchedContainer::prepare (specs);

        // Running: whatever was built for these specs, or nothing (blocks then pass untouched
        // until the pending "Bypassed" change prepares again); never one made for older specs.
        if (! isSwitchedOff())
        {
            std::swap (oversampler, next);
            readyBlockSize = oversampler != nullptr ? nextBlockSize : 0;
            readyChannels = oversampler != nullptr ? channels : 0;
        }
    }

    next.reset(); // the previous oversampler (or an unused new one), outside the lock
}

template <int N>
void OversampleNode<N>::process (ProcessBlockData& d)
{
    if (isSwitchedOff())
    {
        serialProcessor.process (d);
        return;
    }

    if (oversampler == nullptr || readyBlockSize == 0 || d.numSamples <= 0 || d.numChannels <= 0)
        return;

    // Channels past 16 pass unchanged; more within them than the oversampler was built for
    // would run past its buffers.
    const int channels = juce::jmin (d.numChannels, SerialNode::DynamicSerialProcessor::maxChannels);

    if (channels > readyChannels)
    {
        numUnfitBlocks.fetch_add (1);
        return;
    }

    // The oversampler's buffers hold one prepared block: a longer one goes in pieces of that size.
    for (int start = 0; start < d.numSamples; start += readyBlockSize)
        processPiece (d.data, channels, start, juce::jmin (readyBlockSize, d.numSamples - start));
}

template <int N>
void OversampleNode<N>::processPiece (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) start, (size_t) numSamples);
    auto up = oversampler->processSamplesUp (block);

    float* table[SerialNode::DynamicSerialProcessor::maxChannels] = {};

    for (int c = 0; c < numChannels; ++c)
        table[c] = up.getChannelPointer ((size_t) c);

    ProcessBlockData longBlock;
    longBlock.data = table;
    longBlock.numChannels = numChannels;
    longBlock.numSamples = (int) up.getNumSamples();
    serialProcessor.process (longBlock);

    oversampler->processSamplesDown (block);
}

template <int N>
void OversampleNode<N>::reset()
{
    if (oversampler != nullptr && readyBlockSize > 0)
        oversampler->reset();

    serialProcessor.reset();
}

template <int N>
int OversampleNode<N>::getPreparedBlockSize() const
{
    return isSwitchedOff() ? getStoredBlockSize() : timesFactor (getStoredBlockSize(), N);
}

template <int N>
double OversampleNode<N>::getPreparedSampleRate() const
{
    return isSwitchedOff() ? getStoredSampleRate() : getStoredSampleRate() * N;
}

template class OversampleNode<2>;
template class OversampleNode<4>;
template class OversampleNode<8>;
template class OversampleNode<16>;
} // namespace vennet
