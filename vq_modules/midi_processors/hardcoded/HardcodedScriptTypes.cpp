/*
 * Fills one registry table with a creator for each built-in MIDI processor. The entries are
 * instantiations of a single template, so construction, interface set-up, MPE registration and
 * owner assignment run in the same order for them, with compile-time branches for the classes that
 * differ.
 */
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptTypes.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_modules/midi_processors/hardcoded/Arpeggiator.h"
#include "vq_modules/midi_processors/hardcoded/NoteAndChannelProcessors.h"

#include <memory>
#include <type_traits>

namespace ovra
{
namespace
{
// A built-in processor is made with its parent synthesiser, runs onInit, follows the MPE switch
// where it needs it (the arpeggiator registers itself) and learns its owner.
template <class ProcessorClass>
Processor* createHardcoded (const ModuleRegistry::Arguments& a)
{
    // Null when the owner is no ModulatorSynth, so a processor has to cope with having no parent.
    auto* parent = dynamic_cast<ModulatorSynth*> (a.owner);
    auto p = std::make_unique<ProcessorClass> (a.mainController, a.id, parent);

    // Runs on the finished object because onInit is virtual. If it throws, the unique_ptr still
    // owns the processor and deletes it.
    if constexpr (! std::is_same_v<ProcessorClass, Arpeggiator>)
        p->initialise();

    if constexpr (std::is_base_of_v<MpeModeFollower, ProcessorClass>)
        p->registerAtMpeData();

    p->setOwnerSynth (parent);
    // Ownership passes to the caller here.
    return p.release();
}
} // namespace

void registerHardcodedScriptTypes (ModuleRegistry& registry)
{
    const auto& table = FactoryTypeTables::hardcodedScripts();
    registry.add<LegatoProcessor> (table, &createHardcoded<LegatoProcessor>);
    registry.add<CCSwapper> (table, &createHardcoded<CCSwapper>);
    registry.add<ReleaseTriggerScriptProcessor> (table, &createHardcoded<ReleaseTriggerScriptProcessor>);
    registry.add<CCToNoteProcessor> (table, &createHardcoded<CCToNoteProcessor>);
    registry.add<ChannelFilterScriptProcessor> (table, &createHardcoded<ChannelFilterScriptProcessor>);
    registry.add<ChannelSetterScriptProcessor> (table, &createHardcoded<ChannelSetterScriptProcessor>);
    registry.add<MuteAllScriptProcessor> (table, &createHardcoded<MuteAllScriptProcessor>);
    registry.add<Arpeggiator> (table, &createHardcoded<Arpeggiator>);
}
} // namespace ovra
