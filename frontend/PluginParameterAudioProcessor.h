#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovra
{
/** The `juce::AudioProcessor` part of the plug-in's processor: the bus layout (no input, one
    stereo output "Channel 1+2"), the fixed answers the host reads (program "Default", channel
    names "Left" and "Right") and the host parameters that the interface publishes.

    Constructed and given its parameters on the message thread, before the host processes audio. */
class PluginParameterAudioProcessor : public juce::AudioProcessor
{
public:
    explicit PluginParameterAudioProcessor (const juce::String& name);
    ~PluginParameterAudioProcessor() override;

    const juce::String getName() const override { return name; }
    const juce::String getProgramName (int) override { return "Default"; }

    // Channel names and pairs, for hosts that still ask for them by index.
    const juce::String getInputChannelName (int channelIndex) const override { return channelName (channelIndex); }
    const juce::String getOutputChannelName (int channelIndex) const override { return channelName (channelIndex); }
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }

    /** A stereo main output, with either a stereo main input or none at all (the plug-in's own
        layout). Everything else is refused. */
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** Publishes the interface components marked as host parameters, in tree and component order.
        Called once after the embedded product is restored and its scripts are compiled; the
        parameter list does not change afterwards. Message thread. */
    void addScriptedParameters();
    void createHostParametersFromScripts() { addScriptedParameters(); }

    /** Reports a control value to the host through every scripted parameter bound to the control:
        at once, or from the audio thread later on the message thread. Any thread; on the audio
        thread it never calls the host, never waits and never allocates. */
    void updateHostParameter (const juce::Identifier& controlId, float value);

    /** The host switches between realtime and offline rendering (any thread): the flag goes to
        the engine's sample manager, which passes a change to the processors at the start of the
        next block, and to the framework's own flag. */
    void setNonRealtime (bool isNonRealtime) noexcept override;

    static juce::String channelName (int channelIndex) { return channelIndex == 1 ? "Right" : "Left"; }

private:
    static BusesProperties createBuses();

    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParameterAudioProcessor)
};
} // namespace ovra
