#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace zorv
{
/** Development aids: write a float buffer to a WAV file in the dump folder, and load an audio
    file while measuring how fast it decodes. Never used while the plug-in plays; call from any
    one thread (they touch files). */
struct CodecDebug
{
    /** The folder dumps go to (default: "ovra_codec_dumps" in the system's temporary folder). */
    static juce::File getDumpFolder();
    static void setDumpFolder (const juce::File& folder);

    /** Writes all channels of the buffer as a 16-bit, 44.1 kHz WAV file. An empty name picks the
        first free "dump.wav", "dump2.wav", ... in the dump folder; a relative name lies in the dump
        folder; an absolute path is used as it is. A name that resolves outside the dump folder is
        refused. The file is written to a temporary file and moved into place. Returns the file
        written, or a default File when refused or on failure. */
    static juce::File dumpBuffer (const juce::AudioBuffer<float>& buffer, const juce::String& fileName);

    /** Reads the whole file with JUCE's basic formats, stores the decoding speed (times real
        time) and logs it. Throws a juce::String when the file is missing or cannot be opened. */
    static juce::AudioBuffer<float> benchmarkDecoding (const juce::File& file, double& realtimeFactor);

    /** (length / rate) / (elapsed ms / 1000). */
    static double computeRealtimeFactor (juce::int64 lengthInSamples, double sampleRate, double elapsedMilliseconds) noexcept;
    /** "PCM Decoding Performance: <factor, one decimal>x realtime". */
    static juce::String formatPerformanceMessage (double realtimeFactor);

    /** Where a dump of that name would go; a default File when the name is refused. */
    static juce::File resolveDumpTarget (const juce::String& fileName);
};
} // namespace zorv
