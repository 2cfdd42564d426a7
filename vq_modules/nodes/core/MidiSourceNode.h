#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/nodes/ScriptFunctionManager.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/core/ModValue.h"

#include <atomic>

namespace vennet::core
{
/** The DSP object of the node "midi", a modulation source: note events become a value, passed
    through the script function named by "Callback" and sent to the targets. "Mode" chooses the
    value: 0 "Gate" (1 on a note-on, 0 on any note-off, held keys are not counted), 1 "Velocity"
    (velocity / 127), 2 "NoteNumber" (the raw number / 127) or 3 "Frequency" ((Hz - 20) / 19980,
    below 0 under 20 Hz). Other events, and note-offs outside the gate, change nothing. The audio
    passes unchanged. NV is 1 (mono) or 256 (one value per voice).

    Owned by value by its node. Threads: "Mode" where the node delivers values; events on the
    rendering thread, which enters the script only as the binding allows (a busy interpreter
    passes the value unchanged and counts the skip). Nothing here allocates after construction. */
template <int NV>
class MidiSourceNode : public OvraDspBase
{
public:
    static constexpr int NumVoices = NV;
    static constexpr bool emitsModulation = true;

    enum Mode
    {
        Gate,
        Velocity,
        NoteNumber,
        Frequency,
        numModes
    };

    MidiSourceNode() = default;

    static juce::Identifier getStaticId() { return "midi"; }

    void initialise (NodeBase* n) override { callback.initialise (n, this); }
    void addParameters (ParameterDataArray& data) override;
    int getDisplayWidth() const override { return 256; }
    int getDisplayHeight() const override { return 40; }
    void prepare (PrepareSpecs specs) override { output.prepare (specs.voiceIndex); }
    void handleEvent (ovra::OvraEvent& e) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** A new MidiDisplay (MidiDisplay.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    /** The value truncated toward zero; a mode outside 0 to 3 ignores every event. */
    void setMode (double v) noexcept;
    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }

    /** The value of the event in a mode before the script function, or false when the event
        gives none. */
    static bool getEventValue (int mode, const ovra::OvraEvent& e, double& x) noexcept;

    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    /** The voice's value once after each accepted event. */
    bool handleModulation (double& v) noexcept { return output.get().getChangedValue (v); }

    ScriptFunctionManager& getCallback() noexcept { return callback; }
    const ModValue& getOutput (int voice) const noexcept { return output[voice]; }

    /** The first voice's last value, as the display shows it. Any thread. */
    double getShownValue() const noexcept { return shownValue.load (std::memory_order_relaxed); }

private:
    std::atomic<int> mode { Gate };
    ScriptFunctionManager callback;
    PerVoiceData<ModValue, NV> output;
    std::atomic<double> shownValue { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSourceNode)
};

extern template class MidiSourceNode<1>;
extern template class MidiSourceNode<256>;
} // namespace vennet::core
