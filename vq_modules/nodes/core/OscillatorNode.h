#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/core/OscData.h"

#include <atomic>

namespace vennet::core
{
/** The DSP object of the node "oscillator": adds a sine (read from the process's shared table
    with linear interpolation), saw, triangle, square or noise ("Mode" 0 to 4) to the first
    channel only. The frequency comes from "Frequency" or, with "UseMidi" on, from each note-on;
    "Freq Ratio" multiplies the phase speed. NV is 1 (mono) or 256 (one phase per voice; the
    frequency and the noise generator are shared by the voices).

    The phase counts table positions (2048 a cycle) and is never wrapped, so the table index is
    taken from its integer part exactly however long the oscillator runs.

    Owned by value by its node. Threads: setters where the node delivers values; prepare under
    the network lock; block, frame, event and reset on the rendering thread. The table is taken at
    construction (which allocates once per process) and given back at destruction; nothing else
    allocates. */
template <int NV>
class oscillator_impl : public OvraDspBase
{
public:
    static constexpr int NumVoices = NV;

    enum Mode
    {
        Sine,
        Saw,
        Triangle,
        Square,
        Noise,
        numModes
    };

    oscillator_impl();
    ~oscillator_impl() override;

    static juce::Identifier getStaticId() { return "oscillator"; }

    void initialise (NodeBase* n) override { useMidi.initialise (n, this); }
    void addParameters (ParameterDataArray& data) override;
    int getDisplayHeight() const override { return 50; }
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** A new OscDisplay (OscillatorDisplay.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    /** The integer part of the value; a mode outside 0..4 adds nothing. NaN changes nothing. */
    void setMode (double m);

    /** Hertz, held at 0 to 20000 (connections may go below the slider's 20 Hz); recomputes the
        increment of the addressed voices. NaN changes nothing. */
    void setFrequency (double hz);

    /** The multiplier of the addressed voices, clamped to 0.01..100; NaN changes nothing. */
    void setFreqRatio (double ratio);

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    /** Any thread: the display reads it while the renderer runs. */
    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
    double getFrequency() const noexcept { return frequency; }
    OscData& getState (int voice) noexcept { return state[voice]; }

    static const juce::StringArray& getModeNames();

private:
    /** The waveform value at the voice's phase, then one step. */
    float tick (OscData& d) noexcept;

    void applyFrequency() noexcept;

    double sampleRate = 44100.0;
    PerVoiceData<OscData, NV> state;
    juce::Random random;
    const float* const table;
    NodePropertyT<bool> useMidi { "UseMidi", false };
    std::atomic<int> mode { Sine };
    double frequency = 220.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (oscillator_impl)
};

extern template class oscillator_impl<1>;
extern template class oscillator_impl<256>;
} // namespace vennet::core
