#pragma once

#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/envelopes/EnvelopeVoiceContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace ovra
{

/** The attack-release envelope's voices: per voice (and one monophonic state) a linear or
    exponential rise from the current value to 1, a hold at 1 and a fall to 0 after the note-off,
    rendered at the control rate (sample rate / 8). The simple envelope modulator owns one and feeds
    it the attack factor of its attack-time chain.

    Threads: prepare, setAttribute and the stored-state calls on the message thread (plain stores
    of floats and flags that the audio thread reads); the voice calls (startVoice, stopVoice, reset,
    isPlaying, computeBlock) on the audio thread only; they never allocate. */
class SimpleEnvelopeRenderer
{
public:
    enum AttributeIndex { Monophonic = 0, Retrigger, Attack, Release, LinearMode, numAttributes };

    /** Indices 0 and 1 belong to the envelope base; the renderer handles 2 to 4. */
    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { Monophonic, "Monophonic", 0.0f, 1.0f, 0.0f, 0.0f },
        { Retrigger, "Retrigger", 0.0f, 1.0f, 1.0f, 1.0f },
        { Attack, "Attack", 0.0f, ModulatorAttribute::unbounded, 5.0f, 0.0f },
        { Release, "Release", 0.0f, ModulatorAttribute::unbounded, 10.0f, 0.0f },
        { LinearMode, "LinearMode", 0.0f, 1.0f, 1.0f, 1.0f },
    };

    enum StateId { attackState = 0, sustainState, retriggerState, releaseState, idleState };

    struct State
    {
        int voiceIndex = -1;
        float current = 0.0f;
        float linearAttackStep = 1.0f;
        float expAttackCoefficient = 0.0f;
        float expAttackBase = 0.0f;
        int state = idleState;
    };

    explicit SimpleEnvelopeRenderer (int numVoices);

    /** Sets the control rate to sampleRate / 8 and recomputes the rates for it. */
    void prepare (double sampleRate);

    /** Indices 2 to 4; others are ignored. */
    void setAttribute (int index, float value) noexcept;
    /** Indices 2 to 4 as set; -1 above 4 (0 and 1 are answered by the envelope base). */
    float getAttribute (int index) const noexcept;
    static float getAttributeDefault (int index) noexcept;

    /** Writes "Attack", "Release" and "LinearMode" as doubles. */
    void exportProperties (juce::ValueTree& v) const;
    /** Reads them back; a missing time restores 0, a missing "LinearMode" turns it on. */
    void restoreProperties (const juce::ValueTree& v);

    /** Starts the voice (or the monophonic state) with the attack time scaled by attackFactor;
        returns 0 for a positive attack and 1 for an immediate one. */
    float startVoice (int voiceIndex, const EnvelopeVoiceContext& context, float attackFactor) noexcept;
    void stopVoice (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    void reset (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    bool isPlaying (int voiceIndex, const EnvelopeVoiceContext& context) const noexcept;

    /** Writes numValues control-rate values of the voice from values[startIndex]. */
    void computeBlock (int voiceIndex, const EnvelopeVoiceContext& context, float* values,
                       int startIndex, int numValues) noexcept;

    /** True when computeBlock would write one value throughout and leave the state as it is
        (held: 1, idle: 0), given in value. */
    bool getSteadyValue (int voiceIndex, bool monophonic, float& value) const noexcept;

    const State& getState (int voiceIndex) const noexcept;
    int getNumVoices() const noexcept { return (int) states.size(); }
    float getControlRate() const noexcept { return controlRate; }

private:
    State& stateFor (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    float calcCoefficient (float timeMs, float targetRatio) const noexcept;
    void setReleaseRate (float timeMs) noexcept;
    float calculateLinearValue (State& s) const noexcept;
    float calculateExponentialValue (State& s) const noexcept;

    std::vector<State> states;
    State monophonicState;

    float controlRate = 44100.0f / 8.0f;
    float attackTime = 5.0f;
    float releaseTime = 10.0f;
    bool linearMode = true;
    float linearReleaseStep = -1.0f;
    float expReleaseCoefficient = 0.0f;
    float expReleaseBase = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleEnvelopeRenderer)
};

} // namespace ovra
