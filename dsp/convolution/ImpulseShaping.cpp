/*
 * Prepares a loaded impulse for convolution: it bounds the source range, resamples it to stereo,
 * darkens its tail and measures its loudest frequency. limitImpulseRange works on source samples
 * and so belongs before resampleImpulse, while the hi-cut and the gain check work on a finished
 * buffer. The functions share no state; they pass results through their arguments, and refusals
 * come back as a juce::Result with a message.
 */
#include "dsp/convolution/ImpulseShaping.h"

#include "dsp/filters/FilterRenderBlock.h"
#include "dsp/filters/MultiChannelFilter.h"
#include "dsp/filters/SimpleOnePoleSubType.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace ovra
{
namespace impulseShapingHelpers
{
// A null pointer means the caller cannot cancel.
bool isCancelled (const std::atomic<bool>* cancel) noexcept
{
    return cancel != nullptr && cancel->load();
}
} // namespace impulseShapingHelpers

bool resampleImpulse (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                      const std::atomic<bool>* cancel, juce::Range<int> range, double ratio)
{
    const int sourceLength = source.getNumSamples();

    // Tested before the clipping below, so that an empty range means the whole source, while a
    // range lying outside the source ends up empty and leaves the destination alone.
    if (range.getStart() == range.getEnd())
        range = { 0, sourceLength };

    range = range.getIntersectionWith ({ 0, sourceLength });

    if (sourceLength <= 0 || source.getNumChannels() <= 0 || range.isEmpty())
        return true;

    if (impulseShapingHelpers::isCancelled (cancel))
        return false;

    // The negated comparison also catches NaN, which would otherwise reach the conversion to int.
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        ratio = 1.0;

    // One second at 44100 Hz taken to 48000 Hz has a ratio of about 1.0884 and gives 48000
    // samples.
    const int length = (int) std::nearbyint ((double) range.getLength() * ratio);
    destination.setSize (2, juce::jmax (0, length), false, false, true);

    // The last look at cancel: if it is set later, the fill still runs to its end and the answer
    // is true.
    if (impulseShapingHelpers::isCancelled (cancel))
        return false;

    const int rightChannel = source.getNumChannels() > 1 ? 1 : 0;

    if (ratio == 1.0)
    {
        destination.copyFrom (0, 0, source, 0, range.getStart(), length);
        destination.copyFrom (1, 0, source, rightChannel, range.getStart(), length);
        return true;
    }

    // The range followed by zeros: the interpolator may read a few samples past the last one it
    // needs (more the faster it reads), and those reads must find silence.
    const double speed = 1.0 / ratio;
    // Grows with the reading speed: a ratio of 0.25 reads at speed 4 and gets 8 zeros.
    const int padding = (int) std::ceil (speed) + 4;
    juce::AudioBuffer<float> padded (2, range.getLength() + padding);
    padded.clear();
    padded.copyFrom (0, 0, source, 0, range.getStart(), range.getLength());
    padded.copyFrom (1, 0, source, rightChannel, range.getStart(), range.getLength());

    for (int c = 0; c < 2; ++c)
    {
        // A new interpolator for each channel, so the right one does not start with the left one's
        // history.
        juce::LagrangeInterpolator interpolator;
        interpolator.process (speed, padded.getReadPointer (c), destination.getWritePointer (c), length);
    }

    return true;
}

void applyHiCut (juce::AudioBuffer<float>& impulse, int length, double hiCutFrequency, double sampleRate)
{
    length = juce::jmin (length, impulse.getNumSamples());

    // Also keeps the division by length in the glide below from meeting 0.
    if (length <= 0)
        return;

    MultiChannelFilter<SimpleOnePoleSubType> first, second;

    for (auto* f : { &first, &second })
    {
        f->setFrequency (20000.0);
        f->setSampleRate (sampleRate > 0.0 ? sampleRate : 44100.0);
        f->setNumChannels (2);
    }

    const double end = hiCutFrequency / 20000.0;

    for (int k = 0; k < length; k += 64)
    {
        const int n = juce::jmin (64, length - k);
        // The first chunk has factor 1. With a hi-cut of 5000 Hz, end is 0.25, and an eighth of
        // the way in the factor is 0.75 / e + 0.25 = 0.526, about 10.5 kHz.
        const double factor = (1.0 - end) * std::exp ((double) k / ((double) length * -0.125)) + end;

        for (auto* f : { &first, &second })
        {
            FilterRenderBlock block (impulse, k, n);
            block.frequencyFactor = factor;
            f->render (block);
        }
    }
}

juce::Result limitImpulseRange (double fileRate, double targetRate, int numSourceSamples, juce::Range<int>& range,
                                juce::String& shortened)
{
    shortened = {};

    // A rate of 0 or below passes this test, because it stands for an unknown rate; NaN and
    // infinity are refused.
    if (! std::isfinite (fileRate) || (fileRate > 0.0 && (fileRate < ImpulseBounds::minimumSampleRate || fileRate > ImpulseBounds::maximumSampleRate)))
        return juce::Result::fail ("the impulse's sample rate " + juce::String (fileRate) + " Hz lies outside "
                                   + juce::String (ImpulseBounds::minimumSampleRate) + " Hz to "
                                   + juce::String (ImpulseBounds::maximumSampleRate) + " Hz");

    const double rate = fileRate > 0.0 ? fileRate : targetRate;

    if (range.isEmpty())
        range = { 0, juce::jmax (0, numSourceSamples) };

    // The longest source range that resamples to 60 s at the target rate.
    const auto mostSamples = (int) juce::jmin ((double) std::numeric_limits<int>::max(), std::floor (ImpulseBounds::maximumSeconds * rate));

    if (range.getLength() > mostSamples)
    {
        // The note quotes the original length, so it is put together before the range is cut. The
        // cut keeps the start and drops the end.
        shortened = "the impulse of " + juce::String ((double) range.getLength() / rate, 1) + " s was shortened to "
                    + juce::String (ImpulseBounds::maximumSeconds, 0) + " s";
        range.setLength (mostSamples);
    }

    return juce::Result::ok();
}

double getImpulsePeakGainDecibels (const juce::AudioBuffer<float>& impulse, int numSamples)
{
    const int n = juce::jlimit (0, impulse.getNumSamples(), numSamples);
    double peak = 0.0;

    for (int c = 0; c < impulse.getNumChannels(); ++c)
    {
        const float* x = impulse.getReadPointer (c);
        double sum = 0.0;

        for (int i = 0; i < n; ++i)
            sum += std::abs ((double) x[i]);

        // The sum bounds every frequency's gain: below the limit there is nothing to look for.
        if (sum <= std::pow (10.0, maximumImpulseGainDecibels / 20.0))
        {
            peak = juce::jmax (peak, sum);
            continue;
        }

        int order = 1;

        // Doubles until the taps fit twice: 48000 taps need 96000 points and get 2^17 = 131072.
        // The padding samples the spectrum more finely, so that a peak between bins is missed by
        // less.
        while ((1 << order) < 2 * n && order < 24)
            ++order;

        // Too many taps for the largest transform: the sum stands in as an upper bound.
        if ((1 << order) < n)
        {
            peak = juce::jmax (peak, sum);
            continue;
        }

        const int size = 1 << order;
        juce::dsp::FFT fft (order);
        // JUCE's transform works in place and needs twice as many floats as it has points.
        std::vector<float> data ((size_t) size * 2, 0.0f);
        std::copy (x, x + n, data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        // The taps are real, so the bins above size / 2 would only mirror these.
        for (int k = 0; k <= size / 2; ++k)
            peak = juce::jmax (peak, (double) data[(size_t) k]);
    }

    // Silence is handled apart because the logarithm of 0 is minus infinity. A peak of 2 gives
    // about 6 dB.
    return peak > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (peak)) : -100.0;
}

juce::Result checkImpulseGain (const juce::AudioBuffer<float>& impulse, int numSamples)
{
    const double db = getImpulsePeakGainDecibels (impulse, numSamples);

    if (! (db <= maximumImpulseGainDecibels))
        return juce::Result::fail ("its peak gain of " + juce::String (db, 1) + " dB passes +" + juce::String (maximumImpulseGainDecibels, 0)
                                   + " dB");

    return juce::Result::ok();
}
} // namespace ovra
