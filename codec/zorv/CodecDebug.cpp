/*
 * Writes float buffers to WAV files in one dump folder and measures how fast an audio file
 * decodes. A dump goes through resolveDumpTarget, then a temporary file, then a move into place.
 * The folder setting is shared between threads and is read and replaced under one lock; the rest
 * works on local objects.
 */
#include "codec/zorv/CodecDebug.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zorv
{
namespace
{
juce::CriticalSection dumpFolderLock;

juce::File& dumpFolderSetting()
{
    static juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovra_codec_dumps");
    return folder;
}
} // namespace

juce::File CodecDebug::getDumpFolder()
{
    const juce::ScopedLock sl (dumpFolderLock);
    return dumpFolderSetting();
}

void CodecDebug::setDumpFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (dumpFolderLock);
    dumpFolderSetting() = folder;
}

juce::File CodecDebug::resolveDumpTarget (const juce::String& fileName)
{
    // Read once, so the name is built and checked against the same folder even if setDumpFolder
    // runs meanwhile.
    const auto folder = getDumpFolder();
    juce::File target;

    if (juce::File::isAbsolutePath (fileName))
    {
        target = juce::File (fileName);
    }
    else if (fileName.isEmpty())
    {
        target = folder.getChildFile ("dump.wav");

        for (int i = 2; target.exists(); ++i)
            target = folder.getChildFile ("dump" + juce::String (i) + ".wav");
    }
    else
    {
        // Subfolders work with either slash. A name such as "../x.wav" is resolved here, so the
        // check below sees where it leads and refuses it.
        target = folder.getChildFile (fileName.replaceCharacter ('\\', '/'));
    }

    // Dumps stay inside their folder, whatever the name says.
    if (! target.isAChildOf (folder))
        return {};

    return target;
}

juce::File CodecDebug::dumpBuffer (const juce::AudioBuffer<float>& buffer, const juce::String& fileName)
{
    const auto target = resolveDumpTarget (fileName);

    if (target == juce::File() || buffer.getNumChannels() == 0)
        return {};

    if (! target.getParentDirectory().createDirectory())
        return {};

    // An existing target stays untouched until the final move, and each early return deletes the
    // temporary file.
    juce::TemporaryFile temp (target);

    {
        // This block must close before the move: destroying the writer completes the WAV header
        // and closes the file.
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 16384);

        if (! stream->openedOk())
            return {};

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), 44100.0, juce::AudioChannelSet::canonicalChannelSet (buffer.getNumChannels()), 16, {}, 5));

        // createWriterFor takes the stream only on success, so here the unique_ptr still deletes
        // it.
        if (writer == nullptr)
            return {};

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return {};
    }

    return temp.overwriteTargetFileWithTemporary() ? target : juce::File();
}

double CodecDebug::computeRealtimeFactor (juce::int64 lengthInSamples, double sampleRate, double elapsedMilliseconds) noexcept
{
    // Ten seconds decoded in 50 ms give 10 / 0.05 = 200. A zero sample rate gives 0, and the floor
    // on the elapsed time avoids dividing by zero.
    const double seconds = sampleRate > 0.0 ? (double) lengthInSamples / sampleRate : 0.0;
    return seconds / (juce::jmax (elapsedMilliseconds, 1.0e-6) / 1000.0);
}

juce::String CodecDebug::formatPerformanceMessage (double realtimeFactor)
{
    return "PCM Decoding Performance: " + juce::String (realtimeFactor, 1) + "x realtime";
}

juce::AudioBuffer<float> CodecDebug::benchmarkDecoding (const juce::File& file, double& realtimeFactor)
{
    if (! file.existsAsFile())
        throw juce::String ("File " + file.getFullPathName() + " does not exist");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        throw juce::String ("File " + file.getFullPathName() + " can not be opened");

    // The stream reads data in place, so data has to outlive the reader. Loading the file first
    // keeps disk access out of the timing.
    auto stream = std::make_unique<juce::MemoryInputStream> (data, false);
    std::unique_ptr<juce::AudioFormatReader> reader;

    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
    {
        // A format that declines may have read part of the stream, hence the rewind before the
        // next one tries.
        reader.reset (formats.getKnownFormat (i)->createReaderFor (stream.get(), false));

        if (reader != nullptr)
            stream.release(); // the reader owns it
        else
            stream->setPosition (0);
    }

    if (reader == nullptr)
        throw juce::String ("File " + file.getFullPathName() + " can not be opened");

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    const double start = juce::Time::getMillisecondCounterHiRes();
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    realtimeFactor = computeRealtimeFactor (reader->lengthInSamples, reader->sampleRate, elapsed);
    juce::Logger::writeToLog (formatPerformanceMessage (realtimeFactor));
    return buffer;
}
} // namespace zorv
