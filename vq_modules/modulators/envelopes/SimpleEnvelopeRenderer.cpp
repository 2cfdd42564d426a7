/*
 * Runs the envelope as a small state machine: attack, sustain, release, idle, with a retrigger
 * state that turns into attack on its first step. Attribute changes become per-step rates: the
 * release rate is shared by all voices, while the attack rate is worked out in startVoice and
 * stored with the voice, because each note can scale it. computeBlock then advances one state by
 * one step per control-rate value, or fills the block at once when the state is steady. In
 * monophonic mode the voice index is ignored and a single separate state is used.
 */
#include "vq_modules/modulators/envelopes/SimpleEnvelopeRenderer.h"

#include <cmath>

namespace ovra
{

SimpleEnvelopeRenderer::SimpleEnvelopeRenderer (int numVoices)
    : states ((size_t) juce::jmax (0, numVoices))
{
    for (size_t i = 0; i < states.size(); ++i)
        states[i].voiceIndex = (int) i;

    monophonicState.voiceIndex = -1;
    // Gives the release a usable rate even before prepare: 10 ms at 5512.5 values per second is a
    // linear step of about 0.018.
    setReleaseRate (releaseTime);
}

// At 48000 Hz the control rate is 6000 values per second. The release rate depends on it and is
// recomputed here; a voice already in its attack keeps the step it started with.
void SimpleEnvelopeRenderer::prepare (double sampleRate)
{
    controlRate = (float) (sampleRate / 8.0);
    setAttribute (Attack, attackTime);
    setAttribute (Release, releaseTime);
}

void SimpleEnvelopeRenderer::setAttribute (int index, float value) noexcept
{
    switch (index)
    {
        // Only stored; it takes effect at the next startVoice.
        case Attack:     attackTime = juce::jmax (0.0f, value); break;
        case Release:    setReleaseRate (juce::jmax (0.0f, value)); break;
        // The two modes keep their release rates in different fields, so a switch has to fill
        // those of the new mode.
        case LinearMode: linearMode = value > 0.5f; setReleaseRate (releaseTime); break;
        default:         break;
    }
}

float SimpleEnvelopeRenderer::getAttribute (int index) const noexcept
{
    switch (index)
    {
        case Attack:     return attackTime;
        case Release:    return releaseTime;
        case LinearMode: return linearMode ? 1.0f : 0.0f;
        default:         return index >= 0 && index < numAttributes ? 0.0f : -1.0f;
    }
}

float SimpleEnvelopeRenderer::getAttributeDefault (int index) noexcept
{
    return index >= 0 && index < numAttributes ? attributes[index].defaultValue : -1.0f;
}

void SimpleEnvelopeRenderer::exportProperties (juce::ValueTree& v) const
{
    for (int i = Attack; i < numAttributes; ++i)
        v.setProperty (attributes[i].id, (double) getAttribute (i), nullptr);
}

void SimpleEnvelopeRenderer::restoreProperties (const juce::ValueTree& v)
{
    // A stored time that is not accepted leaves the current one in place.
    for (int i : { (int) Attack, (int) Release })
        if (auto x = (float) v.getProperty (attributes[i].id, attributes[i].missingValue); ModulatorAttribute::acceptStored (attributes, i, x))
            setAttribute (i, x);

    // The flag is written without going through setAttribute, so the release rate computed above
    // is for the previous mode; recompute it at once so that a restore while playing never runs
    // an exponential coefficient as a linear step (or the other way round).
    linearMode = (bool) v.getProperty (attributes[LinearMode].id, attributes[LinearMode].missingValue != 0.0f);
    setReleaseRate (releaseTime);
}

// Linear mode returns the step for a full 0 to 1 travel: 10 ms at 6000 values per second is 60
// steps of 1/60, and targetRatio is not used. Exponential mode returns the factor by which the
// distance to the target shrinks per step. The target lies targetRatio beyond the end value, so
// the curve crosses that end after timeMs instead of creeping up to it.
float SimpleEnvelopeRenderer::calcCoefficient (float timeMs, float targetRatio) const noexcept
{
    if (linearMode)
        return 1.0f / ((timeMs / 1000.0f) * controlRate);

    // With a factor of 0 the next step lands on the target itself, which the callers clamp to 1 or
    // 0.
    if (timeMs == 0.0f)
        return 0.0f;

    return std::exp (-std::log ((1.0f + targetRatio) / targetRatio) / (controlRate * 0.001f * timeMs));
}

void SimpleEnvelopeRenderer::setReleaseRate (float timeMs) noexcept
{
    releaseTime = timeMs;

    if (linearMode)
    {
        linearReleaseStep = calcCoefficient (timeMs, 1.0f);
    }
    else
    {
        const auto c = calcCoefficient (timeMs, 0.0001f);
        expReleaseCoefficient = c;
        // The curve aims at -0.0001, just below 0, so that it falls past the threshold that ends
        // the release.
        expReleaseBase = (1.0f - c) * -0.0001f;
    }
}

SimpleEnvelopeRenderer::State& SimpleEnvelopeRenderer::stateFor (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    return context.monophonic ? monophonicState : states[(size_t) voiceIndex];
}

const SimpleEnvelopeRenderer::State& SimpleEnvelopeRenderer::getState (int voiceIndex) const noexcept
{
    // A negative index selects the monophonic state; any other must be below getNumVoices(), as it
    // is not checked here.
    return voiceIndex < 0 ? monophonicState : states[(size_t) voiceIndex];
}

float SimpleEnvelopeRenderer::startVoice (int voiceIndex, const EnvelopeVoiceContext& context, float attackFactor) noexcept
{
    if (context.monophonic && ! context.retrigger && context.heldKeyCount != 1)
        return monophonicState.current; // a legato note continues the running envelope

    if (! context.monophonic && states[(size_t) voiceIndex].state != idleState)
        reset (voiceIndex, context);

    auto& s = stateFor (voiceIndex, context);
    const float t = attackTime * attackFactor;

    if (linearMode)
    {
        // Sized for a rise from 0, so a monophonic note that starts at 0.5 reaches 1 in half the
        // time.
        s.linearAttackStep = calcCoefficient (t, 1.0f);
    }
    else
    {
        const auto c = calcCoefficient (t, 0.3f);
        s.expAttackCoefficient = c;
        // The rise aims at 1.3. For 10 ms at 6000 values per second the coefficient is about
        // 0.9759 and the base 0.0314, so the 60th step from 0 arrives at 1.
        s.expAttackBase = (1.0f - c) * 1.3f;
    }

    // Monophonic mode rises from wherever the envelope is.
    s.state = context.monophonic && context.retrigger ? retriggerState : attackState;

    return t > 0.0f ? 0.0f : 1.0f;
}

void SimpleEnvelopeRenderer::stopVoice (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    if (context.monophonic)
    {
        // Letting go of one key while others are held keeps the envelope up.
        if (context.heldKeyCount == 0)
            monophonicState.state = releaseState;
    }
    else if (voiceIndex >= 0 && voiceIndex < getNumVoices())
    {
        // An idle voice may pass through here too: its value is already 0, so the next step
        // returns it to idle.
        states[(size_t) voiceIndex].state = releaseState;
    }
}

void SimpleEnvelopeRenderer::reset (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    if (context.monophonic || voiceIndex < 0 || voiceIndex >= getNumVoices())
        return;

    auto& s = states[(size_t) voiceIndex];
    s.state = idleState;
    s.current = 0.0f;
}

// The monophonic envelope counts as playing even when idle, so its release does not report an end.
bool SimpleEnvelopeRenderer::isPlaying (int voiceIndex, const EnvelopeVoiceContext& context) const noexcept
{
    return context.monophonic || states[(size_t) voiceIndex].state != idleState;
}

float SimpleEnvelopeRenderer::calculateLinearValue (State& s) const noexcept
{
    switch (s.state)
    {
        case retriggerState:
            // Falls through so that the first value after a retrigger is already a step of the
            // attack.
            s.state = attackState;
            [[fallthrough]];
        case attackState:
            s.current += s.linearAttackStep;
            if (s.current >= 1.0f)
            {
                // Clamped to exactly 1, the value a sustained block is filled with, so the
                // hand-over makes no jump.
                s.current = 1.0f;
                s.state = sustainState;
            }
            break;
        case releaseState:
            s.current -= linearReleaseStep;
            if (s.current <= 0.0f)
            {
                s.current = 0.0f;
                s.state = idleState;
            }
            break;
        // Reached when the state turns to sustain or idle within a block; the remaining values
        // repeat the clamped one.
        default:
            break;
    }

    return s.current;
}

float SimpleEnvelopeRenderer::calculateExponentialValue (State& s) const noexcept
{
    switch (s.state)
    {
        case retriggerState:
            s.state = attackState;
            [[fallthrough]];
        case attackState:
            s.current = s.expAttackCoefficient * s.current + s.expAttackBase;
            if (s.current >= 1.0f)
            {
                s.current = 1.0f;
                s.state = sustainState;
            }
            break;
        case releaseState:
            s.current = expReleaseCoefficient * s.current + expReleaseBase;
            // Stops slightly early: a fall from 1 set to 60 steps gets here at step 56.
            if (s.current <= 0.0001f)
            {
                s.current = 0.0f;
                s.state = idleState;
            }
            break;
        default:
            break;
    }

    return s.current;
}

bool SimpleEnvelopeRenderer::getSteadyValue (int voiceIndex, bool monophonic, float& value) const noexcept
{
    // A polyphonic index out of range returns false and leaves value untouched.
    if (! monophonic && ! juce::isPositiveAndBelow (voiceIndex, getNumVoices()))
        return false;

    const auto& s = monophonic ? monophonicState : states[(size_t) voiceIndex];

    if (s.state != sustainState && s.state != idleState)
        return false;

    // As computeBlock fills such a block.
    value = s.state == sustainState ? 1.0f : 0.0f;
    return true;
}

void SimpleEnvelopeRenderer::computeBlock (int voiceIndex, const EnvelopeVoiceContext& context, float* values,
                                           int startIndex, int numValues) noexcept
{
    auto& s = stateFor (voiceIndex, context);
    float* dest = values + startIndex;

    if (s.state == sustainState || s.state == idleState)
    {
        std::fill (dest, dest + numValues, s.state == sustainState ? 1.0f : 0.0f);
        return;
    }

    // Stepping a local copy keeps the state in registers: stores into the value buffer could
    // otherwise alias the state's floats and force a reload on every step.
    State local = s;

    if (linearMode)
        for (int i = 0; i < numValues; ++i)
            dest[i] = calculateLinearValue (local);
    else
        for (int i = 0; i < numValues; ++i)
            dest[i] = calculateExponentialValue (local);

    s = local;
}

} // namespace ovra
