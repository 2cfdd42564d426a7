#pragma once

#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"

namespace ovra
{

/** A modulator that computes one value per voice when the note starts (velocity, key, random),
    constant for the voice's life. The note-on reaches handleEvent before the voice starts, so
    startVoice files the value under the voice index. Audio thread, except the state. */
class VoiceStartModulator : public Modulator,
                            public VoiceModulation
{
public:
    VoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    Processor* getProcessor() override { return this; }

    void handleEvent (const OvraEvent& e) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;

    /** 1 before the voice first started, -1 after it stopped. */
    virtual float getVoiceValue (int voiceIndex) const;

    virtual float computeVoiceStartValue (const OvraEvent& e) = 0;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    float unsavedValue = 1.0f;
    juce::Array<float> voiceValues;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceStartModulator)
};

} // namespace ovra
