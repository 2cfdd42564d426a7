/*
 * Hosts modulators whose results are shared through a store, and makes no sound itself. Its voices
 * render one silent block and end; a note matters only because notifyVoiceStart saves its
 * voice-start values. Time-variant values are computed for each segment in prepareSegment. The
 * container listens to its gain chain and refreshes the store when modulators are added, deleted
 * or cleared.
 */
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"

#include "vq_core/factory/Constrainers.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_modules/modulators/global/ParameterTargetList.h"

namespace ovra
{

void GlobalModulatorContainerVoice::startNote (int note, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (note, velocity, sound, pitchWheel);
    voiceUptime = 0.0;
    setBaseUptimeDelta (0.0);
    uptimeDelta = 1.0;
}

void GlobalModulatorContainerVoice::calculateBlock (int startSample, int numSamples)
{
    for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (voiceBuffer.getWritePointer (c, startSample), numSamples);

    // Ends the voice in its first block, so it does not stay occupied while the key is held.
    resetVoice();
}

GlobalModulatorContainer::GlobalModulatorContainer (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices),
      store (new GlobalModulatorStore (mc))
{
    for (int i = 0; i < numVoices; ++i)
        addVoice (new GlobalModulatorContainerVoice (this));

    addSound (new GlobalModulatorContainerSound());
    finaliseModulationChains();

    // Its voices only exist to start the voice-start modulators: no gain envelope is needed.
    needsGainEnvelope = false;

    getGainChain().setExpandToAudioRate (false);
    setChainDisabled (PitchModulation, true);
    setChainDisabled (EffectChain, true);

    gainChain->setColour (juce::Colour (0xff88a3a8));
    gainChain->getFactoryType()->setConstrainer (new NoGlobalsConstrainer(), true);
    gainChain->setId ("Global Modulators");
    // Ignores the value it is given, so every table position shows the same text.
    gainChain->getModulatorHandler().tableValueConverter = [] (float) { return juce::String ("Not assigned"); };
    // From here on, changes to the chain arrive in processorChanged; the destructor has to undo
    // this.
    gainChain->getHandler()->addListener (this);
}

GlobalModulatorContainer::~GlobalModulatorContainer()
{
    // Unregistered first, so that no chain event reaches a container that is being destroyed.
    if (gainChain != nullptr)
        gainChain->getHandler()->removeListener (this);

    store->detach();
}

void GlobalModulatorContainer::refreshList()
{
    store->refresh (*gainChain, getLargestBlockSize());
    resolveParameterTargets();
}

void GlobalModulatorContainer::resolveParameterTargets()
{
    // Children that are not a ParameterTargetList are skipped.
    for (int i = 0; i < gainChain->getNumChildProcessors(); ++i)
        if (auto* targets = dynamic_cast<ParameterTargetList*> (gainChain->getChildProcessor (i)))
            targets->resolveParameterTargets();
}

void GlobalModulatorContainer::processorChanged (Chain::Handler::EventType eventType, Processor* p)
{
    switch (eventType)
    {
        // Only an added processor also resolves the parameter targets; deleting and clearing just
        // refresh the store, and bypassing changes nothing here.
        case Chain::Handler::ProcessorDeleted: store->refresh (*gainChain, getLargestBlockSize(), p); break;
        case Chain::Handler::Cleared: store->refresh (*gainChain, getLargestBlockSize(), nullptr, true); break;
        case Chain::Handler::ProcessorAdded: refreshList(); break;
        case Chain::Handler::ProcessorBypassed: break;
        default: break;
    }
}

void GlobalModulatorContainer::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);
    // Follows the base call, so that the store is sized from the block size just prepared.
    store->prepare (getLargestBlockSize());
}

void GlobalModulatorContainer::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);
    // The modulators come back with the base restore, so the store and the targets can only be
    // brought up to date after it.
    refreshList();
}

void GlobalModulatorContainer::prepareSegment (int startSample, int numSamples)
{
    store->computeTimeVariantValues (startSample, numSamples, getGainChain().getScratchBuffer());
}

void GlobalModulatorContainer::notifyVoiceStart (int voiceIndex, const OvraEvent& e)
{
    ModulatorSynth::notifyVoiceStart (voiceIndex, e);
    store->storeVoiceStartValues (voiceIndex, e.getNoteNumber());
}

} // namespace ovra
