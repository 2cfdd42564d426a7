/*
 * Delays each channel through its own line, with setters that may run while audio renders. A
 * setter clamps its value, stores it in an atomic and raises a flag; the renderer lowers the flag
 * and passes the value to every line before touching audio. Several changes between two blocks
 * therefore collapse into the latest. The delay is kept in seconds, so prepare can apply it again
 * at a new sample rate.
 */
#include "vq_modules/nodes/core/FixDelayNode.h"

#include <cmath>

namespace vennet::core
{
fix_delay::~fix_delay()
{
    delayLines.clear (true);
}

void fix_delay::addParameters (ParameterDataArray& data)
{
    juce::NormalisableRange<double> delay (0.0, maxDelayMs, 0.1);
    delay.setSkewForCentre (100.0);
    ParameterData d ("DelayTime", delay);
    d.setDefaultValue (100.0);
    d.setCallback ([this] (double v) { setDelayTime (v); });
    data.add (std::move (d));

    ParameterData f ("FadeTime", { 0.0, (double) maxFadeSamples, 1.0 });
    f.setDefaultValue (512.0);
    f.setCallback ([this] (double v) { setFadeTime (v); });
    data.add (std::move (f));
}

void fix_delay::prepare (PrepareSpecs specs)
{
    const int numChannels = juce::jlimit (0, ProcessBlockData::maxFrameChannels, specs.numChannels);

    // An unchanged count keeps the existing lines, so preparing again for 2 channels allocates no
    // new ones.
    if (numChannels != delayLines.size())
    {
        delayLines.clear (true);

        for (int c = 0; c < numChannels; ++c)
            delayLines.add (new Line());
    }

    // What was handed over so far is taken up here: the stored fade time (1024, a line's own,
    // until "FadeTime" arrives) for every line, the delay below.
    fadeChanged.store (false, std::memory_order_relaxed);
    delayChanged.store (false, std::memory_order_relaxed);
    const int f = fadeTime.load (std::memory_order_acquire);

    for (auto* l : delayLines)
    {
        l->setFadeTimeSamples (f);
        l->clear();

        // With an unusable rate the line keeps the one it had.
        if (specs.sampleRate > 0.0 && std::isfinite (specs.sampleRate))
            l->setSampleRate (specs.sampleRate);
    }

    setDelayOfEveryLine();
}

void fix_delay::setDelayTime (double milliseconds) noexcept
{
    if (! std::isfinite (milliseconds))
        return;

    delayTimeSeconds.store (juce::jlimit (0.0, maxDelayMs, milliseconds) * 0.001, std::memory_order_relaxed);
    // Release pairs with the acquire in applyChanges: a renderer that sees the flag also sees the
    // value stored before it.
    delayChanged.store (true, std::memory_order_release);
}

void fix_delay::setFadeTime (double samples) noexcept
{
    // NaN would survive the clamp, and converting it to int is undefined.
    if (! std::isfinite (samples))
        return;

    // 300.7 is stored as 300, and 2000 as 1024.
    fadeTime.store ((int) juce::jlimit (0.0, (double) maxFadeSamples, samples), std::memory_order_relaxed);
    fadeChanged.store (true, std::memory_order_release);
}

void fix_delay::setDelayOfEveryLine() noexcept
{
    const double seconds = delayTimeSeconds.load (std::memory_order_relaxed);

    for (auto* l : delayLines)
        l->setDelayTimeSeconds (seconds);
}

void fix_delay::applyChanges() noexcept
{
    // Plain loads first: the exchange is a locked instruction and this runs per frame.
    if (fadeChanged.load (std::memory_order_relaxed) && fadeChanged.exchange (false, std::memory_order_acquire))
    {
        // Read after the flag is lowered: a setter that comes in between raises it again, so its
        // value is picked up by the next call at the latest.
        const int f = fadeTime.load (std::memory_order_relaxed);

        for (auto* l : delayLines)
            l->setFadeTimeSamples (f);
    }

    if (delayChanged.load (std::memory_order_relaxed) && delayChanged.exchange (false, std::memory_order_acquire))
        setDelayOfEveryLine();
}

void fix_delay::process (ProcessBlockData& d) noexcept
{
    applyChanges();
    const int n = juce::jmin (d.numChannels, delayLines.size());

    for (int c = 0; c < n; ++c)
        delayLines.getUnchecked (c)->processBlock (d.data[c], d.numSamples);
}

void fix_delay::processFrame (float* frame, int numChannels) noexcept
{
    applyChanges();
    const int n = juce::jmin (numChannels, delayLines.size());

    for (int c = 0; c < n; ++c)
        frame[c] = delayLines.getUnchecked (c)->processSample (frame[c]);
}

void fix_delay::reset() noexcept
{
    // Pending changes go in before the clear, because a delay set afterwards could start a
    // crossfade on the emptied line.
    applyChanges();

    for (auto* l : delayLines)
        l->clear();
}
} // namespace vennet::core
