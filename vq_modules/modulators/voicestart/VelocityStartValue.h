#pragma once

#include "vq_core/data/MidiTable.h"
#include "vq_core/events/OvraEvent.h"
#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/voicestart/StartValueResult.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{

/** The velocity modulator's value: velocity / 127, optionally inverted, mapped through the
    velocity table and read as a level in decibels (0..1 spanning -100..0 dB).

    Threads: setAttribute (plain stores) from any thread; the stored-state calls and table edits on
    the message thread; compute on the audio thread (reads the table without a lock). */
class VelocityStartValue
{
public:
    enum AttributeIndex { Inverted = 0, UseTable, DecibelMode, numAttributes };

    /** "Inverted" and "UseTable" switch on only at exactly 1.0, "DecibelMode" from 0.5. */
    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { Inverted, "Inverted", 0.0f, 1.0f, 1.0f, 0.0f },
        { UseTable, "UseTable", 0.0f, 1.0f, 1.0f, 0.0f },
        { DecibelMode, "DecibelMode", 0.0f, 1.0f, 1.0f, 0.0f },
    };

    static constexpr const char* tableKey = "VelocityTableData";

    VelocityStartValue();

    void setAttribute (int index, float value) noexcept;
    /** 1 or 0 for the three switches, 0 for any other index. */
    float getAttribute (int index) const noexcept;

    /** "UseTable", "Inverted", "DecibelMode", and the table only while it is used. */
    void exportProperties (juce::ValueTree& v) const;
    void restoreProperties (const juce::ValueTree& v);

    /** The table ruler shows the velocity before inversion. */
    StartValueResult compute (const OvraEvent& noteOn) const noexcept;

    MidiTable& getTable() noexcept { return table; }

private:
    MidiTable table;
    bool useTable = false;
    bool inverted = false;
    bool decibelMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityStartValue)
};

} // namespace ovra
