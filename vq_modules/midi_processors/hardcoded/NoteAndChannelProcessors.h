#pragma once

#include "vq_core/data/Table.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptProcessor.h"

#include <array>
#include <atomic>

namespace ovra
{
/** Keeps the plug-in's MPE switch for a built-in processor that behaves differently in MPE mode.
    Registered after the first onInit (registerAtMpeData), removed by the destructor. */
class MpeModeFollower : public MpeListener
{
public:
    explicit MpeModeFollower (MainController* mc) : mpeMainController (mc) {}
    ~MpeModeFollower() override;

    /** Registers with the main controller's MPE data (message or loading thread). */
    void registerAtMpeData();

    void mpeModeChanged (bool isEnabled) override { mpeEnabled.store (isEnabled); }
    void mpeModulatorAssigned (MPEModulator*, bool) override {}
    void mpeDataReloaded() override {}

protected:
    std::atomic<bool> mpeEnabled { false };

private:
    MainController* mpeMainController;
    bool registered = false;
};

/** Monophonic legato: a new key ends the sounding note; releasing the newest key brings back the
    key pressed before it, once, with the released note's velocity. */
class LegatoProcessor : public HardcodedScriptProcessor
{
public:
    LegatoProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parent) : HardcodedScriptProcessor (mc, id, parent) {}

    static juce::Identifier getClassType() { return "LegatoWithRetrigger"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Legato with Retrigger"; }
    juce::String getDescription() const override { return "Enables monophonic mode and retriggers the pressed key if there was a key release. "; }

protected:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;

private:
    int lastNote = -1, lastEventId = -1, lastChannel = -1, retriggerNote = -1, retriggerChannel = -1, lastVelocity = 0;
};

/** Exchanges two controller numbers. */
class CCSwapper : public HardcodedScriptProcessor
{
public:
    CCSwapper (MainController* mc, const juce::String& id, ModulatorSynth* parent) : HardcodedScriptProcessor (mc, id, parent) {}

    static juce::Identifier getClassType() { return "CCSwapper"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "CC Swapper"; }
    juce::String getDescription() const override { return "Swaps two control change numbers."; }

protected:
    void onInit() override;
    void onController() override;

private:
    ScriptComponent* firstCC = nullptr;
    ScriptComponent* secondCC = nullptr;
};

/** Plays a note when a key is released, optionally quieter the longer it was held (the table maps
    the held time, scaled to "Time", to a gain). */
class ReleaseTriggerScriptProcessor : public HardcodedScriptProcessor,
                                      public MpeModeFollower
{
public:
    ReleaseTriggerScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parent)
        : HardcodedScriptProcessor (mc, id, parent), MpeModeFollower (mc) {}

    static juce::Identifier getClassType() { return "ReleaseTrigger"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Release Trigger"; }
    juce::String getDescription() const override { return "Allows release trigger functionality with a time variant decrease of the velocity. "; }

    /** The curve the release reads: the current table of "TimeTable" (the one it refers to, else
        its own, which is saved with it). Null only while that component is missing. */
    Table* getTimeTable() const;

    int getTimeIndex() const noexcept { return timeIndex; }

protected:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onControl (ScriptComponent* c, juce::var value) override;

private:
    ScriptComponent* timeAttenuate = nullptr;
    ScriptComponent* time = nullptr;
    ScriptingApi::Content::ScriptTable* timeTable = nullptr;

    juce::ReferenceCountedArray<ScriptingObjects::ScriptingMessageHolder> messageHolders;
    ScriptingObjects::ScriptingMessageHolder::Ptr sendHolder;
    juce::var sendHolderVar;
    std::array<double, 128> noteOnTimes {};
    float attenuationLevel = 1.0f;
    int timeIndex = 0;
};

/** While a key is held, every message of one controller plays that key, alternating over the two
    groups of a pair of a sampler's round-robin groups. */
class CCToNoteProcessor : public HardcodedScriptProcessor
{
public:
    CCToNoteProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parent) : HardcodedScriptProcessor (mc, id, parent) {}

    static juce::Identifier getClassType() { return "CC2Note"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MIDI CC to Note Generator"; }
    juce::String getDescription() const override { return "deprecated"; }

    int getCurrentPair() const noexcept { return currentPair; }

protected:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onController() override;
    void onControl (ScriptComponent* c, juce::var value) override;

private:
    ScriptComponent* bypassButton = nullptr;
    ScriptComponent* ccSelector = nullptr;
    int heldNote = -1, selectedController = 0, numGroups = 1, lastPair = 0, currentPair = 0;
    bool secondOfPair = false;
    juce::Random random;
};

/** Lets through only the notes and controllers of one MIDI channel, or of an MPE channel range. */
class ChannelFilterScriptProcessor : public HardcodedScriptProcessor,
                                     public MpeModeFollower
{
public:
    ChannelFilterScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parent)
        : HardcodedScriptProcessor (mc, id, parent), MpeModeFollower (mc) {}

    static juce::Identifier getClassType() { return "ChannelFilter"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MIDI Channel Filter"; }
    juce::String getDescription() const override { return "Filters messages that do not fit the given channel."; }

protected:
    void onInit() override;
    void onNoteOn() override { filter(); }
    void onNoteOff() override { filter(); }
    void onController() override { filter(); }
    void onControl (ScriptComponent* c, juce::var value) override;

private:
    void filter();

    ScriptComponent* channelNumber = nullptr;
    ScriptComponent* mpeStart = nullptr;
    ScriptComponent* mpeEnd = nullptr;
    int channel = 1;
    juce::BigInteger mpeChannels;
};

/** Moves notes and controllers to one MIDI channel. */
class ChannelSetterScriptProcessor : public HardcodedScriptProcessor
{
public:
    ChannelSetterScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parent) : HardcodedScriptProcessor (mc, id, parent) {}

    static juce::Identifier getClassType() { return "ChannelSetter"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MIDI Channel Setter"; }
    juce::String getDescription() const override { return "Changes the MIDI channel of every incoming message."; }

protected:
    void onInit() override;
    void onNoteOn() override { message->setChannel (channel); }
    void onNoteOff() override { message->setChannel (channel); }
    void onController() override { message->setChannel (channel); }
    void onControl (ScriptComponent* c, juce::var value) override;

private:
    ScriptComponent* channelNumber = nullptr;
    int channel = 1;
};

/** Mutes note-ons on request, optionally still letting the note-offs of sounding notes through. */
class MuteAllScriptProcessor : public HardcodedScriptProcessor
{
public:
    MuteAllScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parent) : HardcodedScriptProcessor (mc, id, parent) {}

    static juce::Identifier getClassType() { return "MidiMuter"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MidiMuter"; }
    juce::String getDescription() const override { return "Mutes the incoming note-on messages, but leaves everything else through."; }

protected:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onControl (ScriptComponent* c, juce::var value) override;

private:
    ScriptComponent* ignoreButton = nullptr;
    ScriptComponent* fixStuckNotesButton = nullptr;
    bool ignoreNotes = false, fixStuckNotes = false;
    juce::BigInteger activeNotes;
};
} // namespace ovra
