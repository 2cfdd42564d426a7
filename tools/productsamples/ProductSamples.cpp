/*
 * Turns presets of a SoundFont into a sample archive and the sample maps that point into it. For
 * each instrument, build reads the recordings its zones use, joins them into a monolith, reads
 * that back through the codec, compares it with the source points and encodes it as FLAC for the
 * archive. makeSampleMap computes offsets into the same monolith, so both take their order from
 * recordingsInMonolithOrder. A failure at any step returns its reason at once, and the output is
 * filled in only after the archive and the maps are on disk.
 */
#include "tools/productsamples/ProductSamples.h"

#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "tools/samplefixtures/ArchiveFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ovra::productsamples
{
namespace
{
using fixtures::SoundFontSample;
using fixtures::SoundFontSamples;
using fixtures::SoundFontZone;

// A recording longer than this (about ten minutes at 32 kHz) is no instrument note: the header
// is taken as damaged rather than read into memory.
constexpr juce::int64 maxRecordingFrames = 20 * 1000 * 1000;

juce::Result fail (const juce::String& text) { return juce::Result::fail (text); }

/** A header whose points and loop lie inside the file, at a rate the sampler plays. */
juce::Result checkHeader (const SoundFontSample& s, juce::int64 numPoints)
{
    // The end point is exclusive: with 1000 points in the file, 900 to 1000 passes and 900 to 1001
    // fails. Empty recordings are rejected too, which build relies on when it takes an empty
    // result as an error.
    if (s.end <= s.start || (juce::int64) s.end > numPoints || s.getLength() > maxRecordingFrames)
        return fail ("the sample " + s.name + " claims the points " + juce::String (s.start) + " to " + juce::String (s.end)
                     + ", outside the " + juce::String (numPoints) + " the file holds");
    if (s.sampleRate < 4000 || s.sampleRate > 192000)
        return fail ("the sample " + s.name + " has the sample rate " + juce::String (s.sampleRate));
    return juce::Result::ok();
}

/** The archive's entry time: the SoundFont's own, so that the same file gives the same archive. */
juce::String entryTime (const juce::File& soundFont)
{
    return soundFont.getLastModificationTime().toISO8601 (true);
}

/** Writes bytes through a temporary file beside the target. */
juce::Result replaceFile (const juce::File& target, const void* data, size_t size)
{
    return target.replaceWithData (data, size) ? juce::Result::ok() : fail ("cannot write " + target.getFullPathName());
}

/** FLAC bytes of 16-bit mono points (left-justified ints, which JUCE's writer shifts back). */
juce::MemoryBlock encodeFlac (const std::vector<int16_t>& points, double sampleRate, juce::String& error)
{
    juce::MemoryBlock flac;
    juce::FlacAudioFormat format;
    // The writer owns the stream, and the stream writes into flac. The block is declared first so
    // that it outlives both on every return, and it is complete only once the writer is gone.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (flac, false), sampleRate, 1, 16, {}, 0));

    if (writer == nullptr)
    {
        error = "the FLAC writer cannot be made";
        return {};
    }

    constexpr int chunk = 16384;
    std::vector<int> ints ((size_t) chunk);

    // Works in pieces to keep the int buffer small: 40000 points go out as 16384, 16384 and 7232.
    for (size_t pos = 0; pos < points.size(); pos += chunk)
    {
        const auto n = juce::jmin ((size_t) chunk, points.size() - pos);
        // The product fits an int over the whole range: -32768 becomes the lowest int, and 32767
        // becomes 2147418112.
        for (size_t i = 0; i < n; ++i)
            ints[i] = (int) points[pos + i] * 65536;

        // JUCE expects the channel list to end with a null pointer.
        const int* channels[] = { ints.data(), nullptr };
        if (! writer->write (channels, (int) n))
        {
            error = "the FLAC writer failed";
            return {};
        }
    }

    writer.reset(); // finishes the stream and writes its header
    return flac;
}

/** Reads a monolith back through the codec as 16-bit points (the codec's float scale, v / 32767). */
std::vector<int16_t> readMonolith (const juce::File& monolith, juce::int64 expectedFrames, juce::String& error)
{
    zorv::OvraLosslessAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (monolith), true));

    // The codec pads the stream's end to a whole block.
    if (reader == nullptr || reader->lengthInSamples < expectedFrames || reader->numChannels != 1)
    {
        error = "the monolith " + monolith.getFullPathName() + " does not read back";
        return {};
    }

    // Sized by the expected frames and not by the reader's length, so the padding never reaches
    // the result.
    std::vector<int16_t> points ((size_t) expectedFrames);
    juce::AudioBuffer<float> block (1, 65536);

    for (juce::int64 pos = 0; pos < expectedFrames; pos += block.getNumSamples())
    {
        const int n = (int) juce::jmin ((juce::int64) block.getNumSamples(), expectedFrames - pos);
        reader->read (&block, 0, n, pos, true, false);
        // Rounding is needed because a float may land just below its whole number, and truncation
        // would then lose one step. The point -32768 is stored as slightly less than -1 and still
        // comes back exactly, as the limits span the full 16-bit range.
        for (int i = 0; i < n; ++i)
            points[(size_t) (pos + i)] = (int16_t) juce::jlimit (-32768L, 32767L, std::lround (block.getSample (0, i) * 32767.0f));
    }

    return points;
}
} // namespace

