#include "vq_modules/midi_processors/MidiProcessorTypes.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_modules/midi_processors/MidiPlayer.h"
#include "vq_modules/midi_processors/Transposer.h"

namespace ovra
{
namespace
{
// A MIDI processor takes (main controller, id) and learns its sound generator from the owner.
template <class ProcessorClass>
Processor* createMidiProcessor (const ModuleRegistry::Arguments& a)
{
    auto* p = new ProcessorClass (a.mainController, a.id);
    p->setOwnerSynth (dynamic_cast<ModulatorSynth*> (a.owner));
    return p;
}
} // namespace

void registerMidiProcessorTypes (ModuleRegistry& registry)
{
    const auto& table = FactoryTypeTables::midiProcessors();
    registry.add<Transposer> (table, &createMidiProcessor<Transposer>);
    registry.add<MidiPlayer> (table, &createMidiProcessor<MidiPlayer>);
}
} // namespace ovra
