#pragma once

#include "pools/AudioFileCheck.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace juce
{
class AudioFormatManager;
class AudioFormatReader;
class Image;
} // namespace juce

namespace ovra
{
/** The additional data of every audio-file entry, and so the first four properties of its item in
    a pool data file. */
namespace AudioFileMetadataIds
{
inline const juce::Identifier SampleRate ("SampleRate");
inline const juce::Identifier LoopEnabled ("LoopEnabled");
inline const juce::Identifier LoopStart ("LoopStart");
inline const juce::Identifier LoopEnd ("LoopEnd");
} // namespace AudioFileMetadataIds

/** Reads a whole audio file into buffer and its sample rate and loop points into *metadata (an
    object; an existing one is written into). The stream is owned from then on (it is deleted in
    every case). Data no reader accepts, whose container or header AudioFileCheck refuses, or
    whose samples are not finite or beyond +-16, leaves buffer and metadata unchanged; the answer
    says why.

    Loops: an AIFF sustain loop counts when its play mode ("Loop0Type") is forward (1) or
    forward/backward (2) and its two markers differ; a WAV loop when its points differ and its end
    is not 0. Loop points are clamped to the file's length. */
juce::Result loadAudioFileWithMetadata (juce::AudioFormatManager& formats, juce::InputStream* stream, juce::int64 hashCode,
                                        juce::AudioBuffer<float>& buffer, juce::var* metadata);

/** Decodes an image through the checked image reader, adds it to juce::ImageCache under the hash
    code, writes "Size" and, for even sizes, "Non-retina size: " into *metadata, and deletes the
    stream. A damaged or unknown image gives a null image (nothing cached, no metadata) and fails
    with the reason. */
juce::Result loadImageFromStream (juce::InputStream* stream, juce::int64 hashCode, juce::Image& image, juce::var* metadata);

/** "Size" ("100 px x 50 px") and, when both sides are even, "Non-retina size: " for half of them,
    written into *metadata (an existing object is kept). */
void setImageMetadata (const juce::Image& image, juce::var* metadata);

/** "ID", "Round Robin Groups", "Sample Mode" ("Monolith" for "SaveMode" 2, else "Single
    files"), "Mic Positions" and "Samples" (the number of samples) of a sample map. */
void setSampleMapMetadata (const juce::ValueTree& map, juce::var& metadata);

/** The object a var holds, or a new one stored in it. */
juce::DynamicObject* getOrCreateMetadataObject (juce::var& metadata);
} // namespace ovra
