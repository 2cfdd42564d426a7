#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "ui/analyser/AnalyserRingBuffer.h"

#include <atomic>

namespace vennet::analyse
{
namespace Helpers
{
/** What an analyser display reads from its node: the sample rate the node was prepared with
    (0 before) and the ring the node's processing fills. The ring stays empty until a display
    asks for a size. Displays hold the provider weakly: one whose node is gone draws nothing. */
class AnalyserDataProvider
{
public:
    AnalyserDataProvider() = default;

    /** Empties every display's reference before the ring goes. */
    virtual ~AnalyserDataProvider();

    /** Any thread. */
    virtual double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** Written on the audio thread, read and resized on the message thread (the ring's own
        hand-over, ui/analyser/AnalyserRingBuffer.h). */
    virtual ovra::AnalyserRingBuffer& getRingBuffer() noexcept { return ringBuffer; }

protected:
    std::atomic<double> sampleRate { 0.0 };
    ovra::AnalyserRingBuffer ringBuffer;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserDataProvider)
    JUCE_DECLARE_NON_COPYABLE (AnalyserDataProvider)
};

/** The spectrum of the node "fft": its display asks the ring for 16384 samples. */
struct FFT
{
    class Display;

    static constexpr int ringSize = 16384;
    static juce::Identifier getStaticId() { return "fft"; }

    /** A new Display on the provider (the caller owns it). Message thread. */
    static juce::Component* createDisplay (AnalyserDataProvider& provider);
};

/** The waveform of the node "oscilloscope": its display asks the ring for 2048 samples. */
struct Oscilloscope
{
    class Display;

    static constexpr int ringSize = 2048;
    static juce::Identifier getStaticId() { return "oscilloscope"; }

    static juce::Component* createDisplay (AnalyserDataProvider& provider);
};
} // namespace Helpers

/** The DSP object of the analyser nodes (H is Helpers::FFT or Helpers::Oscilloscope, mono only):
    the audio passes unchanged and every block or frame is copied into the provider's ring, which
    the display of H draws. A one-channel signal goes into both channels of the ring. A reset
    silences the ring.

    Owned by value by its node. Threads: prepare under the network lock; block, frame and reset
    on the rendering thread (no allocation, no lock: the ring drops what it cannot take at once);
    the display on the message thread. */
template <class H>
class analyse_base : public OvraDspBase,
                     public Helpers::AnalyserDataProvider
{
public:
    static constexpr int displayWidth = 512;
    static constexpr int displayHeight = 128;

    analyse_base() = default;

    static juce::Identifier getStaticId() { return H::getStaticId(); }

    void addParameters (ParameterDataArray&) override {}
    int getDisplayWidth() const override { return displayWidth; }
    int getDisplayHeight() const override { return displayHeight; }
    void prepare (PrepareSpecs specs) override { sampleRate.store (specs.sampleRate, std::memory_order_relaxed); }
    juce::Component* createDisplay (ovra::PooledUIUpdater*) override { return H::createDisplay (*this); }

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept { ringBuffer.clear(); }

private:
    /** The ring keeps the first two channels; a single one is shown in both. */
    void push (float* left, float* right, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (analyse_base)
};

using fft = analyse_base<Helpers::FFT>;
using oscilloscope = analyse_base<Helpers::Oscilloscope>;

extern template class analyse_base<Helpers::FFT>;
extern template class analyse_base<Helpers::Oscilloscope>;
} // namespace vennet::analyse
