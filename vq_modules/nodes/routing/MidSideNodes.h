#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"

namespace vennet::routing
{
/** The DSP object of "ms_encode": a stereo block or frame from left and right to mid and side
    in place, mid = (l + r) * 0.5 and side = (l - r) * 0.5. Anything but two channels passes
    unchanged. No parameters, no state: one object serves every voice. Rendering thread; no
    allocation. */
class MsEncoder : public OvraDspBase
{
public:
    static juce::Identifier getStaticId() { return "ms_encode"; }

    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData& d) noexcept;

    /** Here, so that the compiled networks that run it frame by frame inline it. */
    void processFrame (float* frame, int numChannels) noexcept
    {
        if (numChannels == 2)
        {
            const float l = frame[0], r = frame[1];
            frame[0] = (l + r) * 0.5f;
            frame[1] = (l - r) * 0.5f;
        }
    }
    void reset() noexcept {}
};

/** The DSP object of "ms_decode": mid and side back to left = m + s and right = m - s, without
    scaling, so that it undoes the encoder. Anything but two channels passes unchanged. */
class MsDecoder : public OvraDspBase
{
public:
    static juce::Identifier getStaticId() { return "ms_decode"; }

    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData& d) noexcept;

    void processFrame (float* frame, int numChannels) noexcept
    {
        if (numChannels == 2)
        {
            const float m = frame[0], s = frame[1];
            frame[0] = m + s;
            frame[1] = m - s;
        }
    }
    void reset() noexcept {}
};
} // namespace vennet::routing
