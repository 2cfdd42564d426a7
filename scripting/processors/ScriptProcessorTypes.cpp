#include "scripting/processors/ScriptProcessorTypes.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/ScriptModulators.h"
#include "scripting/processors/ScriptSynthesiser.h"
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

    registry.add<JavascriptMasterEffect> (FactoryTypeTables::effects(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new JavascriptMasterEffect (a.mainController, a.id);
    });

    registry.add<JavascriptPolyphonicEffect> (FactoryTypeTables::effects(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new JavascriptPolyphonicEffect (a.mainController, a.id, a.numVoices);
    });

    registry.add<JavascriptVoiceStartModulator> (FactoryTypeTables::voiceStartModulators(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new JavascriptVoiceStartModulator (a.mainController, a.id, a.numVoices, (Modulation::Mode) a.modulationMode);
    });

    registry.add<JavascriptTimeVariantModulator> (FactoryTypeTables::timeVariantModulators(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new JavascriptTimeVariantModulator (a.mainController, a.id, (Modulation::Mode) a.modulationMode);
    });

    registry.add<JavascriptEnvelopeModulator> (FactoryTypeTables::envelopes(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new JavascriptEnvelopeModulator (a.mainController, a.id, a.numVoices, (Modulation::Mode) a.modulationMode);
    });

    registry.add<JavascriptSynthesiser> (FactoryTypeTables::soundGenerators(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new JavascriptSynthesiser (a.mainController, a.id, a.numVoices);
    });
}
} // namespace ovra
