#pragma once

#include "nodegraph/containers/SingleWrapper.h"
#include "nodegraph/export/CompiledInnerObjects.h"
#include "nodegraph/parameters/ParameterData.h"

#include <atomic>
#include <functional>

namespace vennet
{
namespace bypass
{
/** N is 1 for the hard bypass; the class text of an exported network names it with T alone. */
template <class T, int N = 1>
class yes;

/** The hard bypass a compiled network puts around an inner object it switches from a parameter:
    "Bypassed" above 0.5 skips the object, with no crossfade. The owner asks isBypassed before it
    runs the object. The flag is written from the thread that sends the parameter and read by the
    renderer. */
template <class T>
class yes<T, 1> : public SingleWrapper<T>,
                  public CompiledWrapper
{
public:
    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Bypassed", { 0.0, 1.0 });
        p.setDefaultValue (0.0);
        p.convertsNormalisedInput = true;
        p.setCallback ([this] (double v) { setBypassed (v); });
        data.add (std::move (p));

        this->obj.addParameters (data);
    }

    void prepare (PrepareSpecs specs) override { this->obj.prepare (specs); }

    /** Above 0.5 bypasses; NaN counts as not above. */
    void setBypassed (double v) noexcept { bypassed.store (v > 0.5, std::memory_order_relaxed); }
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

    void process (ProcessBlockData& d) noexcept
    {
        if (! isBypassed())
            this->obj.process (d);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        if (! isBypassed())
            this->obj.processFrame (frame, numChannels);
    }

    void reset() noexcept { this->obj.reset(); }

    const OvraDspBase* getWrappedObject() const noexcept override { return &this->obj; }

private:
    std::atomic<bool> bypassed { false };
};
} // namespace bypass

namespace wrap
{
/** An inner modulation source of a compiled network: after each block or frame the owner calls
    step, and a new value of the object (T::handleModulation) goes to the output function the
    network installed (setInternalModulationParameter). Rendering thread; the function is set while
    the network builds its parameters. */
template <class T>
class mod : public SingleWrapper<T>,
            public InternalModulationSource,
            public CompiledWrapper
{
public:
    void addParameters (ParameterDataArray& data) override { this->obj.addParameters (data); }
    void prepare (PrepareSpecs specs) override { this->obj.prepare (specs); }

    void setModulationOutput (std::function<void (double)> f) override { output = std::move (f); }

    /** Sends the object's value when it reports a new one. */
    void step() noexcept
    {
        double v = 0.0;

        if (this->obj.handleModulation (v))
        {
            modValue = v;

            // A source the network left unwired has nowhere to send.
            if (output)
                output (v);
        }
    }

    /** The object's block or frame, then its new value to the output (as the graph sends a
        source's value after each of them). */
    void process (ProcessBlockData& d) noexcept
    {
        this->obj.process (d);
        step();
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        this->obj.processFrame (frame, numChannels);
        step();
    }

    /** Forgets the last output; the object keeps what it reported, so an unchanged value is not
        sent again. */
    void reset() noexcept { modValue = 0.0; }

    double getModValue() const noexcept { return modValue; }

    /** For an owner that hands the object's values to the output's target itself (frame by frame
        inside a block, with the target's state in registers): the value its last step would
        have sent, as step keeps it. */
    void setSentValue (double v) noexcept { modValue = v; }

    const OvraDspBase* getWrappedObject() const noexcept override { return &this->obj; }

private:
    std::function<void (double)> output;
    double modValue = 0.0;
};
} // namespace wrap
} // namespace vennet
