#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/data/SliderPackData.h"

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

    /** The first min(old, new) sliders keep their values, new ones are 1.0; 0 or less empties. */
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
    inside it and the file's sample rate. A new object holds an empty buffer. */
class ScriptAudioFile : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptAudioFile>;

    /** The loaded audio; replaced as a whole, so readers keep the one they took. */
    struct RefCountedBuffer : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<RefCountedBuffer>;

        bool isEmpty = true;
        double sampleRate = 44100.0;
        juce::AudioSampleBuffer all;
        juce::Range<int> range;
    };

    explicit ScriptAudioFile (ScriptObjectOwner* owner);

    juce::Identifier getObjectName() const override;
    bool objectExists() const override { return true; }

    RefCountedBuffer::Ptr getBuffer() const;

    /** 0 while the buffer is empty, else the length of the range. */
    int getNumSamples() const;
    double getSampleRate() const { return getBuffer()->sampleRate; }

    /** The playable part: the minimum kept inside the buffer, the maximum at least the minimum
        and at most the length. */
    static juce::Range<int> makeRange (int minimum, int maximum, int numSamples);

    /** Sets the playable part of the loaded audio (a new buffer object; readers keep theirs). */
    void setRange (int minimum, int maximum);

private:
    mutable juce::SpinLock bufferLock;
    RefCountedBuffer::Ptr buffer { new RefCountedBuffer() };
};
} // namespace ScriptingObjects
} // namespace ovra
