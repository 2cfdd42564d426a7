#pragma once

// An audio device that offers what a test says, for the device functions of the settings.
#include <juce_audio_devices/juce_audio_devices.h>

namespace ovra::test
{
struct FakeAudioDevice : public juce::AudioIODevice
{
    FakeAudioDevice() : juce::AudioIODevice ("Fake", "Fake") {}

    juce::StringArray getOutputChannelNames() override { return outputs; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return rates; }
    juce::Array<int> getAvailableBufferSizes() override { return sizes; }
    int getDefaultBufferSize() override { return defaultSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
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
} // namespace ovra::test
