#pragma once

#include "scripting/api/ModuleBuilder.h"
#include "scripting/engine/ScriptingObject.h"
#include "vq_core/events/OvraEvent.h"

#include <atomic>

namespace ovra
{
class ModulatorSynth;
class ScriptBaseMidiProcessor;
class JavascriptMidiProcessor;

namespace ScriptingApi
{
/** "Synth": the script's hand on the sound generator that owns its processor: notes and other
    events with their ids, the timer, the key state, attributes and macros. Event methods need a
    MIDI processor as host; refusals change nothing and answer the method's refusal value.
    Methods run on the thread of the calling callback and take no lock. */
class Synth : public ConstScriptingObject
{
public:
    Synth (ScriptObjectOwner* hostProcessor, ModulatorSynth* ownerSynth);

    juce::Identifier getObjectName() const override { return "Synth"; }
    bool objectExists() const override { return true; }

    // Key state, written by the hosting processor before its event callbacks.
    void handleNoteCounter (const OvraEvent& e, bool isNoteOn) noexcept;
    void clearNoteCounter() noexcept;
    void setSustainPedal (bool isDown) noexcept { sustainState.store (isDown); }

    int getNumPressedKeys() const noexcept { return pressedKeyCount.load(); }
    bool isKeyDown (int noteNumber) const noexcept;
    bool isSustainPedalDown() const noexcept { return sustainState.load(); }

    // Events
    int addNoteOn (int channel, int noteNumber, int velocity, int timestamp, int startOffset = 0);
    int playNote (int noteNumber, int velocity);
    void addNoteOff (int channel, int noteNumber, int timestamp);
    void noteOffDelayedByEventId (int eventId, int timestamp);
    void addVolumeFade (int eventId, int fadeTimeMs, int targetGain);
    void addPitchFade (int eventId, int fadeTimeMs, int coarse, int fine);
    void addController (int channel, int number, int value, int timestamp);
    void sendController (int number, int value);
    int addMessageFromHolder (const juce::var& holder);

    // Timer
    void startTimer (double seconds);
    void stopTimer();
    bool isTimerRunning() const;
    double getTimerInterval() const;

    // Owner
    juce::var getAttribute (int index) const;
    void setAttribute (int index, float value);
    void setMacroControl (int macroIndex, float value);
    void setClockSpeed (int division);
    void setVoiceGainValue (int voiceIndex, float gain);
    void setVoicePitchValue (int voiceIndex, double pitch);

    ModulatorSynth* getOwner() const noexcept { return owner; }
    ModuleBuilder& getModuleBuilder() noexcept { return moduleBuilder; }
    ScriptBaseMidiProcessor* getParentMidiProcessor() const noexcept { return parentMidiProcessor; }

private:
    /** The module lookups and the builder methods (ScriptingApiSynthModules.cpp). */
    void addModuleMethods();

    /** The timestamp of the current event of the parent MIDI processor, else 0. */
    int getBaseTime() const noexcept;

    /** t - the block length on the audio thread (not below 0); t elsewhere. */
    int applyAudioThreadStep (int t) const noexcept;

    bool isDeferred() const noexcept;

    /** Takes the id, stores the note-on and queues it; the id. */
    int queueArtificialNoteOn (OvraEvent& e);

    ModulatorSynth* owner;
    std::atomic<int> pressedKeyCount { 0 };
    std::atomic<juce::uint64> pressedKeys[2] = {};
    ScriptBaseMidiProcessor* parentMidiProcessor = nullptr;
    JavascriptMidiProcessor* scriptMidiProcessor = nullptr;
    std::atomic<bool> sustainState { false };
    ModuleBuilder moduleBuilder;
};
} // namespace ScriptingApi
} // namespace ovra
