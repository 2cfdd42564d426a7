#pragma once

#include "vq_core/data/SampleLookupTable.h"
#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/envelopes/EnvelopeVoiceContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace ovra
{

/** The table envelope's voices: the attack table played from start to end over the attack time,
    1.0 while the note is held, and the release table over the release time scaled by the level at
    the note-off, per voice and for one monophonic state, at the control rate (sample rate / 8).
    It owns the two tables; its modulator offers them to editors and sends the playback position
    that computeBlock leaves in getPositionReport.

    Threads: prepare, setAttribute and the stored-state calls on the message thread (the table
    restores allocate); the voice calls on the audio thread, allocation-free, reading the tables'
    lookup values without a lock. */
class TableEnvelopeRenderer
{
public:
    enum AttributeIndex { Monophonic = 0, Retrigger, Attack, Release, numAttributes };

    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { Monophonic, "Monophonic", 0.0f, 1.0f, 0.0f, 0.0f },
        { Retrigger, "Retrigger", 0.0f, 1.0f, 1.0f, 1.0f },
        { Attack, "Attack", 0.0f, ModulatorAttribute::unbounded, 20.0f, 0.0f },
        { Release, "Release", 0.0f, ModulatorAttribute::unbounded, 20.0f, 0.0f },
    };

    static constexpr const char* attackTableKey = "AttackTableData";
    static constexpr const char* releaseTableKey = "ReleaseTableData";

    enum StateId { attackState = 0, sustainState, retriggerState, releaseState, idleState };

    struct State
    {
        int voiceIndex = -1;
        float current = 0.0f;
        float attackStep = 1.0f;
        float releaseStep = 1.0f;
        float releaseStartLevel = 1.0f;
        float position = 0.0f;
        int state = idleState;
    };

    /** Where a table display should draw its ruler after a block: up to two (table index,
        position 0..1) entries, table 0 the attack and 1 the release table. */
    struct PositionReport
    {
        struct Entry { int table; float position; };
        int numEntries = 0;
        Entry entries[2] {};
    };

    TableEnvelopeRenderer (int numVoices, float attackMs, float releaseMs);

    /** Control rate sampleRate / 8; the table lengths follow it. */
    void prepare (double sampleRate);

    void setAttribute (int index, float value) noexcept;
    float getAttribute (int index) const noexcept;
    static float getAttributeDefault (int index) noexcept;

    void exportProperties (juce::ValueTree& v) const;
    /** Missing times restore 0; a missing table restores the default rising line. */
    void restoreProperties (const juce::ValueTree& v);

    /** attackFactor and releaseFactor are the chains' values for the voice (1 when a chain does
        nothing): 0.5 halves the stage. Returns the first value. */
    float startVoice (int voiceIndex, const EnvelopeVoiceContext& context, float attackFactor,
                      float releaseFactor) noexcept;
    void stopVoice (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    void reset (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    bool isPlaying (int voiceIndex, const EnvelopeVoiceContext& context) const noexcept;

    /** Fills the range; when the voice is monophonic or the most recently started one, the
        playback position after the first value is left in getPositionReport (else it is empty). */
    void computeBlock (int voiceIndex, const EnvelopeVoiceContext& context, float* values,
                       int startIndex, int numValues) noexcept;

    const PositionReport& getPositionReport() const noexcept { return report; }

    SampleLookupTable& getAttackTable() noexcept { return attackTable; }
    SampleLookupTable& getReleaseTable() noexcept { return releaseTable; }
    /** 0 the attack table, 1 the release table, null otherwise. */
    SampleLookupTable* getTable (int index) noexcept;
    static constexpr int getNumTables() noexcept { return 2; }

    const State& getState (int voiceIndex) const noexcept;

private:
    State& stateFor (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    float calculateNextValue (int voiceIndex, const EnvelopeVoiceContext& context) noexcept;
    void setTableLength (SampleLookupTable& table, float timeMs) noexcept;
    float relativePosition (float position, const SampleLookupTable& table) const noexcept;

    SampleLookupTable attackTable, releaseTable;
    std::vector<State> states;
    State monophonicState;
    PositionReport report;

    double controlRate = 44100.0 / 8.0;
    float attackTime, releaseTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableEnvelopeRenderer)
};

} // namespace ovra
