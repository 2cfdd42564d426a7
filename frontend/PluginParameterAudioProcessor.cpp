#include "frontend/PluginParameterAudioProcessor.h"

#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"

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

    juce::AudioProcessor::setNonRealtime (isNonRealtime);
}

bool PluginParameterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.getMainOutputChannels() != 2)
        return false;

    // A layout without an input bus is the one this processor builds itself.
    const int inputs = layout.inputBuses.isEmpty() ? 0 : layout.getMainInputChannels();
    return inputs == 0 || inputs == 2;
}

void PluginParameterAudioProcessor::addScriptedParameters()
{
    // Host parameters come from interface script components marked "isPluginParameter". The
    // processor tree hosts no interface script yet, so the plug-in publishes no parameters.
}
} // namespace ovra
