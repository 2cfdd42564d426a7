#include "vq_modules/nodes/filters/ConvolutionNode.h"

#include "dsp/convolution/ImpulseShaping.h"
#include "nodegraph/core/NodeBase.h"

#include <cmath>

namespace vennet::filters
{
namespace
{
// The convolvers' transform implementation: the first back end, as the convolution reverb's
// default.
constexpr int fftType = 0;
} // namespace

ConvolverSet::ConvolverSet (int numChannels, const juce::AudioBuffer<float>& impulse, int blockSize)
    : impulseLength (impulse.getNumChannels() > 0 ? impulse.getNumSamples() : 0)
{
    if (impulseLength > 0)
        stages = ovra::ConvolutionBlockSizes::choose (blockSize, impulseLength);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* convolver = convolvers.add (new ovra::MultithreadedConvolver (fftType));

        // A convolver the impulse does not reach stays uninitialised and writes silence.
        if (impulseLength > 0)
            convolver->init ((size_t) stages.head, (size_t) stages.tail, impulse.getReadPointer (c % juce::jmin (2, impulse.getNumChannels())),
                             (size_t) impulseLength);
    }
}

convolution::convolution() = default;

convolution::~convolution() = default;

void convolution::initialise (NodeBase* node)
{
    AudioFileNodeBase::initialise (node);

    if (node != nullptr)
        convolvers.setNetwork (node->getRootNetwork());
}

double convolution::impulseRatio (double networkRate, double fileRate) noexcept
{
    const double ratio = networkRate / fileRate;
    return std::isfinite (ratio) && ratio > 0.0 ? ratio : 1.0;
}

void convolution::prepare (PrepareSpecs specs)
{
    numChannels.store (juce::jmax (0, specs.numChannels));
    blockSize.store (specs.blockSize);

    // A rate that is no positive number would give no ratio: the last one stays.
    if (std::isfinite (specs.sampleRate) && specs.sampleRate > 0.0)
        sampleRate.store (specs.sampleRate);

    prepared.store (true);
    loadImpulse (false);
}

void convolution::contentChanged()
{
    updateBuffer();
    rebuildImpulse();
}

void convolution::rebuildImpulse()
{
    loadImpulse (true);
}

bool convolution::makeImpulse (const Buffer& b, double rate, juce::AudioBuffer<float>& impulse) const
{
    const double ratio = impulseRatio (rate, b.sampleRate);
    juce::Range<int> range;
    juce::String shortened;

    // A rate that gives no usable ratio (0 Hz) is unknown to the bounds check as well.
    const double fileRate = std::isfinite (b.sampleRate) && b.sampleRate > 0.0 ? b.sampleRate : 0.0;

    if (auto r = ovra::limitImpulseRange (fileRate, rate, b.ranged.getNumSamples(), range, shortened); r.failed())
    {
        report ("the impulse " + b.reference + " was not loaded: " + r.getErrorMessage());
        return false;
    }

    if (shortened.isNotEmpty())
        report (b.reference + ": " + shortened);

    ovra::resampleImpulse (b.ranged, impulse, nullptr, range, ratio);

    if (auto r = ovra::checkImpulseGain (impulse, impulse.getNumSamples()); r.failed())
    {
        report ("the impulse " + b.reference + " was not loaded: " + r.getErrorMessage());
        return false;
    }

    return true;
}

void convolution::loadImpulse (bool keepOnRefusal)
{
    // Before the first prepare there are no convolvers to load: blocks pass unchanged.
    if (! prepared.load())
        return;

    const auto build = convolvers.beginBuild();
    const double rate = sampleRate.load();
    juce::AudioBuffer<float> impulse (2, 0);
    auto b = getCurrentBuffer();

    if (b != nullptr && ! b->isEmpty && b->ranged.getNumSamples() > 0)
    {
        if (makeImpulse (*b, rate, impulse))
        {
            const juce::ScopedLock sl (acceptedLock);
            accepted = b;
        }
        else
        {
            // A header's rate far outside any audio, or an impulse louder than +24 dB: the
            // impulse loaded before stays, and a prepare loads that one again for its channels
            // and block size.
            if (keepOnRefusal)
                return;

            Buffer::Ptr before;
            {
                const juce::ScopedLock sl (acceptedLock);
                before = accepted;
            }

            if (before != nullptr)
                makeImpulse (*before, rate, impulse);
        }
    }

    // The set replaced goes here, after the lock.
    auto old = convolvers.exchange (std::make_unique<ConvolverSet> (numChannels.load(), impulse, blockSize.load()), build);
}

void convolution::report (const juce::String& message) const
{
    if (auto* n = convolvers.getNetwork())
        n->log ("convolution: " + message);
}

void convolution::process (ProcessBlockData& d) noexcept
{
    auto* set = convolvers.get();

    if (set == nullptr || d.data == nullptr || d.numSamples <= 0)
        return;

    const int n = juce::jmin (d.numChannels, set->convolvers.size());

    for (int c = 0; c < n; ++c)
        set->convolvers.getUnchecked (c)->process (d.data[c], d.data[c], (size_t) d.numSamples);
}

void convolution::reset() noexcept
{
    if (auto* set = convolvers.get())
        for (auto* c : set->convolvers)
            c->clearState();
}
} // namespace vennet::filters
