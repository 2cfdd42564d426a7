/*
 * Turns the peak of the incoming signal into a step of a slider pack and replaces the signal with
 * that step's value. takePacks() builds the table of packs in initialise() and again in prepare(),
 * setSliderPack() selects from it, and both publish the choice through the atomic pointer current,
 * which updateStep() loads once per block or frame. For each voice, lastStep tells whether output
 * needs a new value. initialise() has to run before addParameters(), which takes its range from
 * the table.
 */
#include "vq_modules/nodes/core/SequencerNode.h"

#include "nodegraph/core/NodeBase.h"
#include "scripting/processors/ComplexDataHolder.h"
#include "vq_modules/nodes/core/SequencerInterface.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet
{
namespace
{
/** The largest magnitude; a NaN compares false and so counts as 0. */
float peakOf (const float* x, int n, float peak) noexcept
{
    // peak enters as the maximum so far, so process() can chain the channels: 0.2 from the first
    // and -0.7 in the second give 0.7.
    for (int i = 0; i < n; ++i)
    {
        const float a = std::abs (x[i]);

        if (a > peak)
            peak = a;
    }

    return peak;
}
} // namespace

template <int NV>
seq_impl<NV>::seq_impl()
{
    // -1 stands for no step yet, so the first step found counts as a change and loads its value.
    for (int i = 0; i < NV; ++i)
        lastStep[i] = -1;
}

template <int NV>
seq_impl<NV>::~seq_impl() = default;

template <int NV>
void seq_impl<NV>::initialise (NodeBase* n)
{
    auto* owner = n != nullptr ? n->getScriptProcessor() : nullptr;
    // A null node or a processor without slider packs leaves provider empty; takePacks() then
    // builds an empty table and publishes no pack.
    provider = dynamic_cast<ovra::SliderPackProcessor*> (owner);
    takePacks();
}

template <int NV>
void seq_impl<NV>::takePacks()
{
    juce::Array<ovra::SliderPackData*> newPacks;
    juce::ReferenceCountedArray<juce::ReferenceCountedObject> newOwners;

    if (auto* p = provider.get())
    {
        const int n = p->getNumSliderPacks();

        // A script processor's packs only grow, so every index below the count has its object.
        if (auto* holder = dynamic_cast<ovra::ComplexDataHolder*> (p))
        {
            for (int i = 0; i < n; ++i)
            {
                auto* o = holder->getOrCreateSliderPackData (i);
                newOwners.add (o);
                // A null entry keeps its place, so that index i of the table remains pack i of the
                // holder.
                newPacks.add (o != nullptr ? &o->getSliderPackData() : nullptr);
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
                newPacks.add (p->getSliderPackData (i));
        }
    }

    packs.swapWith (newPacks);
    packOwners.swapWith (newOwners);
    // The old owners must outlive this store, because until it runs current may still point at one
    // of their packs. The release pairs with the acquire in updateStep().
    current.store (selectedIndex >= 0 && selectedIndex < packs.size() ? packs.getUnchecked (selectedIndex) : nullptr,
                   std::memory_order_release);

    // newOwners releases the objects of the old table here, off the audio thread.
}

template <int NV>
void seq_impl<NV>::addParameters (ParameterDataArray& data)
{
    ParameterData p ("SliderPack", { 0.0, (double) juce::jmax (packs.size(), 1), 1.0 });
    p.setDefaultValue (0.0);
    p.setCallback ([this] (double v) { setSliderPack (v); });
    data.add (std::move (p));
}

template <int NV>
void seq_impl<NV>::prepare (PrepareSpecs specs)
{
    lastStep.prepare (specs.voiceIndex);
    output.prepare (specs.voiceIndex);
    takePacks();
}

// NaN fails both comparisons and, like an index outside the table, selects no pack; the audio then
// passes unchanged.
template <int NV>
void seq_impl<NV>::setSliderPack (double v) noexcept
{
    // Truncation toward zero: -0.5 is pack 0, 1.7 pack 1.
    if (v > -1.0 && v < (double) packs.size())
        selectedIndex = (int) v;
    else
        selectedIndex = -1;

    current.store (selectedIndex >= 0 ? packs.getUnchecked (selectedIndex) : nullptr, std::memory_order_release);
}

// False means only that no pack is selected, which tells the callers to leave the signal alone. An
// unchanged step returns true, since output still holds the value to write.
template <int NV>
bool seq_impl<NV>::updateStep (double peak, bool markDisplayedStep) noexcept
{
    auto* pack = current.load (std::memory_order_acquire);

    if (pack == nullptr)
        return false;

    const int step = getStepForPeak (peak, pack->getNumSliders());
    auto& last = lastStep.get();

    if (step != last)
    {
        last = step;
        // The slider is read only on a step change; while the step lasts, output keeps this value.
        const float value = pack->getValue (step);
        output.get().setModValue (std::isfinite (value) ? (double) value : 0.0);

        // Only blocks mark the step, which spares the frame path a notification per sample. The
        // pack is shared by the voices, so its own displayed index is compared too.
        if (markDisplayedStep && step != pack->getDisplayedIndex())
        {
            pack->setDisplayedIndex (step);
            pack->sendPooledChangeMessage();
        }
    }

    return true;
}

template <int NV>
void seq_impl<NV>::process (ProcessBlockData& d) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < d.numChannels; ++c)
        peak = peakOf (d.data[c], d.numSamples, peak);

    if (! updateStep ((double) peak, true))
        return;

    // The fill overwrites the input, so it has to wait until every channel has been measured.
    const auto v = (float) output.get().value;

    for (int c = 0; c < d.numChannels; ++c)
        juce::FloatVectorOperations::fill (d.data[c], v, d.numSamples);
}

template <int NV>
void seq_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    if (! updateStep ((double) peakOf (frame, numChannels, 0.0f), false))
        return;

    const auto v = (float) output.get().value;

    for (int c = 0; c < numChannels; ++c)
        frame[c] = v;
}

template <int NV>
void seq_impl<NV>::reset() noexcept
{
    // Forgetting the step makes the next block or frame read its slider again, even if it lands on
    // the same step.
    lastStep.forCurrentOrAll ([] (int& s) { s = -1; });
    output.forCurrentOrAll (voice::MarkModValue { 0.0 });
}

template <int NV>
juce::Component* seq_impl<NV>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new SequencerInterface (updater, getCurrentPack());
}

template class seq_impl<1>;
template class seq_impl<256>;
} // namespace vennet
