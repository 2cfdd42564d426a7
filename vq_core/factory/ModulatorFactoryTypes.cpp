#include "vq_core/factory/ModulatorFactoryTypes.h"

#include "vq_core/processor/Processor.h"

#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/modulators/envelopes/CCEnvelope.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"
#include "vq_modules/modulators/envelopes/TableEnvelope.h"
#include "vq_modules/modulators/voicestart/ArrayModulator.h"
#include "vq_modules/modulators/voicestart/ConstantModulator.h"
#include "vq_modules/modulators/voicestart/KeyModulator.h"
#include "vq_modules/modulators/voicestart/RandomModulator.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

VoiceStartModulatorFactoryType::VoiceStartModulatorFactoryType (int voices, int modulationMode, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::voiceStartModulators()), numVoices (voices), mode (modulationMode)
{
}

Processor* VoiceStartModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* owner = getOwner();

    if (owner == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    const auto m = (Modulation::Mode) mode;

    // Table order: Constant, Velocity, KeyNumber, Random, then types that do not exist yet.
    switch (typeIndex)
    {
        case 0: return new ConstantModulator (mc, id, numVoices, m);
        case 1: return new VelocityModulator (mc, id, numVoices, m);
        case 2: return new KeyModulator (mc, id, numVoices, m);
        case 3: return new RandomModulator (mc, id, numVoices, m);
        case 6: return new ArrayModulator (mc, id, numVoices, m);
        default: return nullptr;
    }
}

TimeVariantModulatorFactoryType::TimeVariantModulatorFactoryType (int modulationMode, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::timeVariantModulators()), mode (modulationMode)
{
}

Processor* TimeVariantModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* owner = getOwner();

    if (owner == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    juce::ignoreUnused (mc, id, mode);

    // One case per table index, creating (mc, id, mode), for each class in the build.
    switch (typeIndex)
    {
        default: return nullptr;
    }
}

EnvelopeModulatorFactoryType::EnvelopeModulatorFactoryType (int voices, int modulationMode, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::envelopes()), numVoices (voices), mode (modulationMode)
{
}

Processor* EnvelopeModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* owner = getOwner();

    if (owner == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    const auto m = (Modulation::Mode) mode;

    // Table order: SimpleEnvelope, AHDSR, TableEnvelope, CCEnvelope, then types that do not
    // exist yet.
    switch (typeIndex)
    {
        case 0: return new SimpleEnvelope (mc, id, numVoices, m);
        case 1: return new AhdsrEnvelope (mc, id, numVoices, m);
        case 2: return new TableEnvelope (mc, id, numVoices, m, 20.0f, 20.0f);
        case 3: return new CCEnvelope (mc, id, numVoices, m);
        default: return nullptr;
    }
}

ModulatorChainFactoryType::ModulatorChainFactoryType (int voices, int modulationMode, Processor* owner)
    : TableFactoryType (owner),
      voiceStartFactory (std::make_unique<VoiceStartModulatorFactoryType> (voices, modulationMode, owner)),
      timeVariantFactory (std::make_unique<TimeVariantModulatorFactoryType> (modulationMode, owner)),
      envelopeFactory (std::make_unique<EnvelopeModulatorFactoryType> (voices, modulationMode, owner))
{
    typeNames.addArray (voiceStartFactory->getAllowedTypes());
    typeNames.addArray (timeVariantFactory->getAllowedTypes());
    typeNames.addArray (envelopeFactory->getAllowedTypes());
}

ModulatorChainFactoryType::~ModulatorChainFactoryType()
{
    // The inner factories refer to the constrainer that the base may own; let them go first.
    envelopeFactory.reset();
    timeVariantFactory.reset();
    voiceStartFactory.reset();
}

int ModulatorChainFactoryType::fillPopupMenu (juce::PopupMenu& m, int firstId)
{
    juce::PopupMenu voiceStart, timeVariant, envelopes;

    int nextId = voiceStartFactory->fillPopupMenu (voiceStart, firstId);
    nextId = timeVariantFactory->fillPopupMenu (timeVariant, nextId);
    nextId = envelopeFactory->fillPopupMenu (envelopes, nextId);

    m.addSubMenu ("VoiceStart", voiceStart);
    m.addSubMenu ("TimeVariant", timeVariant);
    m.addSubMenu ("Envelopes", envelopes);

    return nextId;
}

Processor* ModulatorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    if (! juce::isPositiveAndBelow (typeIndex, typeNames.size()))
        return nullptr;

    auto type = typeNames.getReference (typeIndex).type;

    for (FactoryType* inner : { static_cast<FactoryType*> (voiceStartFactory.get()),
                                static_cast<FactoryType*> (timeVariantFactory.get()),
                                static_cast<FactoryType*> (envelopeFactory.get()) })
    {
        auto innerIndex = inner->getProcessorTypeIndex (type);

        if (innerIndex != -1)
            return inner->createProcessor (innerIndex, id);
    }

    return nullptr;
}

void ModulatorChainFactoryType::setConstrainer (Constrainer* newConstrainer, bool ownConstrainer)
{
    FactoryType::setConstrainer (newConstrainer, ownConstrainer);

    voiceStartFactory->setConstrainer (newConstrainer, false);
    envelopeFactory->setConstrainer (newConstrainer, false);
    timeVariantFactory->setConstrainer (newConstrainer, false);
}

} // namespace ovra
