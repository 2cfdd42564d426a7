#include "scripting/processors/ScriptProcessorTypes.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/factory/ModuleRegistry.h"
#include "vq_core/synth/ModulatorSynth.h"

namespace ovra
{
void registerScriptProcessorTypes (ModuleRegistry& registry)
{
    registry.add<JavascriptMidiProcessor> (FactoryTypeTables::midiProcessors(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        auto* p = new JavascriptMidiProcessor (a.mainController, a.id);
        p->setOwnerSynth (dynamic_cast<ModulatorSynth*> (a.owner));
        return p;
    });
}
} // namespace ovra
