#pragma once

#include "dsp/blocks/DelayLine.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

#include <atomic>

namespace vennet::core
{
/** The DSP object of the node "fix_delay": every channel delayed by "DelayTime" (0 .. 1000 ms,
    at most 65535 samples), the delayed signal only. A new delay crossfades from the old read
    position over "FadeTime" samples (0: it jumps); a change that comes during a crossfade waits
    for its end, and only the latest one waits. One 65536-sample line per prepared channel, made
    in prepare and replaced only when the channel count changes; prepare always empties them.

    Owned by value by its node. Threads: the setters may run on any thread; they only hand the
    value over, and the renderer applies it with the line's own steps at the start of its next
    block, frame or reset (prepare applies it too). So only the rendering thread, or prepare
    under the network lock, ever touches a line, and its spin lock is never contended. */
class fix_delay : public OvraDspBase
{
public:
    using Line = ovra::DelayLine<65536>;

    static constexpr double maxDelayMs = 1000.0;
    static constexpr int maxFadeSamples = 1024;

    fix_delay() = default;

    /** Deletes every line, then the base goes. */
    ~fix_delay() override;

    static juce::Identifier getStaticId() { return "fix_delay"; }

    void addParameters (ParameterDataArray& data) override;

    /** Makes one line per channel when the count changed (allocates), empties every line, gives
        it the rate and the stored delay. Under the network lock. */
    void prepare (PrepareSpecs specs) override;

    /** "DelayTime" in ms (held at 0 .. 1000); a value that is not finite is refused. */
    void setDelayTime (double milliseconds) noexcept;

    /** "FadeTime" in samples (held at 0 .. 1024, truncated); a value that is not finite is
        refused. */
    void setFadeTime (double samples) noexcept;

    /** Rendering thread: line i delays channel i; channels without a line pass unchanged. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;

    /** Rendering thread: every line emptied for its current delay, no crossfade running. */
    void reset() noexcept;

    double getDelayTimeSeconds() const noexcept { return delayTimeSeconds.load (std::memory_order_relaxed); }
    int getNumLines() const noexcept { return delayLines.size(); }
    Line* getLine (int index) noexcept { return delayLines[index]; }

private:
    /** Rendering thread (or under the network lock): a fade time, then a delay, handed over since
        the last call, with the line's own set-delay steps. */
    void applyChanges() noexcept;

    void setDelayOfEveryLine() noexcept;

    juce::OwnedArray<Line> delayLines;
    std::atomic<double> delayTimeSeconds { 0.1 };
    std::atomic<int> fadeTime { 1024 };
    std::atomic<bool> delayChanged { false }, fadeChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (fix_delay)
};
} // namespace vennet::core
