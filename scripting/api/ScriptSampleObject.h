#pragma once

#include "scripting/engine/ScriptingObject.h"

namespace ovra
{
class MainController;
class Processor;
class ModulatorSampler;
class ModulatorSamplerSound;

namespace ScriptingObjects
{
/** "Sample": one sound of a sampler as scripts hold it. Reads and writes the sound's properties,
    copies the sound inside its sample map, reads its audio into buffers and writes new audio into
    its sample files.

    Holds the sound strongly (it stays usable after it left the sampler) and the sampler weakly. A
    sample made for no sound (an index outside the sound list) is invalid.

    Methods run on the calling script's thread. The ones that touch files or the sound list
    (loadIntoBufferArray, replaceAudioFile, duplicateSample) refuse to run on the audio thread. */
class ScriptingSamplerSound : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptingSamplerSound>;
    using SoundPtr = juce::ReferenceCountedObjectPtr<ModulatorSamplerSound>;

    /** Property indexes 0 ("ID") to 22 ("Reversed"). */
    static constexpr int numProperties = 23;

    /** The property identifiers in index order, shared with the "Sampler" object. */
    static const juce::Array<juce::Identifier>& getPropertyIds();

    /** The identifier at a property index; empty outside 0..22. */
    static juce::Identifier getPropertyId (int index);

    /** How long duplicateSample waits for the audio to stop, on top of the scripting pool's own
        wait, before it gives up. */
    static constexpr int maxSuspensionWaitMs = 2000;

    ScriptingSamplerSound (ScriptObjectOwner* host, ModulatorSampler* sampler, SoundPtr sound);
    ~ScriptingSamplerSound() override;

    juce::Identifier getObjectName() const override { return "Sample"; }
    bool objectExists() const override { return sound != nullptr; }
    bool objectDeleted() const override { return sound == nullptr; }

    juce::String getDebugName() const override { return "Sample"; }
    juce::String getDebugValue() const override;

    ModulatorSamplerSound* getSound() const noexcept { return sound.get(); }

    /** Writes every property of the object into the sound's tree, in the object's order, with
        undo. Anything but an object changes nothing. */
    void setFromJSON (const juce::var& object);

    /** The sound's property at the index (0 outside 0..22); undefined without a sound. */
    juce::var get (int propertyIndex) const;

    /** Writes the property at the index into the sound's tree with undo; the sample map applies
        it to the sound. Nothing outside 0..22. */
    void set (int propertyIndex, const juce::var& newValue);

    /** Appends a copy of the sound to the sample map (audio suspended meanwhile) and returns a
        new Sample for it; undefined when that cannot be done. */
    juce::var duplicateSample();

    /** The sound's audio: two buffers for each stereo microphone position, one for each mono one,
        none for a position whose file cannot be read. */
    juce::var loadIntoBufferArray();

    /** Writes the buffers (one or two per microphone position, in order) into the sound's sample
        files. Everything is checked before anything is written, and the files change only when
        every position was written; false, with the reason reported, otherwise. */
    bool replaceAudioFile (const juce::var& audioData);

private:
    ModulatorSampler* getSampler() const;
    MainController* getController() const;
    bool isCalledOnAudioThread() const;
    void addMethods();

    juce::Array<juce::Identifier> propertyIds;
    juce::WeakReference<Processor> sampler;
    SoundPtr sound;

    JUCE_DECLARE_NON_COPYABLE (ScriptingSamplerSound)
};
} // namespace ScriptingObjects
} // namespace ovra
