#pragma once

#include "vq_core/data/DiscreteTable.h"
#include "vq_core/data/MidiTable.h"
#include "vq_core/events/OvraEvent.h"
#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/voicestart/StartValueResult.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{

/** The note-number modulator's value: the entry for the note of a key table (one value per key,
    mode 0) or of a number table (a curve over the keys, mode 1). The mode attribute takes any
    integer; every mode other than 1 reads the key table, as key mode does.

    Threads: setAttribute from any thread; the stored-state calls and table edits on the message
    thread; compute on the audio thread (reads the tables without a lock). */
class KeyStartValue
{
public:
    enum AttributeIndex { KeyMode = 0, NumberMode, numAttributes };
    enum Mode { keyMode = 0, numberMode = 1 };

    /** "NumberMode" is an identifier only: there is no attribute 1. */
    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { KeyMode, "KeyMode", 0.0f, 1.0f, 1.0f, 0.0f },
        { NumberMode, "NumberMode", 0.0f, 1.0f, 1.0f, 0.0f },
    };

    static constexpr const char* modeKey = "Mode";
    static constexpr const char* numberTableKey = "MidiTableData";
    static constexpr const char* keyTableKey = "KeyTableData";

    KeyStartValue();

    /** Index 0 stores the truncated mode; others are ignored. */
    void setAttribute (int index, float value) noexcept;
    /** The mode for index 0, -1 otherwise. */
    float getAttribute (int index) const noexcept;

    void exportProperties (juce::ValueTree& v) const;
    void restoreProperties (const juce::ValueTree& v);

    /** In number mode the ruler of the number table shows note / 127. */
    StartValueResult compute (const OvraEvent& noteOn) const noexcept;

    int getMode() const noexcept { return mode; }
    bool isNumberMode() const noexcept { return mode == numberMode; }

    /** 0 the key table, 1 the number table, 2 the table the current mode reads; null otherwise. */
    Table* getTable (int index) noexcept;
    static constexpr int getNumTables() noexcept { return 2; }

    DiscreteTable& getKeyTable() noexcept { return keyTable; }
    MidiTable& getNumberTable() noexcept { return numberTable; }

private:
    const Table& tableForMode() const noexcept;

    DiscreteTable keyTable;
    MidiTable numberTable;
    int mode = keyMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyStartValue)
};

} // namespace ovra
