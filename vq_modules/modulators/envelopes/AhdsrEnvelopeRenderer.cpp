/*
 * Computes attack, hold, decay, sustain and release for each voice, one control value at a time.
 * The curved stages share one recursion, current = coefficient * current + base, which for a
 * coefficient below 1 tends to base / (1 - coefficient). setAttribute and prepare derive the
 * shared coefficients, startVoice copies or scales them into the voice's state, and
 * calculateNextValue walks that state from stage to stage. In monophonic mode a single extra state
 * serves all voices, and its release comes from handleEvent instead of stopVoice.
 */
#include "vq_modules/modulators/envelopes/AhdsrEnvelopeRenderer.h"

#include <cmath>

namespace ovra
{

namespace
{
// Below this distance from 1 the attack curve is a straight line: the exponential form divides
// by ratio - 1, which is 0 at 1 and loses all float precision close to it.
constexpr float linearRatioTolerance = 1.0e-3f;

constexpr float releaseEndThreshold = 0.001f;
constexpr float sustainReachedDistance = 0.001f;
} // namespace

AhdsrEnvelopeRenderer::AhdsrEnvelopeRenderer (int numVoices)
    : states ((size_t) juce::jmax (0, numVoices))
{
    for (size_t i = 0; i < states.size(); ++i)
        states[i].voiceIndex = (int) i;

    monophonicState.voiceIndex = -1;

    // Going through setAttribute also sets what the values imply: a curve of 0 gives an
    // attackRatio of 0.01 and a targetRatio of 1.0e-7, and the decay and release coefficients
    // follow from the latter.
    setAttribute (AttackCurve, 0.0f);
    setAttribute (DecayCurve, 0.0f);
    setAttribute (Hold, holdTime);
}

float AhdsrEnvelopeRenderer::decibelsToGain (float dB) noexcept
{
    // At -100 dB and below the gain is exactly 0, not 0.00001, so that the tests for a silent
    // sustain can compare with 0.
    return dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

float AhdsrEnvelopeRenderer::gainToDecibels (float gain) noexcept
{
    return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
}

void AhdsrEnvelopeRenderer::prepare (double sampleRate)
{
    // One value covers 8 samples: 48000 Hz gives 6000 steps a second, so a hold of 20 ms is 120
    // steps. The rates below depend on this and must follow it; attack coefficients are left out
    // since startVoice calculates them per note.
    controlRate = (float) (sampleRate / 8.0);
    releaseTime = juce::jmax (1.0f, releaseTime);
    updateDecayRate();
    updateReleaseRate();
    holdSteps = controlRate / 1000.0f * holdTime;
}

float AhdsrEnvelopeRenderer::exponentialCoefficient (float timeMs) const noexcept
{
    // A curve from 1 towards -targetRatio crosses 0 after timeMs. With 6000 steps a second, 100 ms
    // and a targetRatio of 1.0e-7 this is exp (-16.12 / 600) = 0.9735. A time of 0 divides to
    // infinity and gives a coefficient of 0, a jump in one step.
    return std::exp (-std::log ((1.0f + targetRatio) / targetRatio) / (controlRate * 0.001f * timeMs));
}

void AhdsrEnvelopeRenderer::updateDecayRate() noexcept
{
    decayCoefficient = exponentialCoefficient (decayTime);
    updateDecayBase();
}

void AhdsrEnvelopeRenderer::updateDecayBase() noexcept
{
    // The limit lies targetRatio below the sustain level, so that the curve reaches the level in
    // finite time and does not merely approach it. Only the base depends on the sustain level,
    // hence the separate method.
    decayBase = (sustainGain - targetRatio) * (1.0f - decayCoefficient);
}

void AhdsrEnvelopeRenderer::updateReleaseRate() noexcept
{
    releaseCoefficient = exponentialCoefficient (releaseTime);
    releaseBase = (1.0f - releaseCoefficient) * -targetRatio;
}

void AhdsrEnvelopeRenderer::setAttribute (int index, float value) noexcept
{
    switch (index)
    {
        case Attack:      attackTime = value; break;
        case AttackLevel: attackLevelGain = decibelsToGain (value); break;
        case Hold:        holdTime = value; holdSteps = controlRate / 1000.0f * value; break;
        case Decay:       decayTime = value; updateDecayRate(); break;
        case Sustain:     sustainGain = decibelsToGain (value); updateDecayBase(); break;
        case Release:     releaseTime = juce::jmax (1.0f, value); updateReleaseRate(); break;
        case AttackCurve:
            // attackRatio is roughly the last step of the attack divided by the first. A value of
            // 1 gives 100, a slow start and a steep end; 0.25 gives 1 / 50 = 0.02, a steep start
            // that flattens out; the middle gives 1.2, almost a line.
            attackCurve = value;
            if (value > 0.5001f)
                attackRatio = (value - 0.5f) * 2.0f * 100.0f;
            else if (value < 0.4999f)
                attackRatio = 1.0f / ((1.0f - 2.0f * value) * 100.0f);
            else
                attackRatio = 1.2f;
            break;
        case DecayCurve:
            decayCurve = value;
            // Both coefficients below are built on targetRatio, so it is set first. The floor
            // keeps exponentialCoefficient from dividing by 0 at a curve of 0.
            targetRatio = juce::jmax (1.0e-7f, value * 0.0001f);
            updateDecayRate();
            updateReleaseRate();
            break;
        default:
            break;
    }
}

float AhdsrEnvelopeRenderer::getAttribute (int index) const noexcept
{
    switch (index)
    {
        case Attack:      return attackTime;
        case AttackLevel: return gainToDecibels (attackLevelGain);
        case Hold:        return holdTime;
        case Decay:       return decayTime;
        case Sustain:     return gainToDecibels (sustainGain);
        case Release:     return releaseTime;
        case AttackCurve: return attackCurve;
        case DecayCurve:  return decayCurve;
        case EcoMode:     return 1.0f;
        default:          return index >= 0 && index < numAttributes ? 0.0f : -1.0f;
    }
}

float AhdsrEnvelopeRenderer::getAttributeDefault (int index) noexcept
{
    return index >= 0 && index < numAttributes ? attributes[index].defaultValue : -1.0f;
}

void AhdsrEnvelopeRenderer::exportProperties (juce::ValueTree& v) const
{
    for (int i : storedOrder)
        v.setProperty (attributes[i].id, (double) getAttribute (i), nullptr);
}

void AhdsrEnvelopeRenderer::restoreProperties (const juce::ValueTree& v)
{
    for (int i : storedOrder)
        if (auto x = (float) v.getProperty (attributes[i].id, attributes[i].missingValue); ModulatorAttribute::acceptStored (attributes, i, x))
            setAttribute (i, x);
}

AhdsrEnvelopeRenderer::Coefficients AhdsrEnvelopeRenderer::calculateCoefficients (float timeMs, float ratio,
                                                                                   float target) const noexcept
{
    // An immediate attack jumps to 1, or to a louder attack level: a jump to 1 alone would never
    // reach a level above 0 dB and hold the note in its attack.
    if (timeMs < 1.0f)
        return { 0.0f, juce::jmax (1.0f, target) };

    const float numSteps = controlRate * timeMs / 1000.0f;

    // The limit of the curve as the ratio tends to 1: a straight line reaching target after
    // numSteps steps.
    if (std::abs (ratio - 1.0f) < linearRatioTolerance)
        return { 1.0f, target / numSteps };

    // Adding up numSteps steps from 0 gives target. With 60 steps and a ratio of 100 the
    // coefficient is 1.0798 and the halfway value (10 - 1) / 99 = 0.09 of the target; with a ratio
    // of 0.01 it is 0.91.
    const float coefficient = std::pow (ratio, 1.0f / numSteps);
    return { coefficient, (coefficient - 1.0f) / (ratio - 1.0f) * target };
}

AhdsrEnvelopeRenderer::State& AhdsrEnvelopeRenderer::stateFor (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    return context.monophonic ? monophonicState : states[(size_t) voiceIndex];
}

const AhdsrEnvelopeRenderer::State& AhdsrEnvelopeRenderer::getState (int voiceIndex) const noexcept
{
    return voiceIndex < 0 ? monophonicState : states[(size_t) voiceIndex];
}

float AhdsrEnvelopeRenderer::startVoice (int voiceIndex, const EnvelopeVoiceContext& context,
                                         const NoteFactors& factors) noexcept
{
    // This is set for a legato start too; computeBlock then puts back the stage the running
    // envelope is really in.
    display.set (attackState, context.uptime);

    if (context.monophonic)
    {
        if (! context.retrigger && context.heldKeyCount != 1)
            return calculateNextValue (monophonicState); // legato: the running envelope goes on
    }
    else if (states[(size_t) voiceIndex].state != idleState)
    {
        reset (voiceIndex, context);
    }

    auto& s = stateFor (voiceIndex, context);
    s.factors = factors;

    if (context.monophonic && context.retrigger && s.state != idleState)
    {
        s.state = retriggerState; // keeps its value
    }
    else
    {
        s.state = attackState;
        s.current = 0.0f;
    }

    s.noteAttackLevel = factors.attackLevel * attackLevelGain;

    if (factors.attackTime == 0.0f)
    {
        // With a coefficient of 0 the first value is the base, which is never below the attack
        // level, so the attack ends in one step.
        s.attackCoefficient = 0.0f;
        s.attackBase = juce::jmax (1.0f, s.noteAttackLevel);
    }
    else
    {
        const auto t = factors.attackTime == 1.0f ? attackTime : attackTime * factors.attackTime;
        const auto c = calculateCoefficients (t, attackRatio, s.noteAttackLevel);
        s.attackCoefficient = c.coefficient;
        s.attackBase = c.base;
    }

    const float noteSustain = factors.sustainLevel * sustainGain;

    if (factors.decayTime == 0.0f)
    {
        s.decayCoefficient = 0.0f;
        s.decayBase = noteSustain;
    }
    else if (factors.decayTime == 1.0f && factors.sustainLevel == 1.0f)
    {
        s.decayCoefficient = decayCoefficient;
        s.decayBase = decayBase;
    }
    else
    {
        s.decayCoefficient = exponentialCoefficient (decayTime * factors.decayTime);
        s.decayBase = (noteSustain - targetRatio) * (1.0f - s.decayCoefficient);
    }

    if (factors.releaseTime == 1.0f)
    {
        s.releaseCoefficient = releaseCoefficient;
        s.releaseBase = releaseBase;
    }
    else
    {
        s.releaseCoefficient = exponentialCoefficient (releaseTime * factors.releaseTime);
        s.releaseBase = (1.0f - s.releaseCoefficient) * -targetRatio;
    }

    // The glide counts as finished at the note's own level, so a sustain reached without a decay
    // holds at once unless the level has changed since.
    s.lastSustainLevel = noteSustain;
    s.sustainGlideTarget = noteSustain;
    s.sustainGlideLeft = 0;
    return calculateNextValue (s);
}

void AhdsrEnvelopeRenderer::stopVoice (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    if (context.monophonic || voiceIndex < 0 || voiceIndex >= (int) states.size())
        return; // the monophonic release follows the held keys (handleEvent)

    states[(size_t) voiceIndex].state = releaseState;
}

void AhdsrEnvelopeRenderer::reset (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    if (context.monophonic)
    {
        display.setState (idleState);
        return;
    }

    if (voiceIndex == context.lastStartedVoice)
        display.setState (idleState);

    auto& s = states[(size_t) voiceIndex];
    s.state = idleState;
    s.current = 0.0f;
}

bool AhdsrEnvelopeRenderer::isPlaying (int voiceIndex, const EnvelopeVoiceContext& context) const noexcept
{
    return context.monophonic || states[(size_t) voiceIndex].state != idleState;
}

void AhdsrEnvelopeRenderer::handleEvent (const EnvelopeVoiceContext& context) noexcept
{
    // True for whatever event arrives while no key is held. An idle envelope at 0 then takes one
    // release step and is idle again.
    if (context.monophonic && context.heldKeyCount == 0)
        monophonicState.state = releaseState;
}

float AhdsrEnvelopeRenderer::calculateNextValue (State& s) noexcept
{
    // The level is read live, so a sustain change also reaches notes already in their sustain,
    // while the attack level stays as fixed at the note's start.
    const float sustain = s.factors.sustainLevel * sustainGain;

    switch (s.state)
    {
        case retriggerState:
            s.state = attackState;
            [[fallthrough]];
        case attackState:
            if (attackTime == 0.0f)
            {
                s.current = s.noteAttackLevel;
                s.holdCounter = 0;
                s.state = holdState;
                return calculateNextValue (s);
            }

            s.current = s.attackCoefficient * s.current + s.attackBase;

            if (s.noteAttackLevel > sustain)
            {
                if (s.current >= s.noteAttackLevel)
                {
                    s.current = s.noteAttackLevel;
                    s.holdCounter = 0;
                    s.state = holdState;
                }
            }
            else if (s.current >= s.noteAttackLevel)
            {
                // The curve aims at the attack level, which lies at or below the sustain level
                // here: waiting for the sustain level would hold a lower attack level forever.
                s.current = sustain;
                s.state = sustainState;
            }
            break;

        case holdState:
            ++s.holdCounter;

            // With 120 hold steps, the peak from the attack and the 119 values here last 120
            // steps, and the 120th call gives the first decay value. With a hold of 0 the first
            // call goes straight to the decay.
            if ((float) s.holdCounter >= holdSteps)
            {
                s.state = decayState;
                return calculateNextValue (s);
            }

            s.current = s.noteAttackLevel;
            break;

        case decayState:
            if (decayTime == 0.0f)
            {
                s.state = sustain == 0.0f ? idleState : sustainState;
                s.current = sustain;
            }
            else
            {
                s.current = s.decayCoefficient * s.current + s.decayBase;

                // The difference is signed, so a level raised above the falling curve also ends
                // the decay at once.
                if (s.current - sustain < sustainReachedDistance)
                {
                    // The glide starts where the decay stopped; -1 is no gain, so nextSustainValue
                    // sees a new target.
                    s.lastSustainLevel = s.current;
                    s.sustainGlideTarget = -1.0f; // the sustain state glides from here
                    s.state = sustain == 0.0f ? idleState : sustainState;

                    // A decay into silence ends the voice at the end of this block. Its last value
                    // is silence, as at the end of the release: were it left just under 0.001, the
                    // step down to nothing would be cut where the host's block ends.
                    if (sustain == 0.0f)
                        s.current = 0.0f;
                }
            }
            break;

        case sustainState:
            s.current = nextSustainValue (s, sustain);
            break;

        case releaseState:
            if (releaseTime == 0.0f)
            {
                s.current = 0.0f;
                s.state = idleState;
            }
            else
            {
                s.current = s.releaseCoefficient * s.current + s.releaseBase;

                // With a targetRatio of 1.0e-7, a fall from 1 to 0.001 takes ln (1000) / ln
                // (1.0e7), about 43 percent of the release time, so the voice ends before the full
                // time is over.
                if (s.current <= releaseEndThreshold)
                {
                    s.current = 0.0f;
                    s.state = idleState;
                }
            }
            break;

        default:
            break;
    }

    return s.current;
}

float AhdsrEnvelopeRenderer::nextSustainValue (State& s, float target) noexcept
{
    // A new level (a sustain change, or the end of a decay that stopped short of it) starts a
    // glide of a fixed number of steps; a glide over the block in which it begins would make
    // its length the host's block size.
    if (target != s.sustainGlideTarget)
    {
        s.sustainGlideTarget = target;
        s.sustainGlideLeft = std::abs (target - s.lastSustainLevel) > sustainReachedDistance ? sustainGlideSteps : 0;
        s.sustainGlideStep = (target - s.lastSustainLevel) / (float) sustainGlideSteps;
    }

    if (s.sustainGlideLeft > 0)
    {
        const float v = s.lastSustainLevel;
        // The value returned is the one before the step: a glide from 0.5 to 0.6 puts out 0.5
        // first. The last step assigns the target itself, free of the rounding of the summed
        // steps.
        s.lastSustainLevel = --s.sustainGlideLeft == 0 ? target : v + s.sustainGlideStep;
        return v;
    }

    s.lastSustainLevel = target;
    return target;
}

bool AhdsrEnvelopeRenderer::getSteadyValue (int voiceIndex, bool monophonic, float& value) const noexcept
{
    if (! monophonic && ! juce::isPositiveAndBelow (voiceIndex, (int) states.size()))
        return false;

    const auto& s = monophonic ? monophonicState : states[(size_t) voiceIndex];

    if (s.state != sustainState)
        return false;

    // As computeBlock fills a sustain block that has nothing left to glide.
    const float target = s.factors.sustainLevel * sustainGain;

    // Exact equality is meant: a value still gliding, even by a little, has to be rendered step by
    // step. The state is left untouched.
    if (! (s.lastSustainLevel == target && s.current == target))
        return false;

    value = target;
    return true;
}

void AhdsrEnvelopeRenderer::computeBlock (int voiceIndex, const EnvelopeVoiceContext& context, float* values,
                                          int startIndex, int numValues) noexcept
{
    auto& s = stateFor (voiceIndex, context);
    float* dest = values + startIndex;

    const float target = s.factors.sustainLevel * sustainGain;

    // A settled sustain yields the same value at each step, so the per-value calculation can be
    // skipped. With a pending or running glide the loop below has to run.
    if (s.state == sustainState && s.lastSustainLevel == target && s.sustainGlideTarget == target)
    {
        std::fill (dest, dest + numValues, target);
        s.current = target;
    }
    else
    {
        // A local copy stays in registers (stores into the buffer could alias the state).
        State local = s;
        for (int i = 0; i < numValues; ++i)
            dest[i] = calculateNextValue (local);
        s = local;
    }

    // Only a change of stage is published, with the uptime from this call's context, and only for
    // the voice the display follows.
    if ((context.monophonic || voiceIndex == context.lastStartedVoice) && s.state != display.getState())
        display.set (s.state, context.uptime);
}

} // namespace ovra
