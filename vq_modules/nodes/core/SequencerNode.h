#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/nodes/core/ModValue.h"

#include <atomic>

namespace vennet
{
/** The DSP object of the node "seq", a modulation source: a step sequencer at block rate over a
    slider pack of the script processor that owns the network. The largest magnitude of a block
    (a NaN counts as 0) picks one of the pack's n steps, min(peak, 0.999999) x n truncated; the
    step's value fills every channel of the block and is sent to the targets whenever the step
    changes (and once after every reset). A block marks its step as the pack's displayed step,
    with one pooled change message per change, so that pack editors highlight it; a frame does
    not. Without a selected pack the audio passes unchanged. NV is 1 (mono) or 256 (one step and
    value per voice).

    The packs are those of the owner seen as an ovra::SliderPackProcessor. The object keeps a
    table of them, taken on the building thread and again at every prepare (never on the audio
    thread), and for a script processor's packs it holds their script objects, so a pack that its
    owner let go stays alive until the table is taken again: the audio thread only ever reads a
    pack that the table keeps, through a pointer that changes only on the rendering thread or
    under the network lock (where the node delivers "SliderPack"), and it never takes or drops a
    reference. Packs made after the last prepare can be selected from the next one on.

    Owned by value by its node. Threads: "SliderPack" where the node delivers values; prepare
    under the network lock; block, frame and reset on the rendering thread. Nothing allocates or
    releases on the audio thread. */
template <int NV>
class seq_impl : public OvraDspBase
{
public:
    static constexpr int NumVoices = NV;
    static constexpr bool emitsModulation = true;

    /** The largest position: any pack of fewer than a million steps reaches its last step. */
    static constexpr double maxPosition = 0.999999;

    seq_impl();
    ~seq_impl() override;

    static juce::Identifier getStaticId() { return "seq"; }

    /** Binds the owning script processor as provider and takes its packs. */
    void initialise (NodeBase* n) override;

    /** "SliderPack": 0 to max(number of packs, 1), step 1. */
    void addParameters (ParameterDataArray& data) override;

    int getDisplayWidth() const override { return 512; }
    int getDisplayHeight() const override { return 100; }

    /** A new SequencerInterface on the selected pack (SequencerInterface.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void prepare (PrepareSpecs specs) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** Selects the pack at the value truncated toward zero; none outside the table. */
    void setSliderPack (double v) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    /** The voice's value once after each change of its step or reset. */
    bool handleModulation (double& v) noexcept { return output.get().getChangedValue (v); }

    /** The step of that peak in a pack of n steps. */
    static int getStepForPeak (double peak, int n) noexcept { return (int) ((double) n * juce::jmin (peak, maxPosition)); }

    /** The selected pack (null: none). */
    ovra::SliderPackData* getCurrentPack() const noexcept { return current.load (std::memory_order_acquire); }
    int getNumPacks() const noexcept { return packs.size(); }
    int getLastStep (int voice) const noexcept { return lastStep[voice]; }

protected:
    /** The packs to read in place of the owner's (a compiled network's own), taken at once.
        Building thread. */
    void usePacks (ovra::SliderPackProcessor* p)
    {
        provider = p;
        takePacks();
    }

private:
    /** Building thread or under the network lock: the provider's packs, and the script objects
        that keep them. */
    void takePacks();

    /** Runs steps 1 to 6 of a block or frame on its peak: the pack's value at the new step when
        the step changed. False without a pack. */
    bool updateStep (double peak, bool markDisplayedStep) noexcept;

    juce::WeakReference<ovra::SliderPackProcessor> provider;
    juce::Array<ovra::SliderPackData*> packs;
    juce::ReferenceCountedArray<juce::ReferenceCountedObject> packOwners;
    int selectedIndex = -1;
    std::atomic<ovra::SliderPackData*> current { nullptr };

    PerVoiceData<int, NV> lastStep;
    PerVoiceData<ModValue, NV> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (seq_impl)
};

extern template class seq_impl<1>;
extern template class seq_impl<256>;
} // namespace vennet
