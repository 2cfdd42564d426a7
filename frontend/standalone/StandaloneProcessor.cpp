/*
 * Wires a processor to an audio device by lending its driver part raw pointers to the device
 * manager and player, then lets that driver start the device.
 */
#include "frontend/standalone/StandaloneProcessor.h"

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "settings/AudioProcessorDriver.h"

namespace ovra
{
StandaloneProcessor::StandaloneProcessor (Options options)
{
    deviceManager = std::make_unique<juce::AudioDeviceManager>();
    player = std::make_unique<juce::AudioProcessorPlayer>();

    if (options.prepareDeviceManager)
        options.prepareDeviceManager (*deviceManager);

    wrappedProcessor.reset (options.createProcessor ? options.createProcessor()
                                                    : createFrontendProcessorFromEmbeddedData());

    auto* driver = dynamic_cast<AudioProcessorDriver*> (wrappedProcessor.get());

    // Without a driver part no device is started here, but both helpers above exist, so the
    // getters and destructor can still dereference them.
    if (driver == nullptr)
        return;

    driver->deviceManager = deviceManager.get();
    driver->callback = player.get();

    const auto xml = AudioProcessorDriver::getSettings();

    if (xml != nullptr)
        driver->logDriverMessage ("Sucessfully loaded XML settings from disk");

    driver->initialiseAudioDriver (xml.get());
}

StandaloneProcessor::~StandaloneProcessor()
{
    deviceManager->removeAudioCallback (player.get());
    deviceManager->removeMidiInputDeviceCallback ({}, player.get());
    deviceManager->closeAudioDevice();

    player->setProcessor (nullptr);
    player.reset();
    // Explicit because members die in reverse declaration order, which would delete the manager
    // while the driver still points to it.
    wrappedProcessor.reset();
    deviceManager.reset();
}

juce::AudioProcessorEditor* StandaloneProcessor::createEditor()
{
    // While an editor exists, JUCE returns that same one, so a second caller must not delete it
    // too.
    return wrappedProcessor != nullptr ? wrappedProcessor->createEditorIfNeeded() : nullptr;
}
} // namespace ovra
