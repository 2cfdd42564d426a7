/*
 * Runs a gate, a compressor and a limiter in place on the first two channels of a buffer.
 * applyInternalAttribute passes settings to the sections and keeps the switches and makeup gains
 * in atomics, which applyEffect loads while rendering. The makeup gains are derived values: a
 * change of threshold, ratio or makeup switch recomputes them, so the audio thread just
 * multiplies. Changing the limiter's switch also raises limiterFadePending, which makes the next
 * rendered block a crossfade and is cleared at its end.
 */
#include "vq_modules/effects/DynamicsEffect.h"

namespace ovra
{

namespace
{
// Samples per channel copied to the stack at a time during the limiter fade.
constexpr int limiterFadeChunk = 256;

// 0.5 itself counts as off.
bool isSwitchOn (float v) noexcept { return v > 0.5f; }

/** 10^(m / 20) when m is above -100 dB, else 0. */
float makeupFactor (double decibels) noexcept
{
    // For example, 20 dB gives 10 and 6 dB about 2.
    return decibels > -100.0 ? (float) std::pow (10.0, decibels / 20.0) : 0.0f;
}

/** Keeps the meter's latest value across blocks; written back when the block is done. */
struct ScopedMeter
{
    // Starting from the stored value leaves the reading as it was if the section reports nothing
    // new.
    explicit ScopedMeter (std::atomic<float>& m) noexcept : target (m) { meter.value = m.load(); }
    // One store when the scope ends, so readers see no values from the middle of a block.
    ~ScopedMeter() { target.store (meter.value); }

