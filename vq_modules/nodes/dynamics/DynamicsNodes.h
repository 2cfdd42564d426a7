#pragma once

#include "dsp/dynamics/DynamicsKit.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

#include <type_traits>

namespace vennet::dynamics
{
/** The DSP object of the nodes "gate", "comp" and "limiter", a modulation source: K (a gate,
    compressor or limiter of the dynamics kit, held by value) levels the first two channels as a
    linked pair, and the node sends the gain reduction of the last pair, 1 - gain within 0..1 (0
    leaves the signal alone, 1 silences it), after every block and frame.

    Parameters "Threshhold" (-100..0 dB), "Attack" and "Release" (0..250 ms) and "Ratio" (1..32,
    only the compressor uses it, as the slope 1 / ratio). A mono block or frame is levelled as the
    pair (x, x) and keeps the first result; channels from the third on, and frames of more than
    two values beyond their first two, pass unchanged.

    Setter values outside a parameter's range are held at it; a value that is not a number
    changes nothing, except that a ratio not above 0 or not a number gives the ratio 1.

    Owned by value by its node. Threads: setters where the node delivers values (the renderer, or
    the building thread before the first prepare); prepare under the network lock; block, frame
    and reset on the rendering thread. Nothing allocates after construction (the limiter's rings
    are made with the object). */
template <class K>
class dynamics_wrapper : public OvraDspBase
{
public:
    static constexpr bool emitsModulation = true;

    static constexpr double minThreshold = -100.0, maxThreshold = 0.0;
    static constexpr double maxTime = 250.0;
    static constexpr double minRatio = 1.0, maxRatio = 32.0;

    dynamics_wrapper() = default;

    static juce::Identifier getStaticId()
    {
        if constexpr (std::is_same_v<K, ovra::dynamics::Gate>)
            return "gate";
        else if constexpr (std::is_same_v<K, ovra::dynamics::Compressor>)
            return "comp";
        else
            return "limiter";
    }

    void addParameters (ParameterDataArray& data) override;
    int getDisplayWidth() const override { return 0; }
    int getDisplayHeight() const override { return 30; }

    /** The modulation plotter (ModulationSourceDisplays.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;


    /** Hands the rate to K; K's envelope (and the limiter's rings) keep running. */
    void prepare (PrepareSpecs specs) override;

    void setThreshold (double decibels) noexcept;
    void setAttack (double milliseconds) noexcept;
    void setRelease (double milliseconds) noexcept;

    /** The compressor's n:1 as the slope 1 / n; the gate and the limiter ignore it. */
    void setRatio (double ratio) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept { kit.reset(); }

    /** 1 - the gain of the last pair, within 0..1; true on every call. */
    bool pollModulationValue (double& v) const noexcept;

    /** What the carrying node asks after each operation. */
    bool handleModulation (double& v) noexcept { return pollModulationValue (v); }

    K& getKit() noexcept { return kit; }
    const K& getKit() const noexcept { return kit; }

private:
    /** One pair through K; a mono pair is (x, x). */
    void processPair (float& left, float& right) noexcept
    {
        double l = left, r = right;
        kit.processPair (l, r);
        left = (float) l;
        right = (float) r;
    }

    /** An input that was no finite number (infinite or NaN samples) leaves an envelope that
        would never recover: the kit starts again, off the normal path. */
    void mendState() noexcept
    {
        if (! kit.hasFiniteState())
            kit.reset();
    }

    K kit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (dynamics_wrapper)
};

using gate = dynamics_wrapper<ovra::dynamics::Gate>;
using comp = dynamics_wrapper<ovra::dynamics::Compressor>;
using limiter = dynamics_wrapper<ovra::dynamics::Limiter>;

extern template class dynamics_wrapper<ovra::dynamics::Gate>;
extern template class dynamics_wrapper<ovra::dynamics::Compressor>;
extern template class dynamics_wrapper<ovra::dynamics::Limiter>;
} // namespace vennet::dynamics
