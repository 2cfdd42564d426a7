#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cmath>

namespace ovra
{
class OvraEventBuffer;
}

namespace vennet
{
/** What a node is prepared with (passed by value to every prepare). voiceIndex points at the
    network's voice index for the network's whole life: -1 in a polyphonic network while no voice
    renders, else the voice being rendered; 0 in a one-voice network. */
struct PrepareSpecs
{
    int numChannels = 0;
    int blockSize = 0;
    double sampleRate = 0.0;
    const std::atomic<int>* voiceIndex = nullptr;
};

/** What a node processes in place: numChannels sample arrays of numSamples each, and the events
    of the block (none on the voice paths). Every block the graph builds starts with its flags
    cleared: a node sets resetRequested to ask that the voice being rendered end; the serial chain
    sets the second on its own scratch block once its children have run. */
struct ProcessBlockData
{
    float** data = nullptr;
    int numChannels = 0;
    int numSamples = 0;
    const ovra::OvraEventBuffer* eventBuffer = nullptr;
    bool resetRequested = false;
    bool chainProcessed = false;

    /** Set by a node after process when its output has come to rest at silence (a closed gate
        envelope); false otherwise. Only written by nodes, never required of them. */
    bool isSilent = false;

    /** Called by a node during process: the voice being rendered should end. */
    void requestVoiceReset() noexcept { resetRequested = true; }

    static constexpr int maxFrameChannels = 16;

    /** One pointer per channel (at most 16) that walks the block one sample at a time. */
    struct FrameCursor
    {
        /** Copies the value under each pointer into frame. */
        void read (float* frame) const noexcept
        {
            for (int c = 0; c < numChannels; ++c)
                frame[c] = *channels[(size_t) c];
        }

        /** Stores one value per channel, then moves on by one sample. */
        void write (const float* frame) noexcept
        {
            for (int c = 0; c < numChannels; ++c)
                *channels[(size_t) c]++ = frame[c];
        }

        void advance() noexcept
        {
            for (int c = 0; c < numChannels; ++c)
                ++channels[(size_t) c];
        }

        std::array<float*, maxFrameChannels> channels {};
        int numChannels = 0;
    };

    /** Adds each channel of other to the same channel of this block; other must have at least
        this block's channels and samples. */
    void add (const ProcessBlockData& other) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::add (data[c], other.data[c], numSamples);
    }

    /** The block over channel group `group` of the buffer, groups being this block's channel
        count wide: the last group of an uneven buffer holds only the remaining channels, a group
        beyond the buffer none. Same events, flags cleared; no allocation (the view points into
        the buffer's own channel array, which it marks as not clear). */
    ProcessBlockData getChannelGroupView (juce::AudioBuffer<float>& buffer, int group) const noexcept
    {
        ProcessBlockData v;
        const int first = group * numChannels;
        const int n = group < 0 ? 0 : juce::jlimit (0, numChannels, buffer.getNumChannels() - first);

        v.data = n > 0 ? const_cast<float**> (buffer.getArrayOfWritePointers()) + first : nullptr;
        v.numChannels = n;
        v.numSamples = n > 0 ? juce::jmin (numSamples, buffer.getNumSamples()) : 0;
        v.eventBuffer = eventBuffer;
        return v;
    }

    /** Copies this block's channels into that group of the buffer, then gives its view. */
    ProcessBlockData copyToChannelGroup (juce::AudioBuffer<float>& buffer, int group) const noexcept
    {
        auto v = getChannelGroupView (buffer, group);

        for (int c = 0; c < v.numChannels; ++c)
            juce::FloatVectorOperations::copy (v.data[c], data[c], v.numSamples);

        return v;
    }

    /** The largest magnitude over every channel and sample; 0 without channels. */
    double getPeak() const noexcept
    {
        float peak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (data[c], numSamples);
            peak = juce::jmax (peak, std::abs (r.getStart()), std::abs (r.getEnd()));
        }

        return (double) peak;
    }

    /** A cursor at the first sample of the first 16 channels. */
    FrameCursor toFrameCursor() const noexcept
    {
        FrameCursor f;
        f.numChannels = juce::jmin (numChannels, maxFrameChannels);

        for (int c = 0; c < f.numChannels; ++c)
            f.channels[(size_t) c] = data[c];

        return f;
    }
};

/** Calls f (c) for every channel c below numChannels, for a per-channel body that runs a whole
    channel (a vector operation over the block). Stereo, nearly every block, takes two straight
    calls: a loop around such a body ends in a branch that the body's own loop has pushed out of
    the predictor's history, and that miss once a block cost a node about as much as the rest of
    its own work. */
template <class PerChannel>
inline void forEachChannel (int numChannels, PerChannel&& f)
{
    if (numChannels == 2)
    {
        f (0);
        f (1);
        return;
    }

    for (int c = 0; c < numChannels; ++c)
        f (c);
}

