#pragma once

#include "scripting/engine/ScriptingObject.h"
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

private:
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
