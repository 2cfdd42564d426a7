/*
 * Adds a whole number of semitones to the transpose field of each note-on and keeps that number in
 * the processor's saved state.
 */
#include "vq_modules/midi_processors/Transposer.h"

namespace ovra
{

Transposer::Transposer (MainController* mc, const juce::String& id) : MidiProcessor (mc, id)
{
    parameterNames.add ("TransposeAmount");
}

Transposer::~Transposer()
{
    transposeAmount = 0;
}

void Transposer::processEvent (OvraEvent& e)
{
    // The transpose field is 8 bits wide; the sum wraps like the field does.
    if (e.isNoteOn())
        e.setTransposeAmount (e.getTransposeAmount() + transposeAmount);
}

juce::ValueTree Transposer::exportAsValueTree() const
{
    auto v = MidiProcessor::exportAsValueTree();
    v.setProperty ("TransposeAmount", (double) getAttribute (0), nullptr);
    return v;
}

void Transposer::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);
    // A tree without the property gives 0, so an amount set earlier does not survive the restore
    // and notes pass unshifted.
    setInternalAttribute (0, (float) v.getProperty ("TransposeAmount", 0.0));
}

} // namespace ovra
