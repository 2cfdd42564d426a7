#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/AudioFileNodeBase.h"
#include "vq_modules/nodes/filters/NetworkHandOver.h"

#include <juce_dsp/juce_dsp.h>

namespace vennet::filters
{
/** The filters a FIR node renders with: the coefficients taken from its file (the right side's
    are the left side's for a one-channel file) and one juce::dsp::FIR::Filter per side and voice,
    each holding its coefficients and a cleared history sized for them. Built whole off the audio
    thread, so rendering never sizes a history. */
template <int NV>
struct FirFilterSet
{
    using Filter = juce::dsp::FIR::Filter<float>;
    using Coefficients = juce::dsp::FIR::Coefficients<float>;

    /** Every voice's filters on the coefficients, histories cleared; voices follow voiceIndex. */
    FirFilterSet (Coefficients::Ptr leftCoefficients, Coefficients::Ptr rightCoefficients, const std::atomic<int>* voiceIndex);

    /** Clears the histories of every voice and follows the voice index (a prepare that keeps the
        coefficients). */
    void restart (const std::atomic<int>* voiceIndex) noexcept;

    Coefficients::Ptr left, right;
    PerVoiceData<Filter, NV> leftFilters, rightFilters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirFilterSet)
};

/** The DSP object of the "fir" node: filters the first two channels of the network's audio with
    FIR coefficients that are the first samples (at most 128) of its audio file, one filter per
    channel and voice (NV 1 for the mono node, 256 for the polyphonic one). Further channels pass
    unchanged, and so does everything until a non-empty file has been loaded; a file replaced by
    an empty one keeps the coefficients and histories it had.

    A prepare or a file change builds a new FirFilterSet (all voices, histories cleared) on its own
    thread and hands it over through the network's lock (NetworkHandOver); the set it replaces is
    freed there too. The audio thread only filters.

    Threads: process, processFrame and reset on the rendering thread; prepare and the content
    notification on the message or script thread. Process, frame and reset allocate nothing. */
template <int NV>
class fir_impl : public AudioFileNodeBase
{
public:
    static_assert (NV == 1 || NV == 256, "one voice or the 256 of a polyphonic network");

    using FilterSet = FirFilterSet<NV>;

    /** Taps per channel: the first samples of the file, at most this many. */
    static constexpr int maxTaps = 128;

    static juce::Identifier getStaticId() { return "fir"; }

    fir_impl();
    ~fir_impl() override;

    /** Binds the file (AudioFileNodeBase) and keeps the network whose lock guards hand-overs. */
    void initialise (NodeBase* node) override;

    int getDisplayWidth() const override { return 256; }
    int getDisplayHeight() const override { return 100; }
    bool isPolyphonic() const override { return NV > 1; }

    /** Follows the voice index, clears every history and builds the coefficients again from the
        current buffer. */
    void prepare (PrepareSpecs specs) override;

    /** Channels 0 and 1 in place through the current voice's filters. */
    void process (ProcessBlockData& d) noexcept;

    /** frame[0] through the left filter, frame[1] (with two channels or more) through the right. */
    void processFrame (float* frame, int numChannels) noexcept;

    /** Clears the histories of the voice being rendered, or of every voice outside voice
        rendering. */
    void reset() noexcept;

    /** The bound file's content changed (message thread): the new buffer, then its coefficients. */
    void contentChanged() override;

    /** Builds filters on the current buffer's first samples and hands them over; nothing for an
        empty buffer. */
    void rebuildCoefficients();

    /** Whether a non-empty file has given the node coefficients. */
    bool isReady() const noexcept { return filters.get() != nullptr; }

    /** The set rendered with (tests, displays; while nothing renders). */
    const FilterSet* getFilterSet() const noexcept { return filters.get(); }

private:
    // Written by prepare, read by a build on another thread.
    std::atomic<const std::atomic<int>*> voiceIndex { nullptr };
    NetworkHandOver<FilterSet> filters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (fir_impl)
};

extern template struct FirFilterSet<1>;
extern template struct FirFilterSet<256>;
extern template class fir_impl<1>;
extern template class fir_impl<256>;
} // namespace vennet::filters
