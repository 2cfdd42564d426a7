/*
 * Writes small audio, image, sample map and MIDI files whose sizes the caller picks, so a test can
 * check the loaded item against the numbers it passed in. Each writer creates the parent folder,
 * replaces an older file and returns the File, which lets the call sit inside the making of a
 * reference. A test builds its pool over FolderFileHandler, adds a PoolEventRecorder, and calls
 * deliverPoolMessages before it reads counts that arrive asynchronously.
 */
#pragma once

// Real files in a temporary folder, a file handler over it, and a listener that records what a
// pool tells it, for the pool tests.

#include "devtools/DebugLogger.h"
#include "tests/support/DebugLogRecords.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace ovra::test
{
/** Every kind of file lives in root/<kind folder>. */
struct FolderFileHandler : public PoolFileHandler
{
    explicit FolderFileHandler (const juce::File& r) : root (r) {}

    // Only names the folder and doesn't create it. Images, for example, are looked for in
    // root/Images, which the load-all test fills itself.
    juce::File getSubDirectory (int kind) const override { return root.getChildFile (getIdentifier (kind)); }
    // The pools under test stand alone, so there is no collection to hand out.
    PoolCollection* getPoolCollection() override { return nullptr; }

    juce::File root;
};

/** Counts the four notifications and keeps the last reference. */
struct PoolEventRecorder : public PoolBase::Listener
{
    // Added and Removed carry no reference, so last keeps its value. After a clear, which sends
    // only Removed, a new recorder still holds the default reference with hash code 0.
    void entryAdded() override { ++added; }
    void entryRemoved() override { ++removed; }
    void entryChanged (PoolReference r) override
    {
        ++changed;
        last = r;
    }
    void entryReloaded (PoolReference r) override
    {
        ++reloaded;
        last = r;
    }

    int total() const noexcept { return added + removed + changed + reloaded; }

    // Plain ints, so callbacks and reads must happen on one thread.
    int added = 0, removed = 0, changed = 0, reloaded = 0;
    PoolReference last;
};

/** Lets the asynchronous pool messages arrive. */
inline void deliverPoolMessages()
{
    // Runs for a fixed span instead of waiting for a condition, so a test can also check that
    // nothing more arrived.
    runMessageLoopFor (30);
}

/** A WAV file of a ramp per channel; loop points go into the "smpl" chunk when given. */
inline juce::File writeWave (const juce::File& file, int numChannels, int numSamples, double sampleRate = 44100.0,
                             const juce::StringPairArray& metadata = {})
{
    file.getParentDirectory().createDirectory();
    // JUCE's FileOutputStream continues at the end of an existing file, so without the delete the
    // old content would stay in front.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream. Its destructor completes the header and closes the file as
    // this function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) numChannels, 24, metadata, 0));

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Each channel is a sine at its own rate, with a peak of 0.8. Sample 100 of channel 1 is sin
    // (100 * 0.01 * 2) * 0.8, about 0.727.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, std::sin ((float) i * 0.01f * (float) (c + 1)) * 0.8f);

    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    return file;
}

inline juce::Image makeTestImage (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::red);
    g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);
    return image;
}

inline juce::File writePng (const juce::File& file, int w, int h)
{
    file.getParentDirectory().createDirectory();
    // The reload test writes a 30 x 20 picture over a 100 x 50 one. Appended data would leave the
    // old picture first in the file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (makeTestImage (w, h), out);
    return file;
}

inline juce::File writeSampleMap (const juce::File& file, int numSamples, int saveMode)
{
    juce::ValueTree map ("samplemap");
    // The ID follows the file name, so Mono.xml gives "Mono".
    map.setProperty ("ID", file.getFileNameWithoutExtension(), nullptr);
    map.setProperty ("RRGroupAmount", 2, nullptr);
    map.setProperty ("SaveMode", saveMode, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);

    for (int i = 0; i < numSamples; ++i)
    {
        juce::ValueTree sample ("sample");
        // These samples are only named, never written: a map of three lists s0.wav to s2.wav with
        // roots 60 to 62.
        sample.setProperty ("FileName", "{PROJECT_FOLDER}s" + juce::String (i) + ".wav", nullptr);
        sample.setProperty ("Root", 60 + i, nullptr);
        map.appendChild (sample, nullptr);
    }

    file.getParentDirectory().createDirectory();
    // JUCE replaces the whole target here, so no delete is needed first.
    map.createXml()->writeTo (file);
    return file;
}

inline juce::File writeMidi (const juce::File& file, int numNotes)
{
    juce::MidiMessageSequence track;
    // Note i starts at tick 480 * i and lasts 240 ticks, so note 1 runs from 480 to 720 and notes
    // never overlap.
    for (int i = 0; i < numNotes; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 480.0 + 240.0);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

/** The debug-log lines that end in " wasn't found.". */
inline juce::StringArray notFoundLines (MainController& mc)
{
    // Taking the texts empties the log, so a second call sees only newer lines. Lines with another
    // ending are dropped as well.
    juce::StringArray lines;
    for (const auto& m : ovra::test::takeLoggedTexts (getDebugLogger (mc)))
        if (m.endsWith (" wasn't found."))
            lines.add (m);
    return lines;
}
} // namespace ovra::test
