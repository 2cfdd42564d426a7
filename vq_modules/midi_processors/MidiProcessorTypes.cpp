/*
 * Registers the MIDI player and the metronome through factory functions that build a new processor
 * from the controller and id in their arguments; the two go into different type tables.
 */
#include "vq_modules/midi_processors/MidiProcessorTypes.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_modules/midi_processors/MidiMetronome.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

namespace ovra
{
void registerMidiProcessorTypes (ModuleRegistry& registry)
{
    registry.add<MidiPlayer> (FactoryTypeTables::midiProcessors(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new MidiPlayer (a.mainController, a.id);
    });
    registry.add<MidiMetronome> (FactoryTypeTables::effects(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new MidiMetronome (a.mainController, a.id);
    });
}
} // namespace ovra
