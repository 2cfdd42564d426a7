/*
 * Filters the first two channels of the audio with FIR taps read straight from the samples of an
 * audio file, the file's first channel for the left and its second for the right. A content
 * change, or a prepare with a non-empty buffer, goes through rebuildCoefficients, which builds a
 * whole FirFilterSet aside and swaps it in through the hand-over object. The rendering calls fetch
 * the current set and pass audio unchanged while there is none. Voices share the taps but each
 * keeps its own history.
 */
#include "vq_modules/nodes/filters/FirNode.h"

#include "dsp/convolution/ImpulseShaping.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/NodeBase.h"

namespace vennet::filters
{
namespace
{
using Filter = juce::dsp::FIR::Filter<float>;

void filterInPlace (Filter& f, float* samples, int numSamples) noexcept
{
    // The block keeps a pointer to this array and not a copy, so the array has to outlive the
    // process call.
    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
    f.process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace

template <int NV>
FirFilterSet<NV>::FirFilterSet (typename Coefficients::Ptr leftCoefficients, typename Coefficients::Ptr rightCoefficients,
                                const std::atomic<int>* voiceIndex)
    : left (std::move (leftCoefficients)), right (std::move (rightCoefficients))
{
    // Every voice, whether or not the voice index is known yet: a voice that rendered later with
    // no coefficients would size its history on the audio thread.
    for (int v = 0; v < NV; ++v)
    {
        // The coefficients go in before the reset because reset sizes the history from their
        // length.
        leftFilters[v].coefficients = left;
        leftFilters[v].reset();
        rightFilters[v].coefficients = right;
        rightFilters[v].reset();
    }

    leftFilters.prepare (voiceIndex);
    rightFilters.prepare (voiceIndex);
}

template <int NV>
void FirFilterSet<NV>::restart (const std::atomic<int>* voiceIndex) noexcept
{
    // The coefficients are the same as before, so the histories keep their size and are only
    // zeroed.
    for (int v = 0; v < NV; ++v)
    {
        leftFilters[v].reset();
        rightFilters[v].reset();
    }

    leftFilters.prepare (voiceIndex);
    rightFilters.prepare (voiceIndex);
}

template <int NV>
fir_impl<NV>::fir_impl() = default;

template <int NV>
fir_impl<NV>::~fir_impl() = default;

template <int NV>
void fir_impl<NV>::initialise (NodeBase* node)
{
    AudioFileNodeBase::initialise (node);

    if (node != nullptr)
        filters.setNetwork (node->getRootNetwork());
}

template <int NV>
void fir_impl<NV>::prepare (PrepareSpecs specs)
{
    // Stored first, since both the rebuild and the restart below read it back. The sample rate of
    // the specs is not used here: one tap stays one sample at any rate.
    voiceIndex.store (specs.voiceIndex);

    if (auto b = getCurrentBuffer(); b != nullptr && ! b->isEmpty && b->ranged.getNumSamples() > 0)
    {
        rebuildCoefficients();
        return;
    }

    // No file to build from: the coefficients stay, the histories start again.
    filters.modify ([this] (std::unique_ptr<FilterSet>& set)
                    {
                        if (set != nullptr)
                            set->restart (voiceIndex.load());
                    });
}

template <int NV>
void fir_impl<NV>::contentChanged()
{
    updateBuffer();
    rebuildCoefficients();
}

template <int NV>
void fir_impl<NV>::rebuildCoefficients()
{
    // Taken before the buffer is read, so the buffer used is at least as recent as this build's
    // start.
    const auto build = filters.beginBuild();
    const auto b = getCurrentBuffer();

    // Without content the set in place stays and keeps filtering.
    if (b == nullptr || b->isEmpty)
        return;

    const auto& audio = b->ranged;
    // A longer file is cut to its first maxTaps samples, and only those count in the gain check.
    const int taps = juce::jmin (audio.getNumSamples(), maxTaps);

    if (taps <= 0 || audio.getNumChannels() <= 0)
        return;

    // Checked as a filter, not sample by sample: 2,000 taps of 15.9 each lie within the range of
    // audio, and amplify by 70 dB. The coefficients before stay.
    if (auto r = ovra::checkImpulseGain (audio, taps); r.failed())
    {
        if (auto* n = filters.getNetwork())
            n->log ("fir: the impulse " + b->reference + " was not loaded: " + r.getErrorMessage());

        return;
    }

    using Coefficients = typename FilterSet::Coefficients;
    typename Coefficients::Ptr left (new Coefficients (audio.getReadPointer (0), (size_t) taps));
    // A mono file gives both sides one shared coefficient object; left and right still have
    // separate histories.
    typename Coefficients::Ptr right = left;

    if (audio.getNumChannels() > 1)
        right = new Coefficients (audio.getReadPointer (1), (size_t) taps);

    // The set replaced goes here, after the lock.
    auto old = filters.exchange (std::make_unique<FilterSet> (left, right, voiceIndex.load()), build);
}

template <int NV>
void fir_impl<NV>::process (ProcessBlockData& d) noexcept
{
    auto* set = filters.get();

    if (set == nullptr || d.data == nullptr || d.numChannels <= 0 || d.numSamples <= 0)
        return;

    filterInPlace (set->leftFilters.get(), d.data[0], d.numSamples);

    // Channels from the third on are left as they are.
    if (d.numChannels > 1)
        filterInPlace (set->rightFilters.get(), d.data[1], d.numSamples);
}

template <int NV>
void fir_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    auto* set = filters.get();

    if (set == nullptr || frame == nullptr || numChannels <= 0)
        return;

    // Uses the same per-voice filters as process, so the history carries on between frames and
    // blocks.
    frame[0] = set->leftFilters.get().processSample (frame[0]);

    if (numChannels > 1)
        frame[1] = set->rightFilters.get().processSample (frame[1]);
}

template <int NV>
void fir_impl<NV>::reset() noexcept
{
    if (auto* set = filters.get())
    {
        set->leftFilters.forCurrentOrAll ([] (Filter& f) { f.reset(); });
        set->rightFilters.forCurrentOrAll ([] (Filter& f) { f.reset(); });
    }
}

// The member templates are defined in this source file, so these voice counts are instantiated
// here for other sources to link against.
template struct FirFilterSet<1>;
template struct FirFilterSet<256>;
template class fir_impl<1>;
template class fir_impl<256>;
} // namespace vennet::filters
