#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovra
{

/** Product facts every target agrees on. */
struct ProductInfo
{
    static constexpr const char* name = "Orvenilde3";
    static constexpr const char* company = "Quenthal";
    static constexpr const char* version = "3.0.0";
};

/** The audio processor the host sees until the real front end exists: announces the product,
    takes MIDI, renders silence on a stereo output and keeps a small state the host can store.
    Owned by the plug-in wrapper; processBlock runs on the host's audio thread. */
class PlaceholderProcessor : public juce::AudioProcessor
{
public:
    PlaceholderProcessor();

    const juce::String getName() const override { return ProductInfo::name; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Message thread only. */
    juce::ValueTree& getState() { return state; }

private:
    juce::ValueTree state { "ControlData" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderProcessor)
};

} // namespace ovra
