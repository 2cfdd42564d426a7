#pragma once

#include "vq_core/events/OvraEvent.h"
#include "vq_core/processor/Processor.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** The processor base of every modulator. It is not a modulation itself: each modulator kind
    (voice-start, time-variant, envelope) adds the modulation bases it needs. A modulator's
    displayed value is its left output level value.

    handleEvent runs on the audio thread; setColour on the message thread. */
class Modulator : public Processor
{
public:
    Modulator (MainController* mc, const juce::String& id, int numVoices);
    ~Modulator() override;

    juce::Colour getColour() const override { return colour; }

    virtual void handleEvent (const OvraEvent& e) = 0;

    /** Stores the colour and passes it on to the internal chains with 80 % of its alpha. */
    virtual void setColour (juce::Colour c);

    /** The value shown for the modulator (any thread reads, the audio thread writes). */
    void setDisplayValue (float v) noexcept { setLevelValue (LeftOutput, v); }
    float getDisplayValue() const noexcept { return getLevelValue (LeftOutput); }

private:
    int reservedA = 0, reservedB = 20, reservedC = 0, reservedD = 0;
    juce::Colour colour { (juce::uint32) 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Modulator)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Modulator)
};

} // namespace ovra
