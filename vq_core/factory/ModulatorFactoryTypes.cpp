#include "vq_core/factory/ModulatorFactoryTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

VoiceStartModulatorFactoryType::VoiceStartModulatorFactoryType (int voices, int modulationMode, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::voiceStartModulators()), numVoices (voices), mode (modulationMode)
{
}

Processor* VoiceStartModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    return createRegistered (FactoryTypeTables::voiceStartModulators(), typeIndex, id, numVoices, mode);
}

TimeVariantModulatorFactoryType::TimeVariantModulatorFactoryType (int modulationMode, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::timeVariantModulators()), mode (modulationMode)
{
}

Processor* TimeVariantModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    return createRegistered (FactoryTypeTables::timeVariantModulators(), typeIndex, id, 0, mode);
}

EnvelopeModulatorFactoryType::EnvelopeModulatorFactoryType (int voices, int modulationMode, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::envelopes()), numVoices (voices), mode (modulationMode)
{
}

Processor* EnvelopeModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    return createRegistered (FactoryTypeTables::envelopes(), typeIndex, id, numVoices, mode);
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
