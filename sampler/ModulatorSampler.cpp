#include "sampler/ModulatorSampler.h"

#include "sampler/ModulatorSamplerSound.h"
#include "sampler/SampleMap.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/LockHelpers.h"

namespace ovra
{
ModulatorSampler::ModulatorSampler (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    finaliseModulationChains();
    sampleMap = std::make_unique<SampleMap> (*this);
}

ModulatorSampler::~ModulatorSampler()
{
    sampleMap.reset();
    clearSounds();
}

bool ModulatorSampler::killVoicesAndCall (const SafeFunctionCall::Function& f, bool loadingThreadOnly)
{
    juce::ignoreUnused (loadingThreadOnly);
    return getMainController()->getKillStateHandler().killVoicesAndCall (this, f, MainController::KillStateHandler::SampleLoadingThread);
}

void ModulatorSampler::addSamplerSound (ModulatorSamplerSound* s)
{
    LockHelpers::SafeLock sl (getMainController(), LockHelpers::SampleLock);
    addSound (s);
}

void ModulatorSampler::removeSamplerSound (ModulatorSamplerSound* s)
{
    LockHelpers::SafeLock sl (getMainController(), LockHelpers::SampleLock);
    const juce::ScopedLock al (lock);

    for (int i = 0; i < getNumSounds(); ++i)
    {
        if (getSound (i).get() == s)
        {
            removeSound (i);
            return;
        }
    }
}

void ModulatorSampler::removeAllSounds()
{
    deletingSounds.store (true);

    {
        LockHelpers::SafeLock sl (getMainController(), LockHelpers::SampleLock);
        const juce::ScopedLock al (lock);

        for (int i = 0; i < getNumSounds(); ++i)
            if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()))
                s->setDeletePending();

        clearSounds();
    }

    deletingSounds.store (false);
}

int ModulatorSampler::getNumSamplerSounds() const
{
    return getNumSounds();
}

ModulatorSamplerSound* ModulatorSampler::getSamplerSound (int index) const
{
    const juce::ScopedLock al (lock);
    return dynamic_cast<ModulatorSamplerSound*> (getSound (index).get());
}

juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> ModulatorSampler::getSoundForTree (const juce::ValueTree& tree)
{
    if (! soundLock.tryEnterRead())
        return nullptr;

    ModulatorSamplerSound::Ptr result;

    {
        const juce::ScopedLock al (lock);
        for (int i = 0; i < getNumSounds() && result == nullptr; ++i)
            if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()); s != nullptr && s->getData() == tree)
                result = s;
    }

    soundLock.exitRead();
    return result;
}

void ModulatorSampler::changeRRGroupAmount (int newAmount)
{
    rrGroupAmount.store (juce::jmax (1, newAmount));

    const juce::ScopedLock al (lock);
    for (int i = 0; i < getNumSounds(); ++i)
        if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()))
            s->setMaxRRGroupIndex (rrGroupAmount.load());
}

void ModulatorSampler::adoptRRGroupAmountFromSounds()
{
    int largest = 1;

    {
        const juce::ScopedLock al (lock);
        for (int i = 0; i < getNumSounds(); ++i)
            if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()))
                largest = juce::jmax (largest, s->getRRGroup());
    }

    rrGroupAmount.store (largest);
}

void ModulatorSampler::setMicPositionName (int index, const juce::String& name)
{
    const juce::ScopedLock sl (micNameLock);
    while (micPositionNames.size() <= index)
        micPositionNames.add ({});
    micPositionNames.set (index, name);
}

juce::String ModulatorSampler::getMicPositionName (int index) const
{
    const juce::ScopedLock sl (micNameLock);
    return micPositionNames[index];
}
} // namespace ovra
