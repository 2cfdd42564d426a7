#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** A sound of a sound generator: which notes, channels and velocities it answers. The concrete
    sound generators derive their sounds from it; the sound generator owns them (reference
    counted through juce::Synthesiser). Queried on the audio thread at every note-on. */
class ModulatorSynthSound : public juce::SynthesiserSound
{
public:
    ModulatorSynthSound() = default;
    ~ModulatorSynthSound() override = default;

    /** The third test of a note-on after channel and note; velocity from 0 to 127. */
    virtual bool appliesToVelocity (int velocity127)
    {
        juce::ignoreUnused (velocity127);
        return true;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthSound)
};

} // namespace ovra
