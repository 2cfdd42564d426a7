#include "scripting/processors/ScriptSynthesiser.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/modulation/BufferedChain.h"

namespace ovra
{
namespace
{
constexpr juce::uint32 extraChainColour = 0xff888888;
}

// ---------------------------------------------------------------------------------- voice

JavascriptSynthesiser::Voice::Voice (JavascriptSynthesiser* s) : ModulatorSynthVoice (s), synth (*s)
{
}

void JavascriptSynthesiser::Voice::calculateBlock (int startSample, int numSamples)
{
    auto* n = synth.getActiveNetwork();

    if (n == nullptr)
        return;

    const int index = getVoiceIndex();

    if (pendingVoiceStart)
    {
        n->handleVoiceEvent (getCurrentEvent(), index);
        n->resetVoice (index);
        pendingVoiceStart = false;
    }

    if (! voiceBuffer.hasBeenCleared())
        voiceBuffer.clear();

    float* channels[16] = {};
    const int numChannels = juce::jmin (16, voiceBuffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        channels[c] = voiceBuffer.getWritePointer (c, startSample);

    vennet::ProcessBlockData d;
    d.data = channels;
    d.numChannels = numChannels;
    d.numSamples = numSamples;

    // While an edit holds the network the voice stays silent (its buffer was cleared above).
    n->renderVoice (d, index);

    auto& gainChain = synth.getGainChain();

    if (const float* gainValues = gainChain.getVoiceValues (startSample))
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (channels[c], gainValues, numSamples);
    }
    else
    {
        const float g = gainChain.getConstantValue();

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (channels[c], g, numSamples);
    }

    if (! synth.isEffectChainDisabled())
        synth.getEffectChain()->renderVoice (index, voiceBuffer, startSample, numSamples);
}

// ---------------------------------------------------------------------------------- synthesiser

JavascriptSynthesiser::JavascriptSynthesiser (MainController* mc, const juce::String& id, int numVoices)
    : JavascriptProcessor (mc), ProcessorWithScriptingContent (mc), ModulatorSynth (mc, id, numVoices)
{
    createContent();
    snippets.add (new SnippetDocument ("onInit"));
    snippets.add (new SnippetDocument ("onControl", "number value"));

    for (auto* s : { "contentShown", "onInitOpen", "onControlOpen" })
        editorStateIdentifiers.add (s);

    modChains.add ({ this, "Extra1", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Extra2", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new Voice (this));

    addSound (new Sound());
    finaliseModulationChains();

    for (int i = Extra1ChainIndex; i <= Extra2ChainIndex; ++i)
    {
        auto& c = modChains[i];
        c.setExpandToAudioRate (false);
        c.setIncludeMonophonicValues (true);

        if (auto* chain = c.getChain())
            chain->setColour (juce::Colour (extraChainColour));
    }
}

JavascriptSynthesiser::~JavascriptSynthesiser()
{
    masterReference.clear();
    releaseEngine();
    snippets.clear();
}

ScriptParameterHandler& JavascriptSynthesiser::getActiveParameterHandler() const
{
    return ScriptAudioCallback::chooseParameterHandler (*this, const_cast<JavascriptSynthesiser&> (*this));
}

float JavascriptSynthesiser::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    return getActiveParameterHandler().getParameter (index - numModulatorSynthParameters);
}

void JavascriptSynthesiser::applyInternalAttribute (int index, float value)
{
    if (index < numModulatorSynthParameters)
        ModulatorSynth::applyInternalAttribute (index, value);
    else
        getActiveParameterHandler().setParameter (index - numModulatorSynthParameters, value);
}

juce::Identifier JavascriptSynthesiser::getIdentifierForParameterIndex (int index) const
{
    if (index < numModulatorSynthParameters)
        return juce::isPositiveAndBelow (index, parameterNames.size()) ? parameterNames[index] : juce::Identifier();

    return getActiveParameterHandler().getParameterId (index - numModulatorSynthParameters);
}

const Processor* JavascriptSynthesiser::getChildProcessor (int index) const
{
    if (index == Extra1 || index == Extra2)
        return modChains[index - Extra1 + Extra1ChainIndex].getChain();

    if (juce::isPositiveAndBelow (index, (int) numInternalChains))
        return ModulatorSynth::getChildProcessor (index);

    return nullptr;
}

Processor* JavascriptSynthesiser::getChildProcessor (int index)
{
    if (index == Extra1 || index == Extra2)
        return modChains[index - Extra1 + Extra1ChainIndex].getChain();

    if (juce::isPositiveAndBelow (index, (int) numInternalChains))
        return ModulatorSynth::getChildProcessor (index);

    return nullptr;
}

void JavascriptSynthesiser::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (sampleRate > 0.0)
        ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    if (auto* n = getActiveNetwork(); n != nullptr && sampleRate != -1.0)
        n->prepareToPlay (sampleRate, samplesPerBlock);
}

void JavascriptSynthesiser::notifyVoiceStart (int voiceIndex, const OvraEvent& e)
{
    ModulatorSynth::notifyVoiceStart (voiceIndex, e);

    if (getActiveNetwork() == nullptr)
        return;

    if (auto* v = dynamic_cast<Voice*> (getSynthVoice (voiceIndex)))
    {
        v->pendingVoiceStart = true;
        lastVoiceStartOffset = juce::jmin (getLargestBlockSize(), e.getTimestamp());
    }
}

void JavascriptSynthesiser::preEventCallback (const OvraEvent& e)
{
    ModulatorSynth::preEventCallback (e);

    if (e.isNoteOn())
        return;

    auto* n = getActiveNetwork();

    if (n == nullptr)
        return;

    for (auto* v : getActiveVoices())
    {
        if (e.isNoteOff() && v->getCurrentEvent().getEventId() != e.getEventId())
            continue;

        ScriptAudioCallback::forwardEventToVoice (*n, v->getVoiceIndex(), e);
    }
}

float JavascriptSynthesiser::getModulationValueForNode (int chainIndex, int sampleIndex) noexcept
{
    if (chainIndex < PitchChainIndex || chainIndex > Extra2ChainIndex)
        return 1.0f;

    auto& c = modChains[chainIndex];
    const float* values = c.getVoiceValues (0);

    if (values == nullptr)
        return c.getConstantValue();

    return chainIndex == PitchChainIndex ? values[sampleIndex] : values[sampleIndex / 8];
}

juce::ValueTree JavascriptSynthesiser::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();
    saveContentValues (v);
    saveScriptState (v);
    return v;
}

void JavascriptSynthesiser::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);
    restoreScriptState (v);
    restoreContentValues (v);
}

void JavascriptSynthesiser::registerApiObjects()
{
    ScriptAudioCallback::registerRenderingObjects (*this, this, this);
}
} // namespace ovra
