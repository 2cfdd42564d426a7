#pragma once

#include "dsp/blocks/Smoother.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/events/OvraEvent.h"
#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/envelopes/EnvelopeVoiceContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <limits>
#include <vector>

namespace ovra
{

/** The controller envelope's voices: from a start level to an end level over the hold time, then
    from the end level to the smoothed value of a MIDI controller (a CC number, 128 channel
    aftertouch, 129 the pitch wheel, optionally mapped through a table) over the decay time, then
    following the controller until the note-off, which ends the voice at once. Always polyphonic.

    Its hold and decay lengths are counted in samples and its smoother runs at the sample rate,
    while the envelope advances once per control value (8 samples): both stages and the smoothing
    last eight times their nominal time. Stored sounds were voiced with that timing, so it is kept.

    Threads: prepare, setAttribute and the stored-state calls on the message thread; the voice
    calls and handleControllerEvent on the audio thread, allocation-free (the smoother takes its
    own spin lock per step). */
class CCEnvelopeRenderer
{
public:
    /** These replace the envelope base's "Monophonic" and "Retrigger" indices. */
    enum AttributeIndex
    {
        UseTable = 0, ControllerNumber, SmoothTime, DefaultValue, StartLevel, HoldTime, EndLevel,
        FixedNoteOff, DecayTime, numAttributes
    };

    static constexpr int aftertouchNumber = 128;
    static constexpr int pitchWheelNumber = 129;

    /** getAttributeDefault answers the envelope base's defaults (1 for index 1, else 0); every
        missing key restores 0. Levels in dB, times in ms. */
    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { UseTable, "UseTable", 0.0f, 1.0f, 0.0f, 0.0f },
        { ControllerNumber, "ControllerNumber", 0.0f, 129.0f, 1.0f, 0.0f },
        { SmoothTime, "SmoothTime", 0.0f, ModulatorAttribute::unbounded, 0.0f, 0.0f },
        { DefaultValue, "DefaultValue", 0.0f, 127.0f, 0.0f, 0.0f },
        { StartLevel, "StartLevel", -100.0f, 0.0f, 0.0f, 0.0f },
        { HoldTime, "HoldTime", 0.0f, ModulatorAttribute::unbounded, 0.0f, 0.0f },
        { EndLevel, "EndLevel", -100.0f, 0.0f, 0.0f, 0.0f },
        { FixedNoteOff, "FixedNoteOff", 0.0f, 1.0f, 0.0f, 0.0f },
        { DecayTime, "DecayTime", 0.0f, ModulatorAttribute::unbounded, 0.0f, 0.0f },
    };

    /** The values a new envelope starts with, in index order. */
    static constexpr float initialValues[numAttributes] = { 0.0f, 1.0f, 200.0f, 0.0f, 0.0f, 20.0f, 0.0f, 1.0f, 20.0f };

    static constexpr const char* tableKey = "ControllerTableData";

    enum StateId { holdState = 0, decayState, followState, idleState };

    static constexpr int noSmoothingVoice = std::numeric_limits<int>::max();

    /** The four chain values of a note, in chain order. */
    struct NoteFactors
    {
        float startLevel = 1.0f;
        float holdTime = 1.0f;
        float endLevel = 1.0f;
        float decayTime = 1.0f;
    };

    struct State
    {
        int voiceIndex = -1;
        float startLevel = 1.0f;
        float endLevel = 1.0f;
        int state = idleState;
        juce::int64 stepCount = 0;
        int holdSteps = 0;
        int decaySteps = 0;
        float stopValue = 1.0f;
        float current = 1.0f;
    };

    explicit CCEnvelopeRenderer (int numVoices);

    void prepare (double sampleRate);

    void setAttribute (int index, float value) noexcept;
    /** Levels in dB; -1 for an index outside 0 to 8. */
    float getAttribute (int index) const noexcept;
    static float getAttributeDefault (int index) noexcept;

    void exportProperties (juce::ValueTree& v) const;
    void restoreProperties (const juce::ValueTree& v);

    /** Takes the controller value from a controller, aftertouch or pitch-wheel event. */
    void handleControllerEvent (const OvraEvent& e) noexcept;

    /** Returns 0. */
    float startVoice (int voiceIndex, const NoteFactors& factors) noexcept;
    void stopVoice (int voiceIndex) noexcept;
    void reset (int voiceIndex) noexcept;
    bool isPlaying (int voiceIndex) const noexcept;

    void computeBlock (int voiceIndex, float* values, int startIndex, int numValues) noexcept;

    /** The voice's progress through hold and decay, 0 to 1 (the second display value). */
    float getProgress (int voiceIndex) const noexcept;

    /** The last controller value before the table (0..1): the table ruler's position. */
    float getInputValue() const noexcept { return inputValue; }
    float getTargetValue() const noexcept { return targetValue; }
    float getSmoothedValue() const noexcept { return smoothedValue; }
    int getSmoothingVoice() const noexcept { return smoothingVoice; }

    SampleLookupTable& getTable() noexcept { return table; }
    const State& getState (int voiceIndex) const noexcept { return states[(size_t) voiceIndex]; }

private:
    float calculateNextValue (int voiceIndex) noexcept;

    static float decibelsToGain (float dB) noexcept;
    static float gainToDecibels (float gain) noexcept;

    SampleLookupTable table;
    Smoother smoother;
    std::vector<State> states;

    double sampleRate = -1.0;
    bool useTable = false;
    int controllerNumber = 1;
    float smoothTime = 200.0f;
    float defaultValue = 0.0f;
    float startLevelGain = 1.0f;
    float holdTime = 20.0f;
    float endLevelGain = 1.0f;
    bool fixedNoteOff = true;
    float decayTime = 20.0f;

    float inputValue = 0.0f;
    float targetValue = 0.0f;
    float smoothedValue = 1.0f;
    int smoothingVoice = noSmoothingVoice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCEnvelopeRenderer)
};

} // namespace ovra
