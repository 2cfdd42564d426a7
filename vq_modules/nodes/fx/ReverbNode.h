#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vennet::fx
{
/** The DSP object of the node "reverb": JUCE's reverb with dry level 0, so only the reverberated
    signal comes out (the network mixes it with the dry one). A block or frame of two channels is
    processed as a stereo pair, one channel as mono; any other channel count passes unchanged.
    "Size", "Damping" and "Width" (0 .. 1) each change one field of the reverb's parameters.

    Owned by value by its node. Threads: the setters run where the node delivers its values (the
    renderer, or the building thread before the first prepare); prepare (which resizes the
    reverb's filters) under the network lock; block, frame and reset on the rendering thread. */
class reverb : public OvraDspBase
{
public:
    reverb();

    /** Its reverb engine goes, then the base. */
    ~reverb() override = default;

    static juce::Identifier getStaticId() { return "reverb"; }

    void addParameters (ParameterDataArray& data) override;
    void initialise (NodeBase*) override {}

    /** The reverb's rate (a rate that is no positive finite number is ignored). Allocates. */
    void prepare (PrepareSpecs specs) override;

    /** Each held at 0 .. 1; a value that is not finite changes nothing. */
    void setSize (double v) noexcept;
    void setDamping (double v) noexcept;
    void setWidth (double v) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;

    /** Clears the tail. */
    void reset() noexcept { engine.reset(); }

    const juce::Reverb::Parameters& getParameters() const noexcept { return engine.getParameters(); }

private:
    void setField (float juce::Reverb::Parameters::*field, double v) noexcept;

    /** An input that was not finite would ring in the filters for ever: they are cleared and
        the spoilt block becomes silence. Off the normal path. */
    void mendState (float* const* data, int numChannels, int numSamples) noexcept;

    juce::Reverb engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (reverb)
};
} // namespace vennet::fx
