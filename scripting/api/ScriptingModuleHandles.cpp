/*
 * Builds the module handles and turns the module they hold back into its concrete type. Each
 * constructor passes its module up to ModuleHandle, which stores it as a weak reference; handles
 * with modulator chains pass through BuildingModuleHandle, which adds a builder made for the
 * hosting processor. The typed getters cast the result of getModule on each call, so they give
 * null for an unbound handle and after the module is deleted.
 */
#include "scripting/api/ScriptingModuleHandles.h"

#include "pools/AudioSampleProcessor.h"
#include "vq_core/data/RoutableProcessor.h"
#include "vq_core/effects/EffectProcessor.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/modulation/Modulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_modules/effects/SlotFX.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
/** The hosting processor as a processor, for the builders of the handles. */
Processor* hostAsProcessor (ScriptObjectOwner* host)
{
    // A handle may be made without a host; its builder then receives a null processor.
    return host != nullptr ? host->getOwnerAsProcessor() : nullptr;
}

template <class T>
Processor* handleTarget (T* p)
{
    // A run-time cast across base classes: null stays null, and an object that is no Processor
    // leaves the handle unbound.
    return dynamic_cast<Processor*> (p);
}
} // namespace

// The 0 is the number of constants requested from the base class.
ModuleHandle::ModuleHandle (ScriptObjectOwner* host, Processor* m) : ConstScriptingObject (host, 0), module (m) {}

BuildingModuleHandle::BuildingModuleHandle (ScriptObjectOwner* host, Processor* m)
    : ModuleHandle (host, m), builder (hostAsProcessor (host))
{
}

ScriptingModulator::ScriptingModulator (ScriptObjectOwner* host, Modulator* m) : BuildingModuleHandle (host, m) {}
Modulator* ScriptingModulator::getModulator() const { return dynamic_cast<Modulator*> (getModule()); }

ScriptingEffect::ScriptingEffect (ScriptObjectOwner* host, EffectProcessor* e) : BuildingModuleHandle (host, e) {}
EffectProcessor* ScriptingEffect::getEffect() const { return dynamic_cast<EffectProcessor*> (getModule()); }

ScriptingMidiProcessor::ScriptingMidiProcessor (ScriptObjectOwner* host, MidiProcessor* m) : ModuleHandle (host, m) {}
MidiProcessor* ScriptingMidiProcessor::getMidiProcessor() const { return dynamic_cast<MidiProcessor*> (getModule()); }

ScriptingSynth::ScriptingSynth (ScriptObjectOwner* host, ModulatorSynth* s) : BuildingModuleHandle (host, s) {}
ModulatorSynth* ScriptingSynth::getSynth() const { return dynamic_cast<ModulatorSynth*> (getModule()); }

ScriptingSlotFX::ScriptingSlotFX (ScriptObjectOwner* host, SlotFX* s) : ModuleHandle (host, s) {}
SlotFX* ScriptingSlotFX::getSlotFX() const { return dynamic_cast<SlotFX*> (getModule()); }

ScriptingTableProcessor::ScriptingTableProcessor (ScriptObjectOwner* host, LookupTableProcessor* t) : ModuleHandle (host, handleTarget (t)) {}
LookupTableProcessor* ScriptingTableProcessor::getTableProcessor() const { return dynamic_cast<LookupTableProcessor*> (getModule()); }

ScriptingAudioSampleProcessor::ScriptingAudioSampleProcessor (ScriptObjectOwner* host, AudioSampleProcessor* a)
    : ModuleHandle (host, handleTarget (a))
{
}
AudioSampleProcessor* ScriptingAudioSampleProcessor::getAudioSampleProcessor() const { return dynamic_cast<AudioSampleProcessor*> (getModule()); }

// A processor without routing is replaced by null, so a valid matrix handle always has a routable
// module and its getter can return null only when the handle is invalid.
ScriptRoutingMatrix::ScriptRoutingMatrix (ScriptObjectOwner* host, Processor* routable)
    : ModuleHandle (host, dynamic_cast<RoutableProcessor*> (routable) != nullptr ? routable : nullptr)
{
}
RoutableProcessor* ScriptRoutingMatrix::getRoutableProcessor() const { return dynamic_cast<RoutableProcessor*> (getModule()); }

} // namespace ScriptingObjects
} // namespace ovra
