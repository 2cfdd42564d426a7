#pragma once

// An audio device that offers what a test says, for the device functions of the settings, and a
// main controller that is the plug-in's driver too.
#include "settings/AudioProcessorDriver.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace ovra::test
{
/** A main controller that is the plug-in's driver too, with a root chain and a sine synth. */
class DriverController : public MainController,
                         public AudioProcessorDriver
{
public:
    DriverController()
    {
        voiceAmountMultiplier = 1;
        root = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 256);
        synth = new SineSynth (this, "Sine", 4, true);
        synth->addProcessorsWhenEmpty();
        root->getHandler()->add (synth, nullptr);

        // Notes sound at once and stop at once.
        if (auto* env = dynamic_cast<SimpleEnvelope*> (synth->getGainModulatorChain()->getChildProcessor (0)))
        {
            env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
            env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
        }
    }

    ~DriverController() override
    {
        deviceManager = nullptr;
        stopWorkerThreads();
        setDeletionPending();
        root.reset();
    }

    ModulatorSynthChain* getMainSynthChain() override { return root.get(); }
    const ModulatorSynthChain* getMainSynthChain() const override { return root.get(); }

    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* synth = nullptr;
};

struct FakeAudioDevice : public juce::AudioIODevice
{
    FakeAudioDevice() : juce::AudioIODevice ("Fake", "Fake") {}
    FakeAudioDevice (const juce::String& name, const juce::String& typeName) : juce::AudioIODevice (name, typeName) {}

    juce::StringArray getOutputChannelNames() override { return outputs; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return rates; }
    juce::Array<int> getAvailableBufferSizes() override { return sizes; }
    int getDefaultBufferSize() override { return defaultSize; }
    /** Opening takes the outputs and the buffer size asked for, as a real device does. */
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int bufferSize) override
    {
        activeOutputs = outputChannels;
        currentSize = bufferSize > 0 ? bufferSize : currentSize;
        return {};
    }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return currentSize; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    juce::StringArray outputs;
    juce::Array<double> rates;
    juce::Array<int> sizes;
    int defaultSize = 512, currentSize = 512;
    juce::BigInteger activeOutputs;
};

/** A device type of named output devices, each a FakeAudioDevice with the outputs given; a type
    without devices opens nothing. */
struct FakeDeviceType : public juce::AudioIODeviceType
{
    FakeDeviceType (const juce::String& name, std::vector<std::pair<juce::String, juce::StringArray>> devicesAndOutputs)
        : juce::AudioIODeviceType (name), devices (std::move (devicesAndOutputs))
    {
    }

    void scanForDevices() override {}

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        juce::StringArray names;

        if (! wantInputNames)
            for (const auto& d : devices)
                names.add (d.first);

        return names;
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override
    {
        return asInput || d == nullptr ? -1 : getDeviceNames (false).indexOf (d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        for (const auto& d : devices)
        {
            if (d.first == outputName)
            {
                auto* device = new FakeAudioDevice (outputName, getTypeName());
                device->outputs = d.second;
                device->rates = { 44100.0, 48000.0 };
                device->sizes = { 256, 512 };
                return device;
            }
        }

        return nullptr;
    }

    std::vector<std::pair<juce::String, juce::StringArray>> devices;
};

/** The settings window's row of that name (its key's display name) below root, or null. */
template <typename T = juce::PropertyComponent>
T* findRow (juce::Component& root, const juce::String& name)
{
    for (auto* c : root.getChildren())
    {
        if (auto* row = dynamic_cast<juce::PropertyComponent*> (c); row != nullptr && row->getName() == name)
            return dynamic_cast<T*> (row);

        if (auto* found = findRow<T> (*c, name))
            return found;
    }

    return nullptr;
}

/** The switch of a yes/no row. */
inline juce::ToggleButton& switchOf (juce::BooleanPropertyComponent& row)
{
    return *dynamic_cast<juce::ToggleButton*> (row.getChildComponent (0));
}
} // namespace ovra::test
