#include "dsp/filters/LinkwitzRiley.h"

#include "dsp/filters/ApproximationShape.h"

#include <cmath>

namespace ovra
{

void LinkwitzRiley::updateCoefficients (double sampleRate, double frequency, double, double) noexcept
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto sqrt2 = juce::MathConstants<double>::sqrt2;

    // The transcendental part stays outside the lock.
    const auto wc = 2.0 * pi * frequency;
    const auto k = wc / std::tan (pi * frequency / sampleRate);
    const auto wc2 = wc * wc, wc4 = wc2 * wc2;
    const auto k2 = k * k, k4 = k2 * k2;
    const auto t1 = sqrt2 * wc2 * wc * k;
    const auto t2 = sqrt2 * wc * k2 * k;
    const auto d = 4.0 * wc2 * k2 + 2.0 * t1 + k4 + 2.0 * t2 + wc4;

    const double values[numCoefficientValues] = {
        4.0 * (wc4 + t1 - k4 - t2) / d,
        (6.0 * wc4 - 8.0 * wc2 * k2 + 6.0 * k4) / d,
        4.0 * (wc4 - t1 + t2 - k4) / d,
        (k4 - 2.0 * t1 + wc4 - 2.0 * t2 + 4.0 * wc2 * k2) / d,
        wc4 / d, 4.0 * wc4 / d, 6.0 * wc4 / d, 4.0 * wc4 / d, wc4 / d,      // low-pass feed-forward
        k4 / d, -4.0 * k4 / d, 6.0 * k4 / d, -4.0 * k4 / d, k4 / d,         // high-pass feed-forward
    };

    const juce::SpinLock::ScopedLockType sl (writerLock);
    // odd: a set is being written. The acquiring half of this exchange keeps the stores below
    // from moving above it, so a reader that sees any new value also sees the odd count.
    version.fetch_add (1, std::memory_order_acq_rel);

    for (int i = 0; i < numCoefficientValues; ++i)
        published[i].store (values[i], std::memory_order_relaxed);

    version.fetch_add (1, std::memory_order_release); // even: the set is whole
}

void LinkwitzRiley::resetChannels (int numChannelsToReset) noexcept
{
    const auto n = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);
    const juce::SpinLock::ScopedLockType sl (writerLock);

    // The processing side takes the request with one exchange; raising it here is one atomic step
    // as well, so a request is never lost or taken twice.
    auto current = resetRequest.load (std::memory_order_relaxed);
    while (current < n && ! resetRequest.compare_exchange_weak (current, n, std::memory_order_relaxed))
    {
    }

    version.fetch_add (2, std::memory_order_release); // tells the processing side to look
}

void LinkwitzRiley::takePublished() noexcept
{
    double values[numCoefficientValues];
    auto v = version.load (std::memory_order_acquire);

    for (;;)
    {
        // A writer is between its two steps: it has only a few stores left.
        if ((v & 1) != 0)
        {
            v = version.load (std::memory_order_acquire);
            continue;
        }

        // Acquiring loads keep the second look at the version below them.
        for (int i = 0; i < numCoefficientValues; ++i)
            values[i] = published[i].load (std::memory_order_acquire);

        const auto again = version.load (std::memory_order_relaxed);

        if (again == v)
            break;

        v = again;
    }

    for (int c = 0, n = resetRequest.exchange (0, std::memory_order_acq_rel); c < n; ++c)
    {
        highState[c] = {};
        lowState[c] = {};
    }

    active.b1 = values[0];
    active.b2 = values[1];
    active.b3 = values[2];
    active.b4 = values[3];
    std::copy (values + 4, values + 9, active.lowA);
    std::copy (values + 9, values + 14, active.highA);
    seenVersion = v;
}

void LinkwitzRiley::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto m = mode;
    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c, startSample);
        int i = 0;

        while (i < numSamples)
        {
            takeUpdates();
            auto state = loadChannel (c);

            // Runs in registers until a writer publishes something new.
            for (; i < numSamples && ! updatePending(); ++i)
                data[i] = processSample (m, state, data[i]);

            storeChannel (c, state);
        }
    }
}

juce::Identifier LinkwitzRiley::getFilterTypeId()
{
    static const juce::Identifier id ("linkwitzriley");
    return id;
}

juce::StringArray LinkwitzRiley::getModes()
{
    return { "LP", "HP", "AP" };
}

juce::Array<int> LinkwitzRiley::getApproximationShapes()
{
    using S = ApproximationShape;
    return { S::DefaultLowPass, S::HighPass, S::AllPass };
}

} // namespace ovra
