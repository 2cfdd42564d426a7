#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/processor/TempoListener.h"

#include <atomic>

namespace ovra
{
class MainController;
}

namespace vennet::core
{
/** The DSP object of the node "tempo_sync", a modulation source: the length of a note value
    ("Tempo", one of the 19 names of the engine's tempo table) at the engine's tempo, times
    "Multiplier", in milliseconds, or in hertz while the "UseFreqDomain" property is on. The value
    goes to the targets unscaled, once per new time. The audio passes unchanged.

    From initialise to its destruction the object listens to its main controller's tempo.

    Threads: the tempo arrives from the main controller (under its audio lock), the note value and
    multiplier from the thread the node hands values on; the renderer compares and sends. Tempo,
    index and multiplier are atomics, and the renderer computes the time afresh from them at each
    poll, so the sent value is always the one of the latest three, whichever thread wrote last.
    Nothing allocates after construction. */
class tempo_sync : public OvraDspBase,
                   public ovra::TempoListener
{
public:
    static constexpr bool emitsModulation = true;

    /** The node's display: the time in ms on the drag handle (TempoDisplay.h). */
    class TempoDisplay;

    tempo_sync() = default;
    ~tempo_sync() override;

    static juce::Identifier getStaticId() { return "tempo_sync"; }

    void addParameters (ParameterDataArray& data) override;
    int getDisplayHeight() const override { return 24; }

    /** A new TempoDisplay (TempoDisplay.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void initialise (NodeBase* n) override;

    /** A tempo that is not a finite number is refused; one not above 0 counts as 120. */
    void tempoChanged (double newTempo) override;

    /** The index truncated; an index outside the table counts as "1/4". NaN and infinities are
        refused and the previous index kept. */
    void setTempoIndex (double index);

    /** Clamped to 1 .. 32; NaN and infinities are refused and the previous multiplier kept. */
    void setMultiplier (double value);

    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    /** The time (or its frequency) when it differs from the last one sent. Rendering thread. */
    bool handleModulation (double& v) noexcept;

    /** The time in milliseconds of the current tempo, index and multiplier (any thread). */
    double getTempoMilliseconds() const noexcept { return currentTempoMilliseconds.load (std::memory_order_relaxed); }

    double getBpm() const noexcept { return bpm.load (std::memory_order_relaxed); }
    int getTempoIndex() const noexcept { return tempoIndex.load (std::memory_order_relaxed); }
    double getMultiplier() const noexcept { return multiplier.load (std::memory_order_relaxed); }
    ovra::MainController* getMainController() const noexcept { return mainController; }

private:
    double computeMilliseconds() const noexcept;
    void recompute() noexcept;

    std::atomic<double> currentTempoMilliseconds { 500.0 };
    double lastTempoMilliseconds = 0.0;
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> multiplier { 1.0 };
    std::atomic<int> tempoIndex { 8 };
    ovra::MainController* mainController = nullptr;
    NodePropertyT<bool> useFreqDomain { "UseFreqDomain", false };

    // The display's reference to this object; its own, since both bases carry one.
    JUCE_DECLARE_WEAK_REFERENCEABLE (tempo_sync)
    JUCE_DECLARE_NON_COPYABLE (tempo_sync)
};
} // namespace vennet::core