// Lists each recording once, at its first use, however many zones share it: the sample indices 5,
// 3, 5, 7 give 5, 3, 7.
std::vector<int> recordingsInMonolithOrder (const std::vector<SoundFontZone>& zones)
{
    std::vector<int> order;
    for (const auto& z : zones)
        if (std::find (order.begin(), order.end(), z.sampleIndex) == order.end())
            order.push_back (z.sampleIndex);
    return order;
}

// Makes one "sample" child per zone, in zone order. The headers must have been checked beforehand,
// as their lengths and loop points are used here as they are.
juce::ValueTree makeSampleMap (const Instrument& instrument, const SoundFontSamples& soundFont, const std::vector<SoundFontZone>& zones)
{
    const auto& headers = soundFont.getHeaders();
    const auto order = recordingsInMonolithOrder (zones);
    std::map<int, juce::int64> offsets;
    juce::int64 offset = 0;

    for (const auto index : order)
    {
        // Each recording starts where the one before it ends: lengths of 1000 and 500 points give
        // the offsets 0 and 1000. This holds only while build joins the recordings in the same
        // order and without gaps.
        offsets[index] = offset;
        offset += headers[(size_t) index].getLength();
    }

    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", instrument.mapId, nullptr);
    map.setProperty ("SaveMode", 2, nullptr);
    map.setProperty ("RRGroupAmount", 1, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);

    for (const auto& z : zones)
    {
        const auto& h = headers[(size_t) z.sampleIndex];
        // Whole semitones of the tuning move the root key; the rest is the sample's fine pitch.
        const int semitones = (int) std::lround (z.tuningCents / 100.0);

        juce::ValueTree s ("sample");
        s.setProperty ("FileName", h.name, nullptr);
        // A tuning of 130 cents rounds to 1 semitone, so root 60 becomes 59 and 30 cents are left
        // for "Pitch". The root goes down because a lower root makes the same key play higher.
        // Halves round away from zero: -150 cents gives -2 semitones and +50 cents.
        s.setProperty ("Root", juce::jlimit (0, 127, z.rootKey - semitones), nullptr);
        s.setProperty ("LoKey", z.loKey, nullptr);
        s.setProperty ("HiKey", z.hiKey, nullptr);
        s.setProperty ("LoVel", z.loVel, nullptr);
        s.setProperty ("HiVel", z.hiVel, nullptr);
        s.setProperty ("RRGroup", 1, nullptr);
        // Ten centibels are one decibel, and attenuation counts downwards: 60 becomes -6 dB.
        s.setProperty ("Volume", juce::jlimit (-100.0, 18.0, -z.attenuationCentibels / 10.0), nullptr);
        // SoundFont pan runs from -500 to 500 in tenths of a percent; dividing by 5 gives -100 to
        // 100.
        s.setProperty ("Pan", z.pan / 5, nullptr);
        s.setProperty ("Pitch", juce::jlimit (-100, 100, z.tuningCents - 100 * semitones), nullptr);
        s.setProperty ("SampleStart", 0, nullptr);
        s.setProperty ("SampleEnd", h.getLength(), nullptr);

        // A loop needs both the zone's switch and loop points in the header. Without either, the
        // loop is stored as the whole sample and disabled.
        const bool loops = z.loops && h.hasLoop();
        s.setProperty ("LoopStart", loops ? (int) (h.loopStart - h.start) : 0, nullptr);
        // Header points count from the start of the SoundFont's sample data, the map's from the
        // start of the recording: with start 5000, a loop end at 5200 becomes 200.
        s.setProperty ("LoopEnd", loops ? (int) (h.loopEnd - h.start) : h.getLength(), nullptr);
        s.setProperty ("LoopEnabled", loops, nullptr);
        s.setProperty ("SampleRate", (double) h.sampleRate, nullptr);
        // The index is always found, since the offsets were made from these same zones. Zones that
        // share a recording get the same offset.
        s.setProperty ("MonolithOffset", offsets[z.sampleIndex], nullptr);
        s.setProperty ("MonolithLength", h.getLength(), nullptr);
        map.appendChild (s, nullptr);
    }

    return map;
}

