#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

namespace ovra
{
/** What the standalone application plays: the plug-in's processor, the audio device manager and
    the processor player of the standalone case, made together and torn down in order. The
    processor's driver part opens the device (from "DeviceSettings.xml" or with defaults) and
    writes the device state back when the processor goes. Message thread only. */
class StandaloneProcessor
{
public:
    struct Options
    {
        /** Makes the processor to play; by default the plug-in's processor from the embedded
            product. */
        std::function<juce::AudioProcessor*()> createProcessor;

        /** Called with the new device manager before any device is opened (tests add their own
            device type here, which then is the only one). */
        std::function<void (juce::AudioDeviceManager&)> prepareDeviceManager;
    };

    explicit StandaloneProcessor (Options options = {});

    /** Disconnects the player, closes the device, then deletes the player, the processor (which
        writes the device state) and the device manager. */
    ~StandaloneProcessor();

    /** The processor's editor (made once; the caller owns it). */
    juce::AudioProcessorEditor* createEditor();

    juce::AudioProcessor* getProcessor() noexcept { return wrappedProcessor.get(); }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return *deviceManager; }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return *player; }

    /** Multiplies the editor size in the shell. */
    float getScaleFactor() const noexcept { return scaleFactor; }

private:
    std::unique_ptr<juce::AudioProcessor> wrappedProcessor;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    std::unique_ptr<juce::AudioProcessorPlayer> player;
    float scaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneProcessor)
};
} // namespace ovra