    std::atomic<float>& target;
    dynamics::GainMeter meter;
};
} // namespace

DynamicsEffect::DynamicsEffect (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    finaliseModChains();

    // Same order as the Parameters enum, so a name's position is its parameter index.
    for (auto* name : { "GateEnabled", "GateThreshold", "GateAttack", "GateRelease", "GateReduction",
                        "CompressorEnabled", "CompressorThreshold", "CompressorRatio", "CompressorAttack",
                        "CompressorRelease", "CompressorReduction", "CompressorMakeup", "LimiterEnabled",
                        "LimiterThreshold", "LimiterAttack", "LimiterRelease", "LimiterReduction", "LimiterMakeup" })
        parameterNames.add (name);

    // The three reduction meters are left out: they are outputs, and applyInternalAttribute
    // ignores them. The order does not affect the makeup gains, since each value they depend on
    // triggers a new calculation.
    savedAttributes = { GateEnabled, GateThreshold, GateAttack, GateRelease, CompressorEnabled, CompressorThreshold,
                        CompressorRatio, CompressorAttack, CompressorRelease, LimiterEnabled, LimiterThreshold,
                        LimiterAttack, LimiterRelease, CompressorMakeup, LimiterMakeup };
}

DynamicsEffect::~DynamicsEffect() = default;

float DynamicsEffect::getAttribute (int index) const
{
    switch (index)
    {
        case GateEnabled: return gateEnabled.load() ? 1.0f : 0.0f;
        case GateThreshold: return (float) gate.getThreshold();
        case GateAttack: return (float) gate.getTimes().getAttack();
        case GateRelease: return (float) gate.getTimes().getRelease();
        case GateReduction: return gateReduction.load();
        case CompressorEnabled: return compressorEnabled.load() ? 1.0f : 0.0f;
        case CompressorThreshold: return (float) compressor.getThreshold();
        // The compressor holds the reciprocal slope: 4:1 is stored as 0.25 and read back here as
        // 4.
        case CompressorRatio: return (float) (1.0 / compressor.getRatio());
        case CompressorAttack: return (float) compressor.getTimes().getAttack();
        case CompressorRelease: return (float) compressor.getTimes().getRelease();
        case CompressorReduction: return compressorReduction.load();
        case CompressorMakeup: return compressorMakeup.load() ? 1.0f : 0.0f;
        case LimiterEnabled: return limiterEnabled.load() ? 1.0f : 0.0f;
        case LimiterThreshold: return (float) limiter.getThreshold();
        case LimiterAttack: return (float) limiter.getAttack();
        case LimiterRelease: return (float) limiter.getRelease();
        case LimiterReduction: return limiterReduction.load();
        case LimiterMakeup: return limiterMakeup.load() ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float DynamicsEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case GateThreshold: return -100.0f;
        case GateAttack:
        case CompressorAttack:
        case LimiterAttack: return 10.0f;
        case GateRelease:
        case CompressorRelease:
        case LimiterRelease: return 40.0f;
        case CompressorRatio: return 1.0f;
        // The switches are off by default, and the compressor and limiter thresholds sit at 0 dB.
        default: return 0.0f;
    }
}

AttributeRange DynamicsEffect::getAttributeRange (int index) const
{
    switch (index)
    {
        case GateThreshold:
        case CompressorThreshold:
        case LimiterThreshold: return { -100.0f, 0.0f };
        // the ballistics divide by their times: none below 0
        case GateAttack:
        case GateRelease:
        case CompressorAttack:
        case CompressorRelease:
        case LimiterAttack:
        case LimiterRelease: return { 0.0f, 60000.0f };
        // the ratio n:1 (0 when missing: no compression)
        case CompressorRatio: return AttributeRange::nonNegative();
        case GateEnabled:
        case CompressorEnabled:
        case CompressorMakeup:
        case LimiterEnabled:
        case LimiterMakeup: return AttributeRange::unit();
        default: return AttributeRange::any();
    }
}

void DynamicsEffect::applyInternalAttribute (int index, float value)
{
    const double v = value;

    switch (index)
    {
        case GateEnabled: gateEnabled.store (isSwitchOn (value)); break;
        case GateThreshold: gate.setThreshold (v); break;
        case GateAttack: gate.getTimes().setAttack (v); break;
        case GateRelease: gate.getTimes().setRelease (v); break;
        case CompressorEnabled: compressorEnabled.store (isSwitchOn (value)); break;
        case CompressorThreshold:
            // The threshold goes in first because the makeup calculation reads it back from the
            // compressor.
            compressor.setThreshold (v);
            updateCompressorMakeupGain();
            break;
        case CompressorRatio:
            // A ratio of 0 or below (a state without the key reads 0) has no meaning: it works as
            // 1:1 instead of an infinite slope and a gain that is not finite.
            compressor.setRatio (v > 0.0 ? 1.0 / v : 1.0);
            updateCompressorMakeupGain();
            break;
        case CompressorAttack: compressor.getTimes().setAttack (v); break;
        case CompressorRelease: compressor.getTimes().setRelease (v); break;
        case CompressorMakeup:
            compressorMakeup.store (isSwitchOn (value));
            updateCompressorMakeupGain();
            break;
        case LimiterEnabled:
        {
            // Each set compares with the present state, so a second equal set cancels the fade.
            const bool on = isSwitchOn (value);
            // The comparison has to come before the new state is stored; afterwards both sides
            // would be equal and no fade would start.
            limiterFadePending.store (on != limiterEnabled.load());
            limiterEnabled.store (on);
            break;
        }
        case LimiterThreshold:
            limiter.setThreshold (v);
            // The limiter's makeup gain depends on its threshold and switch alone, so attack and
            // release need no update.
            updateLimiterMakeupGain();
            break;
        case LimiterAttack: limiter.setAttack (v); break;
        case LimiterRelease: limiter.setRelease (v); break;
        case LimiterMakeup:
            limiterMakeup.store (isSwitchOn (value));
            updateLimiterMakeupGain();
            break;
        default: break; // the meters and anything else
    }
}

// The gain restores what a signal at 0 dB loses to compression. At a threshold of -20 dB and 4:1
// (stored as 0.25) that signal comes out at -15 dB, and -(1 - 0.25) * -20 gives 15 dB, a factor of
// about 5.6. At 1:1 the result is 0 dB, a factor of 1.
void DynamicsEffect::updateCompressorMakeupGain() noexcept
{
    if (! compressorMakeup.load())
    {
        compressorMakeupGain.store (1.0f);
        return;
    }

    compressorMakeupGain.store (makeupFactor (-(1.0 - compressor.getRatio()) * compressor.getThreshold()));
}

void DynamicsEffect::updateLimiterMakeupGain() noexcept
{
    // Lifts the threshold to full scale: -20 dB gives a factor of 10.
    limiterMakeupGain.store (limiterMakeup.load() ? makeupFactor (-limiter.getThreshold()) : 1.0f);
}

// Resets the sections alone; the switches, makeup gains, meter values and a pending fade held by
// this class stay.
void DynamicsEffect::resetState()
{
    gate.reset();
    compressor.reset();
    limiter.reset();
}

void DynamicsEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    AttributeMasterEffect::prepareToPlay (sampleRate, samplesPerBlock);

