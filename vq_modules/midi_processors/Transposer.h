#pragma once

#include "vq_core/midi/MidiProcessor.h"

namespace ovra
{

/** Shifts every note-on by a whole number of semitones. Only the note-on changes: the voice that
    it starts is stopped by event id, so the note-off needs no transpose of its own. */
class Transposer : public MidiProcessor
{
public:
    Transposer (MainController* mc, const juce::String& id);
    ~Transposer() override;

    static juce::Identifier getClassType() { return "Transposer"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Transposer"; }
    juce::String getDescription() const override { return "Transposes all midi note messages by the specified amount."; }

    float getAttribute (int) const override { return (float) transposeAmount; }
    void applyInternalAttribute (int, float newValue) override { transposeAmount = (int) newValue; }

    void processEvent (OvraEvent& e) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

private:
    int transposeAmount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transposer)
};

} // namespace ovra
