/*
 * Shifts a stereo image by holding back one side through a pair of delay lines per voice. The
 * parameter setter limits and stores the position, and applyPosition turns it into both delays;
 * prepare repeats that step once the lines have their new sample rate. Block and frame rendering
 * then send each side through the current voice's own line.
 */
#include "vq_modules/nodes/fx/HaasNode.h"

#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet::fx
{
namespace
{
constexpr double maxDelaySeconds = 0.02;
}

template <int NV>
void haas_impl<NV>::addParameters (ParameterDataArray& data)
{
    ParameterData p ("Position", { -1.0, 1.0, 0.1 });
    p.setDefaultValue (0.0);
    p.setCallback ([this] (double v) { setPosition (v); });
    data.add (std::move (p));
}

template <int NV>
void haas_impl<NV>::prepare (PrepareSpecs specs)
{
    left.prepare (specs.voiceIndex);
    right.prepare (specs.voiceIndex);

    // Without a fade every delay change takes effect on the next sample.
    left.forEachSlot (voice::PrepareLine { specs.sampleRate });
    right.forEachSlot (voice::PrepareLine { specs.sampleRate });

    // The delays follow the new rate.
    applyPosition();
}

template <int NV>
void haas_impl<NV>::setPosition (double p) noexcept
{
    if (std::isnan (p))
        return;

    // One position is stored for all voices, but delays belong to a voice: a call inside voice
    // rendering changes that voice alone, while a later prepare outside it gives every voice the
    // last stored position.
    position = juce::jlimit (-1.0, 1.0, p);
    applyPosition();
}

template <int NV>
void haas_impl<NV>::applyPosition() noexcept
{
    const double p = position;
    // A position of -0.5 gives 0.01 s, which setRight applies while setLeft sets 0.
    const double seconds = std::abs (p) * maxDelaySeconds;

    // The undelayed side is set to 0 explicitly, otherwise it would keep its old delay when the
    // position changes sign.
    auto setLeft = [p, seconds] (Line& l)
    {
        if (p > 0.0)
            l.setDelayTimeSeconds (seconds);
        else
            l.setDelayTimeSamples (0);
    };

    auto setRight = [p, seconds] (Line& l)
    {
        if (p < 0.0)
            l.setDelayTimeSeconds (seconds);
        else
            l.setDelayTimeSamples (0);
    };

    if (left.isMonophonicOrInsideVoiceRendering())
    {
        setLeft (left.get());
        setRight (right.get());
        return;
    }

    left.forEachSlot (setLeft);
    right.forEachSlot (setRight);
}

template <int NV>
void haas_impl<NV>::reset() noexcept
{
    auto clear = [] (Line& l)
    {
        l.setFadeTimeSamples (0);
        l.clear();
    };

    // Inside voice rendering only this voice's two lines are emptied, so delayed audio of the
    // other voices survives.
    if (left.isMonophonicOrInsideVoiceRendering())
    {
        clear (left.get());
        clear (right.get());
        return;
    }

    left.forEachSlot (clear);
    right.forEachSlot (clear);
}

template <int NV>
void haas_impl<NV>::process (ProcessBlockData& d) noexcept
{
    if (d.numChannels != 2)
        return;

    left.get().processBlock (d.data[0], d.numSamples);
    right.get().processBlock (d.data[1], d.numSamples);
}

template <int NV>
void haas_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    if (numChannels != 2)
        return;

    frame[0] = left.get().processSample (frame[0]);
    frame[1] = right.get().processSample (frame[1]);
}

template class haas_impl<1>;
template class haas_impl<256>;
} // namespace vennet::fx
