#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/notification/updaters/SimpleTimer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{
class MainController;

namespace ScriptingObjects
{
/** A slider array a script owns ("SliderPackData"): 16 sliders when made, with the main
    controller's undo manager and pooled updater. Interface slider packs can show and edit it. */
class ScriptSliderPackData : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptSliderPackData>;

    static constexpr int initialNumSliders = 16;
    static constexpr int maxNumSliders = SliderPackData::maxNumSliders;

    ScriptSliderPackData (ScriptObjectOwner* owner, MainController* mc);

    juce::Identifier getObjectName() const override { return "SliderPackData"; }
    bool objectExists() const override { return true; }

    SliderPackData& getSliderPackData() noexcept { return data; }

    juce::String getDebugName() const override { return "SliderPackData"; }
    juce::String getDebugValue() const override { return juce::String (getNumSliders()); }

    /** One slider, with change notification and without undo; an index out of range is ignored. */
    void setValue (int sliderIndex, double value);

    /** 0 for an index out of range. */
    float getValue (int index) const;

    /** The first min(old, new) sliders keep their values, new ones are 1.0; 0 or less empties;
        more than maxNumSliders is held to it (the console says so). */
    void setNumSliders (int numSliders);
    int getNumSliders() const;

    /** Stores the range (the maximum is never below the minimum) and the step size; the values
        are not touched and nothing is notified. */
    void setRange (double minValue, double maxValue, double stepSize);

private:
    SliderPackData data;
};

/** A table curve a script owns ("TableData") with its 512-value lookup: the points (0, 0) and
    (1, 1), filled at construction. Interface tables can show and edit it. */
class ScriptTableData : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptTableData>;

    ScriptTableData (ScriptObjectOwner* owner, MainController* mc);

    juce::Identifier getObjectName() const override { return "TableData"; }
    bool objectExists() const override { return true; }

    Table& getTable() noexcept { return table; }

    juce::String getDebugName() const override { return "Table"; }
    juce::String getDebugValue() const override { return "Table"; }

    /** The curve at a normalised input: entry 0 for an input below 0 or NaN, the last entry from
        511/512 on, else the blend of the two nearest entries. Tells an owning table processor the
        read position and sends the pooled change message. Any thread, the audio thread included. */
    float getTableValueNormalised (double normalisedInput);

    void reset();
    void addTablePoint (float x, float y);
    void setTablePoint (int pointIndex, float x, float y, float curve);

    LookupTableProcessor::TableChangeBroadcaster& getBroadcaster() noexcept { return broadcaster; }

private:
    LookupTableProcessor::TableChangeBroadcaster broadcaster;
    SampleLookupTable table;
};

/** A script's own copy of an audio file from the pool ("AudioFile"): the audio, a playable range
    inside it, the file's sample rate and the pool reference it came from. Listeners hear of new
    content on the message thread and of playback-position changes on the UI updater's timer.
    A new object holds an empty buffer.

    The buffer is replaced as a whole (load, clear), so readers keep the one they took; buffers
    handed to scripts by getContent keep their audio alive the same way. */
class ScriptAudioFile : public ConstScriptingObject,
                        private juce::AsyncUpdater,
                        private PooledUIUpdater::SimpleTimer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptAudioFile>;

    /** The most channels a file may have: the ranged audio's channel table. */
    static constexpr int maxChannels = 16;

    struct RefCountedBuffer : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<RefCountedBuffer>;

        /** Points the ranged audio at start .. end of the whole audio (clamped into it). */
        void setRange (juce::Range<int> newRange);

        bool isEmpty = true;
        double sampleRate = 44100.0;
        juce::AudioSampleBuffer all;
        juce::AudioSampleBuffer ranged;
        juce::Range<int> range;
        float* channels[maxChannels] {};
        juce::String reference;

        /** The buffer that owns the audio when this one only views it (a new range of the same
            file); null when "all" owns its samples. */
        Ptr owner;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void contentChanged() = 0;
        virtual void playbackPositionChanged (double /*newPosition*/) {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit ScriptAudioFile (ScriptObjectOwner* owner);
    ~ScriptAudioFile() override;

    juce::Identifier getObjectName() const override;
    bool objectExists() const override { return true; }
    juce::String getDebugName() const override { return "AudioFile"; }
    juce::String getDebugValue() const override { return "AudioFile"; }

    RefCountedBuffer::Ptr getBuffer() const;
    juce::String getCurrentlyLoadedFile() const { return getBuffer()->reference; }

    /** 0 while the buffer is empty, else the length of the range. */
    int getNumSamples() const;
    double getSampleRate() const { return getBuffer()->sampleRate; }

    /** The playable part: the minimum kept inside the buffer, the maximum at least the minimum
        and at most the length. */
    static juce::Range<int> makeRange (int minimum, int maximum, int numSamples);

    /** Loads a pool reference into a new buffer; "" clears. The same reference again, a file the
        pool cannot load and a file of more than maxChannels channels leave the object as it was. */
    void loadFile (const juce::String& reference);

    /** Clamps into the file; a range that clamps to nothing clears the object. */
    void setRange (int minValue, int maxValue);

    /** One buffer per channel, viewing the range; each keeps the audio it views alive. */
    juce::var getContent() const;

    /** Every listener hears contentChanged on the message thread. */
    void update() { triggerAsyncUpdate(); }

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Written by the players that read the object; reported on the next timer tick. */
    void setPlaybackPosition (double position) noexcept { playbackPosition.store (position); }

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void clear();
    void swapBuffer (RefCountedBuffer::Ptr newBuffer);

    /** Registers or unregisters the position timer on the message thread: at once there, else
        from the next asynchronous update, since the updater's timer list is the message thread's
        and loads come from the scripting thread. */
    void setPositionTimerRunning (bool shouldRun);

    std::atomic<bool> positionTimerWanted { true };
    std::atomic<double> playbackPosition { 0.0 };
    double lastReportedPosition = 0.0;
    mutable juce::SpinLock bufferLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    RefCountedBuffer::Ptr buffer { new RefCountedBuffer() };
};
} // namespace ScriptingObjects
} // namespace ovra
