#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/nodes/ScriptFunctionManager.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/core/ModValue.h"

#include <atomic>

namespace vennet::core
{
/** The countdown of one voice of a timer. */
struct TimerInfo
{
    bool active = false;
    int samplesBetweenTicks = 22050;
    int samplesLeft = 22050;
};

/** The DSP object of the node "timer", a modulation source: while "Active", a tick every
    "Interval" ms (0 to 2000, rounded to whole samples at the prepared rate, ties to even), at
    most one per block. A tick takes the result of the script function named by "Callback" for
    the argument 0 (0 itself without a function or while the interpreter is busy) as the new
    value, sends it and raises the tick flag the display shows. With "FillMode" the audio is
    replaced by the value, the old value up to the tick's sample and the new one from there, so
    blocks give the same ticks and samples as frames while a block is no longer than the
    interval. NV is 1 (mono) or 256 (one countdown per voice).

    A new interval waits for the next tick. "Active" restarts a countdown when it switches it on,
    and set outside voice rendering it restarts every voice's. Preparing restarts every countdown
    with the interval at the prepared rate (the node then sends the stored values again).

    Owned by value by its node. Threads: setters where the node delivers values; prepare under the
    network lock; block, frame and reset on the rendering thread; the tick flag is taken by the
    display on the message thread. Nothing here allocates after construction. */
template <int NV>
class TimerNode : public OvraDspBase
{
public:
    static constexpr int NumVoices = NV;
    static constexpr bool emitsModulation = true;
    static constexpr double maxIntervalMs = 2000.0;

    TimerNode() = default;

    static juce::Identifier getStaticId() { return "timer"; }

    void initialise (NodeBase* n) override;
    void addParameters (ParameterDataArray& data) override;
    int getDisplayWidth() const override { return 256; }
    int getDisplayHeight() const override { return 40; }

    /** A new TimerDisplay (TimerDisplay.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void prepare (PrepareSpecs specs) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** Milliseconds, held at 0 to 2000; the countdown runs on. */
    void setInterval (double milliseconds) noexcept;
    void setActive (double v) noexcept;

    /** The interval in samples at the rate the object holds. */
    int getSamplesForInterval (double milliseconds) const noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    /** The voice's value once after each tick. */
    bool handleModulation (double& v) noexcept { return output.get().getChangedValue (v); }

    /** True once after one or more ticks (the display's flash). Any thread. */
    bool takeTick() noexcept { return tickFlag.exchange (false, std::memory_order_acq_rel); }

    const TimerInfo& getTimerInfo (int voice) const noexcept { return state[voice]; }
    double getValue (int voice) const noexcept { return output[voice].value; }
    ScriptFunctionManager& getCallback() noexcept { return callback; }

private:
    void tick (ModValue& out) noexcept;

    std::atomic<bool> tickFlag { false };
    double sampleRate = 44100.0;
    double intervalMs = 500.0;
    PerVoiceData<TimerInfo, NV> state;
    ScriptFunctionManager callback;
    NodePropertyT<bool> fillMode { "FillMode", true };
    PerVoiceData<ModValue, NV> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimerNode)
};

extern template class TimerNode<1>;
extern template class TimerNode<256>;
} // namespace vennet::core
