#pragma once

#include "dsp/blocks/EnvelopeFollower.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

#include <cmath>

namespace vennet::dynamics
{
/** The DSP object of the node "envelope_follower": replaces the audio by its envelope. For each
    sample the loudest channel's magnitude (found in float) is smoothed in double precision with
    "Attack" and "Release" (0 .. 1000 ms, 1 % of a step left after the time; 0 follows at once) and
    the result written into every channel, so later nodes can use the audio as a control signal.
    One variant, no display, no modulation output.

    Owned by value by its node. Threads: the setters run where the node delivers its values (the
    renderer, or the building thread before the first prepare); prepare under the network lock;
    block, frame and reset on the rendering thread. Nothing allocates. */
class envelope_follower : public OvraDspBase
{
public:
    using Follower = ovra::EnvelopeFollower::AttackRelease;

    static constexpr double maxTime = 1000.0;

    envelope_follower() noexcept;
    ~envelope_follower() override = default;

    static juce::Identifier getStaticId() { return "envelope_follower"; }

    void addParameters (ParameterDataArray& data) override;

    /** The rate for both coefficients (a rate that is no positive finite number is ignored). */
    void prepare (PrepareSpecs specs) override;

    /** "Attack": the time (held at 0 .. 1000 ms); 0 makes the attack coefficient 0 at once, also
        before the rate is known. A value that is not finite changes nothing. */
    void setAttack (double milliseconds) noexcept;

    /** "Release": the time (held at 0 .. 1000 ms), both coefficients again. A value that is not
        finite changes nothing. */
    void setRelease (double milliseconds) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    /** Here, so that the compiled networks that run it frame by frame inline it. */
    void processFrame (float* frame, int numChannels) noexcept
    {
        float level = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            level = juce::jmax (level, std::abs (frame[c]));

        const float e = processLevel (level);

        for (int c = 0; c < numChannels; ++c)
            frame[c] = e;
    }

    /** One frame's step on its loudest magnitude: the envelope as float. An input that was not
        finite leaves an envelope that never comes back: it starts again from 0 and the frame it
        spoilt is silence (0). Owners that find the level themselves (a compiled network that
        feeds two followers the same frame) call this. */
    float processLevel (float level) noexcept
    {
        const float e = step (level);
        return restartIfSpoilt() ? 0.0f : e;
    }

    /** True when a step cannot take a finite envelope beyond the finite levels it hears: both
        coefficients lie in 0 ... 1, so each step's result lies between the envelope and the
        level. An owner that feeds only finite levels may then step a copy of getFollower()
        without processLevel's check and hand its envelope back with setEnvelope. */
    bool stepsStayFinite() const noexcept
    {
        const auto inUnitRange = [] (double c) { return c >= 0.0 && c <= 1.0; };
        return inUnitRange (follower.attackCoefficient) && inUnitRange (follower.releaseCoefficient) && std::isfinite (follower.envelope);
    }

    /** The envelope a copy of getFollower() reached (see stepsStayFinite). */
    void setEnvelope (double e) noexcept { follower.envelope = e; }

    /** The envelope back to 0; times and coefficients stay. */
    void reset() noexcept { follower.envelope = 0.0; }

    const Follower& getFollower() const noexcept { return follower; }
    double getEnvelope() const noexcept { return follower.envelope; }

private:
    /** One smoothing step with the level of a sample: the envelope as float. */
    float step (float level) noexcept { return follower.process (level); }

    /** An input that was not finite leaves an envelope that never comes back: it starts again
        from 0 and the block it spoilt becomes silence. Off the normal path. */
    void mendState (float* const* data, int numChannels, int numSamples) noexcept;

    /** Back to 0 when the envelope is no longer finite; true then. */
    bool restartIfSpoilt() noexcept
    {
        if (std::isfinite (follower.envelope))
            return false;

        follower.envelope = 0.0;
        return true;
    }

    Follower follower { 20.0f, 50.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (envelope_follower)
};
} // namespace vennet::dynamics