    gate.reset();
    compressor.reset();
    limiter.reset();

    // The limiter's look-ahead keeps its samples; every time keeps its milliseconds.
    gate.getTimes().setSampleRate (sampleRate);
    compressor.getTimes().setSampleRate (sampleRate);
    limiter.setSampleRate (sampleRate);
}

// Works in place. The caller owns the meter, so the pieces of a fading block share one and it is
// published once.
void DynamicsEffect::runLimiter (float* left, float* right, int numSamples, dynamics::GainMeter& meter) noexcept
{
    limiter.process (left, right, numSamples, meter);

    if (limiterMakeup.load())
    {
        // Loaded once, so both channels get the same gain even if the setting changes meanwhile.
        const float g = limiterMakeupGain.load();
        juce::FloatVectorOperations::multiply (left, g, numSamples);
        juce::FloatVectorOperations::multiply (right, g, numSamples);
    }
}

void DynamicsEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The buffer must have at least two channels.
    float* left = buffer.getWritePointer (0, startSample);
    float* right = buffer.getWritePointer (1, startSample);

    if (gateEnabled.load())
    {
        // Written back at the closing brace. While the gate is off its meter keeps the last value.
        ScopedMeter m (gateReduction);
        gate.process (left, right, numSamples, m.meter);
    }

    if (compressorEnabled.load())
    {
        {
            // The inner scope publishes the meter before the makeup gain is applied.
            ScopedMeter m (compressorReduction);
            compressor.process (left, right, numSamples, m.meter);
        }

        if (compressorMakeup.load())
        {
            const float g = compressorMakeupGain.load();
            juce::FloatVectorOperations::multiply (left, g, numSamples);
            juce::FloatVectorOperations::multiply (right, g, numSamples);
        }
    }

    // Local copies keep one path through the whole block, even if the switch moves while it
    // renders.
    const bool fade = limiterFadePending.load();
    const bool enabled = limiterEnabled.load();

    // An enabled switch is not the only reason to go on: switching off still needs the limiter for
    // one more block, to fade out of it.
    if (! fade && ! enabled)
        return;

    ScopedMeter m (limiterReduction);

    if (! fade)
    {
        runLimiter (left, right, numSamples, m.meter);
        return;
    }

    // One block from the unlimited to the limited signal (switching on) or back (off): the
    // limited part rises from 1 - e to e while the unlimited part falls from e to 1 - e.
    const float e = enabled ? 1.0f : 0.0f;
    // The sign of the step follows the direction. Switching on over 4 samples, e is 1 and step
    // -0.25: the unlimited part gets 1, 0.75, 0.5, 0.25 and the limited part 0, 0.25, 0.5, 0.75,
    // which add up to 1 at each sample. An empty block must not divide by 0.
    const float step = numSamples > 0 ? (1.0f - 2.0f * e) / (float) numSamples : 0.0f;
    float unlimited[2][limiterFadeChunk];

    for (int done = 0; done < numSamples; done += limiterFadeChunk)
    {
        const int n = juce::jmin (limiterFadeChunk, numSamples - done);
        float* l = left + done;
        float* r = right + done;

        for (int i = 0; i < n; ++i)
        {
            // Counting from the start of the block, not of the piece, keeps the ramp continuous:
            // when switching on over 512 samples, the second piece begins at 0.5.
            const float g = e + step * (float) (done + i);
            // This copy has to be taken before runLimiter overwrites the samples.
            unlimited[0][i] = l[i] * g;
            unlimited[1][i] = r[i] * g;
        }

        // Makeup gain is part of the limited signal and so fades with it.
        runLimiter (l, r, n, m.meter);

        for (int i = 0; i < n; ++i)
        {
            const float g = (1.0f - e) - step * (float) (done + i);
            l[i] = l[i] * g + unlimited[0][i];
            r[i] = r[i] * g + unlimited[1][i];
        }
    }

    // From the next block on, the limiter either runs at full weight or is skipped.
    limiterFadePending.store (false);
}

} // namespace ovra
