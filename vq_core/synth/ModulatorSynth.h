#pragma once

#include "vq_core/data/FixedUnorderedList.h"
#include "vq_core/data/RoutableProcessor.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/modulation/BufferedChain.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/processor/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace ovra
{

class EffectProcessorChain;
class MidiProcessorChain;
class ModulatorSynthSound;
class ModulatorSynthVoice;

/** The base of every sound generator of the processor tree (the containers, the synthesisers, the
    sampler). It joins the voices and sounds of juce::Synthesiser with the processor interface and
    the channel routing. It owns four internal chains (MIDI processors, gain modulation, pitch
    modulation, effects), its own event buffer and internal render buffer, and the bookkeeping of
    its sounding voices. Per block it turns events into voice starts, note-offs, pedal changes and
    fades (found by event id, not by note number), limits the number of sounding voices by fading
    out the oldest, renders its voices with modulation and effects and adds the result, with gain
    and balance, into its parent's buffer.

    Concrete classes add their voices (in index order) and sounds in their constructor and then
    call finaliseModulationChains() once.

    Threads: construction, restore, prepareToPlay and the attribute setters run on the message or
    a loading thread (prepareToPlay under the audio lock when on air); the render, the event
    handling and the voice operations run on the audio thread and never allocate. Gain, balance,
    kill fade time, timers and the suspended flag are atomics. */
class ModulatorSynth : public juce::Synthesiser,
                       public Processor,
                       public RoutableProcessor
{
public:
    class Documentation;

    /** Chooses the sounds of a note-on instead of the plain scan over all sounds. */
    class SoundCollectorBase
    {
    public:
        virtual ~SoundCollectorBase() = default;
        virtual void collectSounds (const OvraEvent& noteOn, FixedUnorderedList<ModulatorSynthSound*, 256>& soundsToStart) = 0;
    };

    enum Parameters
    {
        Gain = 0,
        Balance,
        VoiceLimit,
        KillFadeTime,
        numModulatorSynthParameters
    };

    enum EditorStates
    {
        OverviewFolded = Processor::numEditorStates,
        MidiProcessorShown,
        GainModulationShown,
        PitchModulationShown,
        EffectChainShown,
        numModulatorSynthEditorStates
    };

    enum InternalChains
    {
        MidiProcessor = 0,
        GainModulation,
        PitchModulation,
        EffectChain,
        numInternalChains
    };

    static constexpr int maxVoices = 256;
    static constexpr int numTimerSlots = 4;
    /** The clock exponent that switches the transport grid off. */
    static constexpr int clockOff = 4095;

    using VoiceList = FixedUnorderedList<ModulatorSynthVoice*, maxVoices>;
    using SoundList = FixedUnorderedList<ModulatorSynthSound*, maxVoices>;

    ModulatorSynth (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSynth() override;

    // ------------------------------------------------------------------------ juce::Synthesiser

    /** Builds a NoteOn event (value = velocity x 127) and starts it. Audio thread. */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    // ------------------------------------------------------------------- sound-generator interface

    /** The sounding voices minus those waiting to leave the active list. Reads the voice lists the
        audio thread changes: call it on the audio thread or under the audio lock. */
    virtual int getNumActiveVoices() const;

    /** Renders one block into the parent's buffer (adds, never overwrites). Audio thread. */
    virtual void renderNextBlockWithModulators (juce::AudioSampleBuffer& output, OvraEventBuffer& events);

    /** Before the voices of one segment: block values of the modulation chains, per-segment
        preparation of the voice effects. */
    virtual void prepareSegment (int startSample, int numSamples);

    /** Writes the left and right output level values from the internal buffer. */
    virtual void updateOutputPeaks (int numSamples);

    /** Runs before each handled event: timers stop on AllNotesOff; chains and effects see it. */
    virtual void preEventCallback (const OvraEvent& e);

    /** Voice-start work of the chains and effects. */
    virtual void notifyVoiceStart (int voiceIndex, const OvraEvent& e);

    /** Every voice reset at once, then the master-effect tails killed (audio lock when on air). */
    void resetAllVoices() noexcept override;

    /** Every sounding voice fades out; the master effects fade out. */
    void killAllVoices() noexcept override;

    /** False while suspended, or when no voice sounds and no effect tail is left. */
    bool isRenderingNeeded() const noexcept override;

    /** Channel, note and velocity (0..1) tests of the sound. */
    virtual bool soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity);

    /** Fills the sounds-to-start list for a note-on and returns its count. */
    virtual int collectSoundsToBeStarted (const OvraEvent& e);

    /** Releases every voice started by the event's id on its channel (pedals permitting). */
    virtual void handleNoteOff (const OvraEvent& e);

    /** Gives a new empty sound generator its default gain envelope ("DefaultEnvelope"). */
    virtual void addProcessorsWhenEmpty();

    virtual void clearInternalBuffer();

    /** A voice playing the same note on the same channel was hit again: it fades out when
        retriggered notes are killed. */
    virtual void handleRetriggeredNote (ModulatorSynthVoice* voice);

    /** A synthesiser whose voice count must equal that of the group holding it (a streaming
        sampler, whose voices own their streaming buffers) answers its voice count; others -1. */
    virtual int getGroupMatchedVoiceAmount() const noexcept { return -1; }
    virtual void setGroupMatchedVoiceAmount (int) {}

    /** Whether the synthesiser's own retrigger handling (rather than the kill flag) should end a
        retriggered voice when it is a group's FM carrier. */
    virtual bool handlesRetriggersOfGroupVoices() const noexcept { return false; }

    /** Makes room for numNeeded voices under the effective voice limit; true when a voice was
        killed. */
    virtual bool killVoicesForNewNotes (int numNeeded);

    /** Called once at the end of every concrete constructor, after the voices and sounds. */
    void finaliseModulationChains();

    // --------------------------------------------------------------------------------- Processor

    ProcessorDocumentation* createDocumentation() const override;
    float getAttribute (int attributeIndex) const override;
    float getDefaultValue (int attributeIndex) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int attributeIndex, float newValue) override;
    const Processor* getChildProcessor (int processorIndex) const override;
    Processor* getChildProcessor (int processorIndex) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }
    juce::Colour getColour() const override;
    void setBypassed (bool shouldBeBypassed, juce::NotificationType notifyChangeHandler = juce::sendNotification) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    double getSampleRate() const noexcept override { return Processor::getSampleRate(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    // ------------------------------------------------------------------------ RoutableProcessor

    void sourceChannelCountChanged() override;
    void destinationChannelCountChanged() override;

    // -------------------------------------------------------------------------------- attributes

    void setBalance (float newBalance);
    void setVoiceLimit (int newVoiceLimit);
    void setKillFadeTime (double fadeTimeMilliseconds);

    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    float getBalance() const noexcept { return balance.load (std::memory_order_relaxed); }
    float getLeftBalanceGain() const noexcept { return leftBalanceGain.load (std::memory_order_relaxed); }
    float getRightBalanceGain() const noexcept { return rightBalanceGain.load (std::memory_order_relaxed); }
    int getVoiceLimit() const noexcept { return voiceLimit.load(); }
    int getEffectiveVoiceLimit() const noexcept { return effectiveVoiceLimit.load(); }
    float getKillFadeTime() const noexcept { return killFadeTime.load (std::memory_order_relaxed); }

    /** The factor of the kill fade: a killed voice falls by 60 dB within the kill fade time. At
        least one step, also before a sample rate is known. */
    static float calculateKillFadeFactor (double fadeTimeMilliseconds, double sampleRate) noexcept;

    /** The share of the voice limit that counts, from the device type and the voice-amount
        multiplier setting (1, 2, 4, 8; anything else counts as 1). */
    static float getVoiceLimitFactor (int deviceType, int voiceAmountMultiplier) noexcept;

    /** The sample offset of the transport grid line (every 2^-exponent quarter notes) that falls
        into a block starting at ppq, or -1; gridIndex becomes the grid index at the block start
        when a line falls into the block. A tempo that is not above 0 counts as 120. */
    static int calculateClockGridOffset (double ppq, double bpm, double sampleRate, int numSamples, int exponent, int& gridIndex) noexcept;

    /** The SongPosition event of the grid: number = offset & 127, value = (offset >> 7) & 127. */
    static OvraEvent createSongPositionEvent (int offset) noexcept;

    // ---------------------------------------------------------------------------- internal chains

    ModulatorChain::BufferedChain& getGainChain() noexcept { return modChains[0]; }
    ModulatorChain::BufferedChain& getPitchChain() noexcept { return modChains[1]; }
    ModulatorChain::BufferedChainList& getModulationChains() noexcept { return modChains; }
    ModulatorChain* getGainModulatorChain() const noexcept { return gainChain; }

    /** For voices inside calculateBlock: one pitch factor per sample of the segment (the pitch
        modulation with the pitch fade multiplied in), or null when the pitch is constant (then
        uptimeDelta already holds it). */
    const float* getPitchValues (int startSample) noexcept;

    ModulatorChain* getPitchModulatorChain() const noexcept { return pitchChain; }
    EffectProcessorChain* getEffectChain() const noexcept { return effectChain.get(); }
    MidiProcessorChain* getMidiProcessorChain() const noexcept { return midiProcessorChain.get(); }

    void setChainDisabled (int childIndex, bool shouldBeDisabled);
    bool isChainDisabled (int childIndex) const { return disabledChains[childIndex]; }
    bool isEffectChainDisabled() const { return disabledChains[EffectChain]; }

    // ------------------------------------------------------------------------- events and voices

    /** One event between two segments of the render (audio thread). */
    void handleEvent (const OvraEvent& e);

    /** Starts the sounds a note-on matches on free voices (audio thread). */
    void noteOn (const OvraEvent& e);

    int getNumFreeVoices() const noexcept;

    /** Called by a voice that reset itself; it leaves the active list at the next purge. */
    void addToPendingRemoval (ModulatorSynthVoice* v) noexcept;
    bool isLastStartedVoice (const ModulatorSynthVoice* v) const noexcept { return v == lastStartedVoice; }
    ModulatorSynthVoice* getLastStartedVoice() const noexcept { return lastStartedVoice; }

    const VoiceList& getActiveVoices() const noexcept { return activeVoices; }

    /** The voice at an index as a sound-generator voice, or null. */
    ModulatorSynthVoice* getSynthVoice (int voiceIndex) const noexcept;

    void setVoiceGainValue (int voiceIndex, float gainValue);
    void setVoicePitchValue (int voiceIndex, double pitchValue);
    void addVolumeFade (int eventId, int fadeTimeMilliseconds, float targetGain);
    void addPitchFade (int eventId, int fadeTimeMilliseconds, double targetPitchFactor);

    /** A free voice for the sound (channel 1, no stealing), or null. */
    ModulatorSynthVoice* getFreeVoice (juce::SynthesiserSound* s, int midiNoteNumber);

    /** Voices, lists and the last started voice gone (audio lock when on air). */
    void deleteAllVoices();

    // ------------------------------------------------------------- driven by a group synthesiser

    /** The sounds the last collectSoundsToBeStarted chose. */
    const SoundList& getSoundsToBeStarted() const noexcept { return soundsToBeStarted; }

    /** Starts a voice on behalf of the group synthesiser that owns this one: the start time,
        the start event (its start offset raised by extraStartOffset; its gain and detune left to
        the group's voice), the chains' voice start and the voice itself. The voice may stay idle when this sound generator refuses to start it.
        Audio thread. */
    void startVoiceForGroup (ModulatorSynthVoice* v, ModulatorSynthSound* s, const OvraEvent& e, int extraStartOffset) noexcept;

    /** The voice's modulation for a segment: its chains' values and its uptime delta. The render
        does it before each voice; a group synthesiser does it for the voices it drives. */
    void calculateVoiceModulation (ModulatorSynthVoice* v, int startSample, int numSamples) noexcept;

    /** The pitch factors the voice of the last calculateVoiceModulation reads, writable, or null
        when its pitch is constant. */
    float* getWritablePitchValues (int startSample) noexcept;

    /** Makes that voice read its pitch factors from the pitch scratch buffer, which it returns
        (content undefined). Only for a voice whose pitch is constant. */
    float* usePitchScratchBuffer (int startSample) noexcept;

    /** The voices that reset themselves leave the active list. */
    void purgePendingVoices() noexcept;

    // ------------------------------------------------------------------------------------ timers

    void startTimer (int timerIndex, double intervalSeconds, int offsetSamples);

    /** Restarts a timer from the exact time of its tick being handled now, not from the tick's
        place on the block's raster: a timer restarted from every tick (a step sequencer changing
        its step length) then keeps the musical time instead of losing the rounding at each step. */
    void restartTimerFromTick (int timerIndex, double intervalSeconds);

    /** After the MIDI chain handled the event at that index of the buffer: places the next tick
        of every slot that has none waiting in the buffer when it falls inside this block, after
        that event. Any event may have started, restarted or stopped a timer (a key that starts a
        sequence, a tick that restarts its own timer), so its first tick can lie in this very block;
        a restart or stop drops the tick of its slot that still waited. */
    void placeTimerEventsAfter (OvraEventBuffer& buffer, int index, int numSamples) noexcept;

    void stopTimer (int timerIndex);
    double getTimerInterval (int timerIndex) const noexcept;
    int getFreeTimerSlot() const noexcept;

    // ------------------------------------------------------------------------------------- state

    /** While suspended the sound generator renders nothing; its voices keep their state. */
    void setSuspended (bool shouldBeSuspended) noexcept { suspended.store (shouldBeSuspended); }
    bool isSuspended() const noexcept { return suspended.load(); }

    void setKillRetriggeredNotes (bool shouldKill) noexcept { killRetriggeredNotes = shouldKill; }
    /** One grid line of transport events every 2^-exponent quarter notes; clockOff for none. */
    void setClockExponent (int newExponent) noexcept { clockExponent = newExponent; }
    int getClockExponent() const noexcept { return clockExponent; }

    void setOutputLevels (float left, float right) noexcept;

    /** The group synthesiser this sound generator belongs to, or null. */
    void setGroup (ModulatorSynth* owningGroup) noexcept { group = owningGroup; }
    ModulatorSynth* getGroup() const noexcept { return group; }

    void setIconColour (juce::uint32 argb) noexcept { iconColour = argb; }
    juce::uint32 getIconColour() const noexcept { return iconColour; }

    void setSoundCollector (SoundCollectorBase* newCollector) { soundCollector.reset (newCollector); }

    const OvraEventBuffer& getEventBuffer() const noexcept { return eventBuffer; }
    const juce::AudioSampleBuffer& getInternalBuffer() const noexcept { return internalBuffer; }
    bool hadEventsInThisBlock() const noexcept { return hasEvents; }

    /** True when this is the main controller's root chain. */
    bool isRootChain() const noexcept;

    /** The colour scheme and highlight colour new sound generators and headers use. */
    static constexpr juce::uint32 defaultHighlightColour = 0xff90ffb1;

protected:
    /** A voice that is already fading out goes first; otherwise the choice of juce::Synthesiser. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* s, int midiChannel, int midiNoteNumber) const override;

    /** The event preparation of a block: own copy of the events, timer and transport events, MIDI chain,
        raster alignment. Shared with the containers. */
    void prepareEventBuffer (OvraEventBuffer& parentEvents, int numSamples);

    /** Monophonic gain over the internal buffer, then the effects of the segment. */
    void finishSegment (int startSample, int numSamples);

    /** The level value of one channel: max of |min| and |max|. */
    static float getPeak (const juce::AudioSampleBuffer& b, int channel, int numSamples) noexcept;

    /** Adds each source channel into its matrix destination with the left gain (even channels) or
        the right gain (odd ones), then hands the level values to the matrix when it wants them. */
    void mixThroughMatrix (const juce::AudioSampleBuffer& source, juce::AudioSampleBuffer& output,
                           int numSamples, float leftGain, float rightGain) noexcept;

    ModulatorChain::BufferedChainList modChains;
    std::unique_ptr<SoundCollectorBase> soundCollector;
    OvraEventBuffer eventBuffer;
    juce::AudioSampleBuffer internalBuffer { 2, 0 };
    juce::AudioSampleBuffer gainBuffer { 1, 0 };
    juce::AudioSampleBuffer pitchBuffer { 1, 0 };

    ModulatorChain* gainChain = nullptr;
    ModulatorChain* pitchChain = nullptr;
    std::unique_ptr<MidiProcessorChain> midiProcessorChain;
    std::unique_ptr<EffectProcessorChain> effectChain;
    juce::BigInteger disabledChains;

    VoiceList activeVoices;
    SoundList soundsToBeStarted;
    VoiceList pendingRemoveVoices;

    bool finalised = false;
    ModulatorSynthVoice* lastStartedVoice = nullptr;
    bool needsGainEnvelope = true;
    bool pitchBufferWasFilled = false;
    /** Set by containers: their voice effects run once per segment on the summed signal. */
    bool monophonicVoiceEffects = false;

    /** Fades out (or resets) the oldest voice and the voices its event started; the number of
        voices it stopped. */
    int killVoice (bool fadeOut);

private:
    void renderSegment (int startSample, int numSamples);
    void addTimerEvents (int numSamples) noexcept;
    bool placeTimerEvent (int slot, OvraEventBuffer& buffer, double uptime, int numSamples, int firstIndex) noexcept;
    void startTimerFrom (int slot, double interval, double startTime);
    void addTransportEvents (int numSamples) noexcept;
    bool isTimerDue (int slot, double uptime, int numSamples) const noexcept;
    void startVoiceWithSound (ModulatorSynthVoice* v, ModulatorSynthSound* s, const OvraEvent& e);

    juce::uint32 iconColour = defaultHighlightColour;
    int clockExponent = clockOff;
    int lastClockCounter = 0;
    // Set on the message thread, read by the render at each note-on.
    std::atomic<int> voiceLimit { 64 };
    std::atomic<int> effectiveVoiceLimit { 64 };
    bool killRetriggeredNotes = true;

    std::atomic<double> timerIntervals[numTimerSlots];
    std::atomic<double> nextTimerCallbackTimes[numTimerSlots];
    double tickTimes[numTimerSlots] = {}; // exact uptime of each slot's last placed tick (audio thread)
    bool tickWaiting[numTimerSlots] = {};  // a placed tick the MIDI chain has not handled yet (audio thread)
    std::atomic<bool> timerChanged[numTimerSlots]; // started, restarted or stopped since the last look

    ModulatorSynth* group = nullptr;
    bool hasEvents = false;
    bool lastTransportState = false;

    std::atomic<float> gain { 0.25f };
    std::atomic<float> balance { 0.0f };
    std::atomic<float> leftBalanceGain { 1.0f };
    std::atomic<float> rightBalanceGain { 1.0f };
    std::atomic<float> killFadeTime { 20.0f };
    std::atomic<bool> suspended { false };
    bool timersInUse = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSynth)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynth)
};

} // namespace ovra
