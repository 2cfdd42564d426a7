#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <limits>
#include <memory>

namespace juce
{
class AudioFormatManager;
class AudioFormatReader;
} // namespace juce

namespace ovra
{
/** The one way the engine opens audio files that come from outside (samples, pool files, script
    objects, node files): every reader is made here, so no header is trusted on one path that
    another path checks.

    An audio header is a set of claims: channels, rate, a length, chunk sizes and counts of
    markers. Readers allocate and loop by those claims (a WAV's data chunk of 0xFFFFFFF0 bytes in a
    4 KB file becomes an 8 GB preload; 65,535 markers make a metadata walk quadratic), so before a
    reader is made the container's chunks are walked within the bytes present, and once it is made
    its sizes are held to the bytes present and to the bounds below. A refusal answers why, without
    the file's name (the caller names it); nothing is allocated by the claims of a refused file.

    Any thread but the audio thread (files are touched); nothing throws. */
namespace AudioFileCheck
{
/** The most channels an audio file may have. */
constexpr int maxChannels = 64;

/** The most frames a file may hold: the engine indexes samples with int. */
constexpr juce::int64 maxFrames = std::numeric_limits<int>::max();

/** Sample rates outside this range are no audio (8 x 192 kHz is the top). */
constexpr double minSampleRate = 1.0;
constexpr double maxSampleRate = 1536000.0;

/** Top-level chunks of a RIFF, RF64 or AIFF file; real files have a dozen. */
constexpr int maxChunks = 1024;

/** Markers, cue points, labels, comments and loops of a file, all kinds together. */
constexpr int maxMarkers = 1024;

/** Compressed formats (FLAC, Ogg, the lossless codec) cannot pack more frames than this into a
    byte: a FLAC frame of 65,535 constant samples takes at least 8 bytes. */
constexpr juce::int64 maxCompressedFramesPerByte = 8192;

/** Samples beyond this magnitude (or not finite) are no audio: a file that holds one is refused. */
constexpr float maxSampleMagnitude = 16.0f;

/** The most memory one whole-file load may take (a pool's audio file, a script's buffer, an
    impulse, a sample preloaded whole), as 32-bit float samples of every channel. A valid file can
    claim far more than a machine holds (2^30 frames of silence pack into a 252 KB FLAC), so the
    claim is checked before the buffer is taken. */
constexpr juce::int64 maxWholeLoadBytes = (juce::int64) 1 << 30;

/** Whether numFrames frames of numChannels float channels fit maxWholeLoadBytes; the refusal
    gives both sizes. */
juce::Result checkWholeLoad (juce::int64 numChannels, juce::int64 numFrames);

/** Walks the chunks of a RIFF, RF64 or AIFF stream (other streams pass) within the bytes
    present: at most maxChunks chunks, each inside the file, marker and loop counts within their
    chunk and maxMarkers. The stream's position is restored. */
juce::Result checkContainer (juce::InputStream& stream);

/** Whether a reader's sizes can be true: 1..maxChannels channels, a rate within the bounds, and
    a length within maxFrames that the bytes present can hold (one frame of channels x bytes per
    sample for each frame of WAV and AIFF, maxCompressedFramesPerByte for other formats). */
juce::Result checkHeader (const juce::AudioFormatReader& reader, juce::int64 bytesPresent);

/** Whether every sample is finite and within maxSampleMagnitude; the first that is not is
    named. */
juce::Result checkSamples (const juce::AudioBuffer<float>& buffer, int numSamples);

/** Why a file named by outside data can't be read as a file ("does not exist", "is a folder",
    "is not a regular file"), or an empty text for a regular file. */
juce::String whyNotReadable (const juce::File& file);

/** A reader over the stream after checkContainer and checkHeader; the stream is owned and
    deleted in every case. Null with problem set when no format reads it or a check refuses. */
std::unique_ptr<juce::AudioFormatReader> openStream (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> stream,
                                                     juce::String& problem);

/** openStream over a regular file (a FIFO, device, folder or a missing file is refused without
    being opened). */
std::unique_ptr<juce::AudioFormatReader> openFile (juce::AudioFormatManager& formats, const juce::File& file, juce::String& problem);
} // namespace AudioFileCheck

/** The most channels an audio file of a pool may have. */
constexpr int maxAudioFileChannels = AudioFileCheck::maxChannels;
} // namespace ovra
