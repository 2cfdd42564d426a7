#pragma once

#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/envelopes/EnvelopeDisplayRecord.h"
#include "vq_modules/modulators/envelopes/EnvelopeVoiceContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace ovra
{

/** The five-stage envelope's voices: attack (curved, to an attack level), hold, decay (to the
    sustain level), sustain and release, per voice and for one monophonic state, rendered at the
    control rate (sample rate / 8). Each note's attack time, attack level, decay time, sustain
    level and release time are scaled by the factors its AHDSR modulator reads from its five
    voice-start chains. It also keeps the display record of the most recently started voice.

    Threads: prepare, setAttribute and the stored-state calls on the message thread (plain stores
    the audio thread reads); the voice calls on the audio thread only, allocation-free. */
class AhdsrEnvelopeRenderer
{
public:
    enum AttributeIndex
    {
        Monophonic = 0, Retrigger, Attack, AttackLevel, Hold, Decay, Sustain, Release,
        AttackCurve, DecayCurve, EcoMode, numAttributes
    };

    /** Levels in decibels, times in milliseconds. The curves default to 1 (and restore as 1 when
        missing), while a new envelope starts with curve 0. */
    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { Monophonic, "Monophonic", 0.0f, 1.0f, 0.0f, 0.0f },
        { Retrigger, "Retrigger", 0.0f, 1.0f, 1.0f, 1.0f },
        { Attack, "Attack", 0.0f, ModulatorAttribute::unbounded, 20.0f, 0.0f },
        { AttackLevel, "AttackLevel", -100.0f, 0.0f, 0.0f, 0.0f },
        { Hold, "Hold", 0.0f, ModulatorAttribute::unbounded, 10.0f, 0.0f },
        { Decay, "Decay", 0.0f, ModulatorAttribute::unbounded, 300.0f, 0.0f },
        { Sustain, "Sustain", -100.0f, 0.0f, 0.0f, 0.0f },
        { Release, "Release", 1.0f, ModulatorAttribute::unbounded, 20.0f, 0.0f },
        { AttackCurve, "AttackCurve", 0.0f, 1.0f, 1.0f, 1.0f },
        { DecayCurve, "DecayCurve", 0.0f, 1.0f, 1.0f, 1.0f },
        { EcoMode, "EcoMode", 0.0f, 1.0f, 1.0f, 0.0f },
    };

    /** The order stored states write and read their keys in: the curves first, because the decay
        and release rates depend on the target ratio. */
    static constexpr int storedOrder[] = { AttackCurve, DecayCurve, Attack, AttackLevel, Hold,
                                           Decay, Sustain, Release, EcoMode };

    enum StateId { attackState = 0, holdState, decayState, sustainState, retriggerState, releaseState, idleState };

    /** The five chain values of a note, in chain order ("Attack Time", "Attack Level",
        "Decay Time", "Sustain Level", "Release Time"). */
    struct NoteFactors
    {
        float attackTime = 1.0f;
        float attackLevel = 1.0f;
        float decayTime = 1.0f;
        float sustainLevel = 1.0f;
        float releaseTime = 1.0f;
    };

    struct State
    {
        int voiceIndex = -1;
        int holdCounter = 0;
        float current = 0.0f;
        NoteFactors factors;
        float noteAttackLevel = 1.0f;
        float attackCoefficient = 0.0f, attackBase = 1.0f;
        float decayCoefficient = 0.0f, decayBase = 0.0f;
        float releaseCoefficient = 0.0f, releaseBase = 0.0f;
        float lastSustainLevel = 1.0f;
        /** The sustain level the running glide heads for (-1: none yet), its step and the steps
            left: a new sustain level is reached in sustainGlideSteps control steps, whatever
            the blocks. */
        float sustainGlideTarget = -1.0f;
        float sustainGlideStep = 0.0f;
        int sustainGlideLeft = 0;
        int state = idleState;
    };

    /** A change of the sustain level glides over this many control steps (512 samples). */
    static constexpr int sustainGlideSteps = 64;

    explicit AhdsrEnvelopeRenderer (int numVoices);

    /** Control rate sampleRate / 8; recomputes the decay and release rates and the hold length. */
    void prepare (double sampleRate);

    /** Indices 2 to 10; others are ignored. */
    void setAttribute (int index, float value) noexcept;
    /** Indices 2 to 10 (levels in dB, "EcoMode" always 1); -1 above 10. */
    float getAttribute (int index) const noexcept;
    static float getAttributeDefault (int index) noexcept;

    void exportProperties (juce::ValueTree& v) const;
    void restoreProperties (const juce::ValueTree& v);

    /** Starts a note and returns its first value. */
    float startVoice (int voiceIndex, const EnvelopeVoiceContext& context, const NoteFactors& factors) noexcept;
    void stopVoice (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    void reset (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    bool isPlaying (int voiceIndex, const EnvelopeVoiceContext& context) const noexcept;

    /** After every event of the owner: in monophonic mode with no key held the shared state is put
        into release. */
    void handleEvent (const EnvelopeVoiceContext& context) noexcept;

    void computeBlock (int voiceIndex, const EnvelopeVoiceContext& context, float* values,
                       int startIndex, int numValues) noexcept;

    /** True when computeBlock would write one value throughout and leave the state as it is (a
        sustain that has settled on its level), given in value. */
    bool getSteadyValue (int voiceIndex, bool monophonic, float& value) const noexcept;

    const State& getState (int voiceIndex) const noexcept;
    const EnvelopeDisplayRecord& getDisplayRecord() const noexcept { return display; }
    float getControlRate() const noexcept { return controlRate; }
    float getHoldLengthInSteps() const noexcept { return holdSteps; }
    float getAttackRatio() const noexcept { return attackRatio; }
    float getTargetRatio() const noexcept { return targetRatio; }

    /** The attack curve's (coefficient, base): reaches target after cr × timeMs / 1000 steps. */
    struct Coefficients { float coefficient, base; };
    Coefficients calculateCoefficients (float timeMs, float ratio, float target) const noexcept;

private:
    State& stateFor (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    float calculateNextValue (State& s) noexcept;
    static float nextSustainValue (State& s, float target) noexcept;
    float exponentialCoefficient (float timeMs) const noexcept;
    void updateDecayRate() noexcept;
    void updateDecayBase() noexcept;
    void updateReleaseRate() noexcept;

    static float decibelsToGain (float dB) noexcept;
    static float gainToDecibels (float gain) noexcept;

    std::vector<State> states;
    State monophonicState;

    float controlRate = 44100.0f / 8.0f;
    float attackTime = 20.0f;
    float attackLevelGain = 1.0f;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float holdTime = 10.0f;
    float holdSteps = 0.0f;
    float attackRatio = 0.01f;
    float decayTime = 300.0f;
    float decayCoefficient = 0.0f, decayBase = 0.0f;
    float sustainGain = 1.0f;
    float releaseTime = 20.0f;
    float releaseCoefficient = 0.0f, releaseBase = 0.0f;
    float targetRatio = 1.0e-7f;

    EnvelopeDisplayRecord display { idleState };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AhdsrEnvelopeRenderer)
};

} // namespace ovra
