/*
 * Fills the module registry with creator functions for the modulator types named here, so that a
 * module can be built from its type and one set of arguments. The creators turn the registry's
 * shared argument struct into the constructor calls the classes expect: two templates cover the
 * common signatures and a plain function covers the class that needs more. The table a class is
 * listed in and the creator it gets belong together: voice-start and envelope classes are built
 * with a voice count, time-variant classes without one.
 */
#include "vq_modules/modulators/ModulatorTypes.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_modules/modulators/controllers/CCDucker.h"
#include "vq_modules/modulators/controllers/ControlModulator.h"
#include "vq_modules/modulators/controllers/MacroModulator.h"
#include "vq_modules/modulators/controllers/PitchwheelModulator.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/modulators/envelopes/AudioFileEnvelope.h"
#include "vq_modules/modulators/envelopes/CCEnvelope.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"
#include "vq_modules/modulators/envelopes/TableEnvelope.h"
#include "vq_modules/modulators/global/GlobalModulators.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"
#include "vq_modules/modulators/voicestart/ArrayModulator.h"
#include "vq_modules/modulators/voicestart/ConstantModulator.h"
#include "vq_modules/modulators/voicestart/KeyModulator.h"
#include "vq_modules/modulators/voicestart/RandomModulator.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"

namespace ovra
{
namespace
{
// Voice-start modulators and envelopes take (main controller, id, voices, mode).
template <class ModulatorClass>
Processor* createVoiceModulator (const ModuleRegistry::Arguments& a)
{
    // Nothing here keeps the pointer, so whoever calls the creator takes over the new object. The
    // mode is cast to the enum without a range check, so the arguments must already hold a valid
    // mode.
    return new ModulatorClass (a.mainController, a.id, a.numVoices, (Modulation::Mode) a.modulationMode);
}

// Time-variant modulators take (main controller, id, mode).
template <class ModulatorClass>
Processor* createTimeVariantModulator (const ModuleRegistry::Arguments& a)
{
    // a.numVoices is ignored for these classes.
    return new ModulatorClass (a.mainController, a.id, (Modulation::Mode) a.modulationMode);
}

// TableEnvelope is given two times after the mode, which createVoiceModulator does not pass, so it
// has a creator of its own.
Processor* createTableEnvelope (const ModuleRegistry::Arguments& a)
{
    // Its initial attack and release, both 20 ms.
    return new TableEnvelope (a.mainController, a.id, a.numVoices, (Modulation::Mode) a.modulationMode, 20.0f, 20.0f);
}
} // namespace

// A new type needs its include above and one line in the block of its table. A creator template
// that does not fit the class's constructor fails to compile here.
void registerModulatorTypes (ModuleRegistry& registry)
{
    const auto& voiceStart = FactoryTypeTables::voiceStartModulators();
    registry.add<ConstantModulator> (voiceStart, &createVoiceModulator<ConstantModulator>);
    registry.add<VelocityModulator> (voiceStart, &createVoiceModulator<VelocityModulator>);
    registry.add<KeyModulator> (voiceStart, &createVoiceModulator<KeyModulator>);
    registry.add<RandomModulator> (voiceStart, &createVoiceModulator<RandomModulator>);
    registry.add<ArrayModulator> (voiceStart, &createVoiceModulator<ArrayModulator>);
    registry.add<GlobalVoiceStartModulator> (voiceStart, &createVoiceModulator<GlobalVoiceStartModulator>);
    // Listed with the voice-start types despite its name: it is built with a voice count like the
    // classes above.
    registry.add<GlobalStaticTimeVariantModulator> (voiceStart, &createVoiceModulator<GlobalStaticTimeVariantModulator>);

    const auto& envelopes = FactoryTypeTables::envelopes();
    registry.add<SimpleEnvelope> (envelopes, &createVoiceModulator<SimpleEnvelope>);
    registry.add<AhdsrEnvelope> (envelopes, &createVoiceModulator<AhdsrEnvelope>);
    registry.add<TableEnvelope> (envelopes, &createTableEnvelope);
    registry.add<CCEnvelope> (envelopes, &createVoiceModulator<CCEnvelope>);
    registry.add<MPEModulator> (envelopes, &createVoiceModulator<MPEModulator>);

    const auto& timeVariant = FactoryTypeTables::timeVariantModulators();
    registry.add<LfoModulator> (timeVariant, &createTimeVariantModulator<LfoModulator>);
    registry.add<GlobalTimeVariantModulator> (timeVariant, &createTimeVariantModulator<GlobalTimeVariantModulator>);
    registry.add<ControlModulator> (timeVariant, &createTimeVariantModulator<ControlModulator>);
    registry.add<PitchwheelModulator> (timeVariant, &createTimeVariantModulator<PitchwheelModulator>);
    registry.add<CCDucker> (timeVariant, &createTimeVariantModulator<CCDucker>);
    registry.add<MacroModulator> (timeVariant, &createTimeVariantModulator<MacroModulator>);
    // Built without a voice count, so it belongs to this table although its header sits in the
    // envelopes folder.
    registry.add<AudioFileEnvelope> (timeVariant, &createTimeVariantModulator<AudioFileEnvelope>);
}
} // namespace ovra
