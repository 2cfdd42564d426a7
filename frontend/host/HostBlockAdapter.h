#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{
/** Turns the host's blocks of any length into blocks the engine accepts: at most 512 samples, a
    multiple of 8. Normal hosts get the carry scheme (a block that is not a multiple of 8 is rendered
    rounded up and the surplus is given to the host with its next block; longer blocks are cut into
    pieces of 512 and a multiple of 8); the ring-buffer host type gets fixed internal blocks through
    an input and an output ring, one internal block late, which is reported as latency.

    The engine is prepared for the largest block either scheme can hand it, whatever size the host
    announced, so a host that sends blocks longer or shorter than it announced is still rendered in
    full.

    Host events are placed on the engine's 8-sample grid here, at the first step at or after their
    place on the host's timeline (never earlier, at most 7 samples later). An event whose step lies
    beyond the block being rendered waits for the next one. So the audio does not depend on how the
    host cuts its blocks: any sequence of host blocks gives the same samples as one long render.

    Threads: `prepareToPlay` on the host's preparing thread, `processBlock` on the audio thread; the
    host never calls both at once, so the adapter takes no locks. `processBlock` never allocates
    unless a block carries more MIDI than the reserve, which holds the most a VST 3 host passes in
    one block (2,048 three-byte events) twice over. */
class HostBlockAdapter
{
public:
    /** What the adapter drives: the engine's preparation and processing entries. */
    struct Engine
    {
        virtual ~Engine() = default;
        virtual void prepareEngine (double sampleRate, int blockSize) = 0;
        /** True when the engine is already prepared with exactly these values. */
        virtual bool isEnginePreparedWith (double sampleRate, int blockSize) const = 0;
        virtual void processEngineBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept = 0;
        /** While above 0, events after this position rounded down to a multiple of 8 are moved there. */
        virtual void setEventPositionLimit (int limit) noexcept = 0;
        /** Tells the host how late the output is; called only when the value changes. */
        virtual void setLatencySamples (int latency) = 0;
    };

    static constexpr int maxEngineBlock = 512;
    static constexpr int engineStep = 8;
    static constexpr int ringBufferHostType = 19;
    static constexpr int maxRingInternalBlock = 256;
    static constexpr int hostBlocksPerRing = 3;
    /** A VST 3 host passes at most 2,048 events a block; a three-byte event takes 9 bytes in a
        MIDI buffer. Twice that: the events of one host block and those still waiting from the last. */
    static constexpr int maxHostEventsPerBlock = 2048;
    static constexpr int midiReserveBytes = 2 * maxHostEventsPerBlock * 9;
    /** A ring holds the events of as many host blocks as it holds samples, and one more. */
    static constexpr int ringMidiReserveBytes = (hostBlocksPerRing + 1) * maxHostEventsPerBlock * 9;
    static constexpr int numCarriedChannels = 2;

    /** The host type of the running host: `ringBufferHostType` for the host whose executable name
        begins with "FL" or contains "ilbridge.", 0 for every other host. */
    static int detectHostType();
    static int hostTypeForExecutable (const juce::String& executableFileName);

    HostBlockAdapter (Engine& engine, int hostType);

    void prepareToPlay (double sampleRate, int samplesPerBlock);
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept;

    int getHostType() const noexcept { return hostType; }
    int getInternalBlockSize() const noexcept { return internalBlockSize; }
    int getRingCapacity() const noexcept { return inputRing.capacity; }
    int getCarriedCount() const noexcept { return carriedCount; }
    /** Host events already received that the engine has not been handed yet. */
    int getNumPendingEvents() const noexcept { return pendingMidi.getNumEvents(); }

    /** Two channels of audio and one MIDI buffer over the same circular time line. */
    struct RingBuffer
    {
        void create (int capacity);
        /** Returns false when more was written than the ring holds (never past its storage). */
        bool write (const juce::AudioSampleBuffer& source, int sourceStart, int numSamples) noexcept;
        /** Returns false when more was read than was written. */
        bool read (juce::AudioSampleBuffer& dest, int destStart, int numSamples) noexcept;
        /** Adds the events of `source` [sourceStart, sourceStart + numSamples) at the MIDI write position. */
        void writeMidi (const juce::MidiBuffer& source, int sourceStart, int numSamples) noexcept;
        /** Moves the events of the next numSamples positions into `dest`, rebased to 0. */
        void readMidi (juce::MidiBuffer& dest, int numSamples) noexcept;
        /** Advances the write side over silence (the head start of the output ring). */
        void skipAhead (int numSamples) noexcept;

        int capacity = 0;
        int available = 0;
        int audioReadPos = 0, audioWritePos = 0;
        int midiReadPos = 0, midiWritePos = 0;
        juce::AudioSampleBuffer audio;
        juce::MidiBuffer midi, midiScratch;

    private:
        /** Removes the events at positions [start, start + numSamples) without giving up storage
            (juce::MidiBuffer::clear with a range shrinks it once less than half is in use). */
        void clearMidiRange (int start, int numSamples) noexcept;
    };

private:
    /** Queues the events of `source` in [sourceStart, sourceStart + numSamples); position
        sourceStart lies `shift` samples from the start of the next engine block. */
    void queueEvents (const juce::MidiBuffer& source, int sourceStart, int numSamples, int shift) noexcept;
    /** Renders one engine block (a multiple of 8) with the queued events that fall inside it;
        realSamples below the length marks a padded block. */
    void renderEngineBlock (juce::AudioSampleBuffer& block, int realSamples) noexcept;
    void processRingChunk (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int offset, int numSamples) noexcept;
    void processCarried (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept;
    int giveCarried (juce::AudioSampleBuffer& buffer, int numSamples) noexcept;

    Engine& engine;
    const int hostType;

    RingBuffer inputRing, outputRing;
    int largestHostBlock = 0;
    int internalBlockSize = 0;
    int reportedLatency = -1;
    juce::AudioSampleBuffer renderBuffer;
    juce::MidiBuffer renderMidi;
    juce::MidiBuffer pendingMidi, pendingScratch;

    float carried[numCarriedChannels][engineStep] {};
    int carriedCount = 0;
    float carryRender[numCarriedChannels][maxEngineBlock] {};
};
} // namespace ovra