juce::Result build (const juce::File& soundFontFile, const juce::File& outputFolder, Output& output)
{
    SoundFontSamples soundFont;
    if (! soundFont.open (soundFontFile))
        return fail (soundFont.getError());

    const auto work = outputFolder.getChildFile ("monoliths");
    if (! work.createDirectory())
        return fail ("cannot make the folder " + work.getFullPathName());

    juce::ValueTree maps ("PoolData");
    std::vector<fixtures::ArchiveEntry> entries;
    const auto& headers = soundFont.getHeaders();

    for (const auto& instrument : instruments)
    {
        juce::String presetName, error;
        const auto zones = soundFont.getPresetZones (instrument.bank, instrument.program, presetName, error);
        // An empty list is the sign of failure, and the reason is in error. Stopping here also
        // guarantees that order.front() below has an element.
        if (zones.empty())
            return fail (soundFontFile.getFullPathName() + ": " + error);

        // The recordings back to back at the first one's rate: each sample's own rate is in its map.
        const auto order = recordingsInMonolithOrder (zones);
        std::vector<int16_t> expected;
        for (const auto index : order)
        {
            const auto& h = headers[(size_t) index];
            // Has to come before readSample, so that a damaged length is refused before any memory
            // is taken for it.
            if (const auto r = checkHeader (h, soundFont.getNumPoints()); r.failed())
                return fail (soundFontFile.getFullPathName() + ": " + r.getErrorMessage());

            const auto points = soundFont.readSample (h);
            // The map's offsets are summed from the header lengths, so a short read would shift
            // every later recording in the monolith.
            if ((int) points.size() != h.getLength())
                return fail (soundFontFile.getFullPathName() + ": the points of the sample " + h.name + " cannot be read");
            expected.insert (expected.end(), points.begin(), points.end());
        }

        const double rate = headers[(size_t) order.front()].sampleRate;
        const auto monolith = work.getChildFile (juce::String (instrument.mapId) + ".pfv1");
        {
            // The monolith is written under a temporary name and replaces the target only when
            // complete. On an early return the temporary file is removed. The inner block closes
            // the writer first, so that the stream is finished before the file is moved.
            juce::TemporaryFile temporary (monolith);
            {
                zorv::OvraLosslessAudioFormat format;
                auto* stream = new juce::FileOutputStream (temporary.getFile());
                std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, rate, 1, 16, {}, 0));
                // The writer is tested first because it owns the stream once made; the raw pointer
                // is kept only to ask whether the file opened.
                if (writer == nullptr || ! stream->openedOk())
                    return fail ("cannot write the monolith " + monolith.getFullPathName());

                constexpr int chunk = 65536;
                juce::AudioBuffer<float> block (1, chunk);
                for (size_t pos = 0; pos < expected.size(); pos += chunk)
                {
                    const int n = (int) juce::jmin ((size_t) chunk, expected.size() - pos);
                    for (int i = 0; i < n; ++i)
                        block.setSample (0, i, (float) expected[pos + (size_t) i] / 32767.0f); // the codec's own scale
                    // Only the first n samples are written, as a short last piece leaves old
                    // samples in the rest of the block.
                    if (! writer->writeFromAudioSampleBuffer (block, 0, n))
                        return fail ("cannot write the monolith " + monolith.getFullPathName());
                }
            }
            if (! temporary.overwriteTargetFileWithTemporary())
                return fail ("cannot write the monolith " + monolith.getFullPathName());
        }

        // What goes into the archive is what the monolith holds, read back through the codec.
        const auto points = readMonolith (monolith, (juce::int64) expected.size(), error);
        if (points.empty())
            return fail (error);
        // An exact comparison is possible because writing and reading both use the scale 32767 and
        // the codec is lossless. One differing point is enough to stop.
        if (points != expected)
            return fail ("the monolith " + monolith.getFullPathName() + " does not read back as written");

        fixtures::ArchiveEntry entry;
        entry.name = monolith.getFileName();
        entry.time = entryTime (soundFontFile);
        entry.flac = encodeFlac (points, rate, error);
        if (entry.flac.isEmpty())
            return fail (error);
        entries.push_back (std::move (entry));

        maps.appendChild (makeSampleMap (instrument, soundFont, zones), nullptr);
    }

    if (! outputFolder.createDirectory())
        return fail ("cannot make the folder " + outputFolder.getFullPathName());

    // The metadata every archive carries: what it is and where its recordings come from.
    const juce::String metadata = "{\"Name\": \"Orvenilde3 Samples\", \"Version\": \"3.0.0\", "
                                  "\"Source\": \"FluidR3_GM.sf2 (fluid-soundfont-gm, MIT licence)\", \"SampleMaps\": [\"Piano\", \"Strings\"]}";

    // The archive is assembled in a scratch folder and moved into place whole.
    const juce::File scratch = outputFolder.getNonexistentChildFile ("archive-in-making", {}, false);
    if (! scratch.createDirectory())
        return fail ("cannot make the folder " + scratch.getFullPathName());
    const auto parts = fixtures::writeArchive (scratch, archiveName, metadata, entries);
    const auto archive = outputFolder.getChildFile (juce::String (archiveName) + ".zt1");
    // Exactly one part is accepted, as the output names a single archive file; a set split into
    // more parts counts as a failure. The size is tested first, so parts[0] is not touched on an
    // empty list.
    const bool moved = parts.size() == 1 && parts[0].existsAsFile() && parts[0].moveFileTo (archive);
    // Runs before the result is tested, so the scratch folder goes away on success and on failure
    // alike.
    scratch.deleteRecursively();
    if (! moved)
        return fail ("cannot write the archive " + archive.getFullPathName());

    const auto xml = maps.toXmlString();
    // The byte count leaves out the terminating null, so the file ends with the XML text.
    if (const auto r = replaceFile (outputFolder.getChildFile ("SampleMaps.xml"), xml.toRawUTF8(), xml.getNumBytesAsUTF8()); r.failed())
        return r;

    output.maps = maps;
    output.archive = archive;
    return juce::Result::ok();
}
} // namespace ovra::productsamples
