/*
 * Gives each kind of modulator a leaf class whose output is known beforehand, so that a chain's
 * result can be worked out by hand. The voice-start class returns its value, while the
 * time-variant and envelope classes write theirs into the inherited internalBuffer from startIndex
 * on. The value members are public and read afresh on each call, so a test may change them between
 * blocks. The owner class is only there for chains to be attached to.
 */
#pragma once

// Modulators with fixed outputs for the modulation tests and benchmarks. The type ids are
// test-only.

#include "vq_core/modulation/BufferedChain.h"

#include <functional>

namespace ovra::test
{


/** A processor that owns modulation chains, with a number of voices. */
class TestModulationOwner : public Processor
{
public:
    // Chains built with this owner are not listed as its children: the count is 0 and a lookup
    // gives nullptr.
    TestModulationOwner (MainController* mc, const juce::String& id, int voices = 256) : Processor (mc, id, voices) {}

    juce::Identifier getType() const override { return "TestModulationOwner"; }
    juce::String getDescription() const override { return "a test owner"; }
    float getAttribute (int) const override { return 0.0f; }
    void applyInternalAttribute (int, float) override {}
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }
};

/** A voice-start modulator whose value is set by the test. */
class FixedVoiceStart : public VoiceStartModulator
{
public:
    // Modulation is a virtual base and needs its own initialiser here, besides the mode that goes
    // to VoiceStartModulator. The other two modulators do the same.
    FixedVoiceStart (MainController* mc, const juce::String& id, Modulation::Mode m, float v, int voices = 256)
        : Modulation (m), VoiceStartModulator (mc, id, voices, m), value (v) {}

    juce::Identifier getType() const override { return "TestVoiceStart"; }
    juce::String getDescription() const override { return "a test voice-start modulator"; }
    float getAttribute (int) const override { return 0.0f; }
    void applyInternalAttribute (int, float) override {}
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    // The event is ignored, so every note gets the same value. It is the raw value: with 0.5 at
    // intensity 0.5 a gain chain sees 0.75.
    float computeVoiceStartValue (const OvraEvent&) override { return value; }

    float value;
};

/** A time-variant modulator whose block values come from a function of the control index. */
class FixedTimeVariant : public TimeVariantModulator
{
public:
    FixedTimeVariant (MainController* mc, const juce::String& id, Modulation::Mode m, float v)
        : Modulation (m), TimeVariantModulator (mc, id, m), value (v) {}

    juce::Identifier getType() const override { return "TestTimeVariant"; }
    juce::String getDescription() const override { return "a test time-variant modulator"; }
    float getAttribute (int) const override { return 0.0f; }
    void applyInternalAttribute (int, float) override {}
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }
    // Notes do not restart anything, so the output depends on the buffer index alone.
    void handleEvent (const OvraEvent&) override {}

    // The ramp gets the index within the buffer, not within this call, so splitting a block does
    // not change the curve: startIndex 8 with 4 values writes ramp (8) to ramp (11) into d[8] to
    // d[11].
    void computeBlock (int startIndex, int numValues) override
    {
        auto* d = internalBuffer.getWritePointer (0);
        for (int i = 0; i < numValues; ++i)
            d[startIndex + i] = ramp ? ramp (startIndex + i) : value;
    }

    float value;
    // While this is empty, the constant value is written instead.
    std::function<float (int)> ramp;
};

/** An envelope with a constant value per block and a start value; plays until stopped. */
class FixedEnvelope : public EnvelopeModulator
{
public:
    FixedEnvelope (MainController* mc, const juce::String& id, Modulation::Mode m, float v, int voices = 256)
        : Modulation (m), EnvelopeModulator (mc, id, voices, m), value (v)
    {
        // One flag per voice. The methods below index it unchecked, so a voice index must lie from
        // 0 to voices - 1.
        playing.resize ((size_t) voices, false);
    }

    juce::Identifier getType() const override { return "TestEnvelope"; }
    juce::String getDescription() const override { return "a test envelope"; }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void computeBlock (int startIndex, int numValues) override
    {
        auto* d = internalBuffer.getWritePointer (0);
        for (int i = 0; i < numValues; ++i)
            d[startIndex + i] = value;
    }

    // The returned value is the envelope's start value for the voice, which a gain chain
    // multiplies into its own result.
    float startVoice (int v) override
    {
        playing[(size_t) v] = true;
        return value;
    }

    void stopVoice (int v) override
    {
        playing[(size_t) v] = false;
        // Counts calls, including those for a voice that was not playing.
        ++numStops;
    }

    bool isPlaying (int v) const override { return playing[(size_t) v]; }
    // No state object is needed, as the playing flags are all that is kept per voice.
    ModulatorState* createVoiceState (int) const override { return nullptr; }

    float value;
    int numStops = 0;
    std::vector<bool> playing;
};

} // namespace ovra::test
