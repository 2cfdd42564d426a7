/*
 * Connects the host's view of the plug-in to the engine. The class does not derive from
 * MainController, so its methods find the engine by casting the complete object. Parameters are
 * built from the scripts' components once the tree exists, and control changes then go out through
 * them by control id.
 */
#include "frontend/PluginParameterAudioProcessor.h"

#include "frontend/ScriptedControlAudioParameter.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{
PluginParameterAudioProcessor::BusesProperties PluginParameterAudioProcessor::createBuses()
{
    return BusesProperties().withOutput ("Channel " + juce::String (1) + "+" + juce::String (2),
                                         juce::AudioChannelSet::stereo(), true);
}

PluginParameterAudioProcessor::PluginParameterAudioProcessor (const juce::String& n)
    : juce::AudioProcessor (createBuses()), name (n)
{
}

PluginParameterAudioProcessor::~PluginParameterAudioProcessor() = default;

void PluginParameterAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    if (auto* mc = dynamic_cast<MainController*> (this))
        mc->getSampleManager().setNonRealtime (isNonRealtime);

    // This override hides the base's version: without the call, isNonRealtime() would keep its old
    // answer.
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
}

bool PluginParameterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.getMainOutputChannels() != 2)
        return false;

    // A layout without an input bus is the one this processor builds itself.
    const int inputs = layout.inputBuses.isEmpty() ? 0 : layout.getMainInputChannels();
    // Mono is refused: an input bus with 1 channel fails here, while one that is present but
    // disabled counts 0 and passes.
    return inputs == 0 || inputs == 2;
}

void PluginParameterAudioProcessor::addScriptedParameters()
{
    // A cross cast to a sibling base: it gives null while this base is still being constructed, so
    // calling this from the constructor would publish nothing.
    auto* mc = dynamic_cast<MainController*> (this);
    auto* chain = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (chain == nullptr)
        return;

    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    // The iterator holds the iterator lock only while it collects; the properties are read under
    // the script lock.
    Processor::Iterator<JavascriptMidiProcessor> it (chain);
    const LockHelpers::SafeLock sl (mc, LockHelpers::ScriptLock);

    while (auto* jp = it.getNextProcessor())
    {
        auto* content = jp->getContent();

        // Only scripts that are the front interface publish parameters.
        if (! jp->isFront() || content == nullptr)
            continue;

        for (int i = 0; i < content->getNumComponents(); ++i)
        {
            auto* c = content->getComponent (i);

            // addParameter takes ownership of the new object. The parameter keeps i to read and
            // set the control's attribute, so i must be the index in the whole content, not a
            // count of the published components.
            if (c != nullptr && (bool) c->getScriptObjectProperty (ScriptComponent::isPluginParameter) && c->canBeHostParameter())
                addParameter (new ScriptedControlAudioParameter (c, *this, jp, i));
        }
    }
}

void PluginParameterAudioProcessor::updateHostParameter (const juce::Identifier& controlId, float value)
{
    auto* mc = dynamic_cast<MainController*> (this);
    // Without an engine the flag is false, and the change is treated as coming from an ordinary
    // thread.
    const bool audioThread = mc != nullptr && mc->getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::AudioThread;
    ScriptComponentHostParameter::updateHostParameters (*this, controlId.toString(), value, audioThread);
}
} // namespace ovra