/** Outside voice rendering a write reaches every voice. While one of these lives on the calling
    thread, per-voice data outside voice rendering reaches the one voice it names instead: a
    parameter that hands each voice's record to its object's setter then updates that voice alone,
    rather than all 256 once per record (65,536 updates for one value), and each voice ends with
    its own record's value, not the last record's. No lock, no allocation. */
class ScopedVoiceAddress
{
public:
    explicit ScopedVoiceAddress (int voice) noexcept : previous (addressed) { addressed = voice; }
    ~ScopedVoiceAddress() { addressed = previous; }

    /** The voice addressed on this thread (its low eight bits count), or -1. */
    static int get() noexcept { return addressed; }

private:
    static inline thread_local int addressed = -1;
    const int previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedVoiceAddress)
};

/** One element per voice for polyphonic nodes and node parameters, chosen by the network's voice
    index once the owner is prepared. Which element a call reaches depends on the calling thread:
    the message thread (and the thread holding the message-manager lock) always reaches element 0,
    or every element when it writes, so a value set there reaches every voice; a rendering thread
    reaches the voice being rendered. Selecting costs a thread-id query and two comparisons, no
    lock and no allocation. */
template <typename T, int NumVoices = 256>
class PerVoiceData
{
public:
    static_assert (NumVoices == 1 || NumVoices == 256, "one voice or the 256 of a polyphonic network");
    static constexpr int numVoices = NumVoices;

    PerVoiceData() = default;

    /** Preparing the owner points the store at the network's voice index (null: one voice). */
    void prepare (const std::atomic<int>* newVoiceIndex) noexcept { voiceIndex.store (newVoiceIndex, std::memory_order_release); }
    const std::atomic<int>* getVoiceIndexSource() const noexcept { return voiceIndex.load (std::memory_order_acquire); }

    /** The current element: element 0 with no source, with an index of -1 or on the message
        thread (the addressed voice there, when ScopedVoiceAddress names one); otherwise the
        element chosen by the low eight bits of the index (300 gives 44). */
    T& get() noexcept { return elements[(size_t) currentSlot()]; }
    const T& get() const noexcept { return elements[(size_t) currentSlot()]; }

    /** True with no source (a one-voice store); false while no voice renders or on the message
        thread, unless ScopedVoiceAddress names a voice; true inside voice rendering. */
    bool isMonophonicOrInsideVoiceRendering() const noexcept
    {
        const auto* source = getVoiceIndexSource();

        if (NumVoices == 1 || source == nullptr)
            return true;

        if (source->load (std::memory_order_relaxed) != -1 && ! isMessageThread())
            return true;

        return ScopedVoiceAddress::get() >= 0;
    }

    /** Every element in ascending order with a source set; element 0 alone without one. */
    template <typename F>
    void forEachSlot (F&& f)
    {
        const int n = (NumVoices == 1 || getVoiceIndexSource() == nullptr) ? 1 : NumVoices;

        for (int i = 0; i < n; ++i)
            f (elements[(size_t) i]);
    }

    /** Only the current element inside voice rendering, else as forEachSlot: the rule of every
        writer, so a value set while no voice renders reaches every voice. */
    template <typename F>
    void forCurrentOrAll (F&& f)
    {
        const auto* source = getVoiceIndexSource();

        if (NumVoices > 1 && source != nullptr && source->load (std::memory_order_relaxed) != -1 && ! isMessageThread())
            f (get());
        else if (const int addressed = ScopedVoiceAddress::get(); NumVoices > 1 && source != nullptr && addressed >= 0)
            f (elements[(size_t) (addressed & (NumVoices - 1))]);
        else
            forEachSlot (f);
    }

    T& operator[] (int index) noexcept { return elements[(size_t) (index & (NumVoices - 1))]; }
    const T& operator[] (int index) const noexcept { return elements[(size_t) (index & (NumVoices - 1))]; }

private:
    static bool isMessageThread() noexcept
    {
        return juce::MessageManager::existsAndIsLockedByCurrentThread();
    }

    int currentSlot() const noexcept
    {
        const auto* source = getVoiceIndexSource();

        if (NumVoices == 1 || source == nullptr)
            return 0;

        if (const int index = source->load (std::memory_order_relaxed); index != -1 && ! isMessageThread())
            return index & 0xff;

        const int addressed = ScopedVoiceAddress::get();
        return addressed >= 0 ? (addressed & 0xff) : 0;
    }

    std::array<T, (size_t) NumVoices> elements {};
    // Atomic: a container prepares its children again (message thread) while values of their
    // parameters may be written on the audio thread.
    std::atomic<const std::atomic<int>*> voiceIndex { nullptr };
};
} // namespace vennet
