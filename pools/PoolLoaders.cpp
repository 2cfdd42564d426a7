/*
 * Loads audio files and images from streams and describes them, and sample maps, in metadata
 * objects. Both loaders take ownership of their stream, let a checking reader open it, and return
 * a failure with the reader's problem text. Metadata is filled in after the content has been
 * accepted, so a refused file does not change it. Loop points come from the values the audio
 * reader collected, which AIFF and WAV name differently, and are limited to the length loaded.
 */
#include "pools/PoolLoaders.h"

#include "pools/CheckedImageReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace ovra
{
namespace
{
/** A negative value becomes 0, one above length becomes length. */
int clampToLength (int value, int length) noexcept
{
    return juce::jlimit (0, length, value);
}

// The fallback stands in for a missing key only; text that is no number gives 0.
int metadataInt (const juce::StringPairArray& values, const juce::String& key, const juce::String& fallback)
{
    return values.getValue (key, fallback).getIntValue();
}

/** The number inside a key such as "Cue12Offset" (prefix and suffix lengths given), or -1. */
int cueIndex (const juce::String& key, int prefix, int suffix)
{
    // For "Cue12Offset" with 3 and 6, characters 3 to 5 are "12". Six digits at most keep the
    // number well inside an int.
    const auto digits = key.substring (prefix, key.length() - suffix);
    return digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789") ? digits.getIntValue() : -1;
}

/** AIFF play modes of the sustain loop: 0 no looping, 1 forward, 2 forward/backward. */
bool isLoopingAiffPlayMode (const juce::String& type)
{
    const auto t = type.trim();
    return t == "1" || t == "2";
}
} // namespace

// The var owns the object, so the pointer is good as long as the var keeps it. A var that holds
// anything but an object is overwritten.
juce::DynamicObject* getOrCreateMetadataObject (juce::var& metadata)
{
    if (auto* existing = metadata.getDynamicObject())
        return existing;

    auto* created = new juce::DynamicObject();
    metadata = juce::var (created);
    return created;
}

// The buffer is replaced after all checks have passed. A null metadata pointer is allowed: the
// properties then go to a local var and are dropped.
juce::Result loadAudioFileWithMetadata (juce::AudioFormatManager& formats, juce::InputStream* stream, juce::int64,
                                        juce::AudioBuffer<float>& buffer, juce::var* metadata)
{
    juce::String problem;
    auto reader = AudioFileCheck::openStream (formats, std::unique_ptr<juce::InputStream> (stream), problem);

    if (reader == nullptr)
        return juce::Result::fail (problem);

    // Limited while still an int64, since a larger length would be cut off by the cast.
    const auto length = (int) juce::jlimit ((juce::int64) 0, AudioFileCheck::maxFrames, reader->lengthInSamples);
    const auto numChannels = (int) reader->numChannels;

    if (auto r = AudioFileCheck::checkWholeLoad (numChannels, length); r.failed())
        return r;

    // Read beside the old content, which stays when the samples are refused.
    juce::AudioBuffer<float> loaded;

    try
    {
        loaded.setSize (numChannels, length);
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("there is no memory for " + juce::String (length) + " samples of " + juce::String (numChannels) + " channels");
    }

    loaded.clear();
    reader->read (&loaded, 0, length, 0, true, true);

    if (auto r = AudioFileCheck::checkSamples (loaded, length); r.failed())
        return r;

    buffer = std::move (loaded);

    juce::var local;
    auto& target = metadata != nullptr ? *metadata : local;
    auto* object = getOrCreateMetadataObject (target);

    // Set for every format, so that a file without loop values, or an object used for an earlier
    // file, ends with looping off.
    object->setProperty (AudioFileMetadataIds::SampleRate, reader->sampleRate);
    object->setProperty (AudioFileMetadataIds::LoopEnabled, false);
    object->setProperty (AudioFileMetadataIds::LoopStart, 0);
    object->setProperty (AudioFileMetadataIds::LoopEnd, 0);

    const auto& values = reader->metadataValues;
    const auto source = values.getValue ("MetaDataSource", "");

    if (source == "AIFF")
    {
        bool enabled = isLoopingAiffPlayMode (values.getValue ("Loop0Type", "0"));
        const auto startId = metadataInt (values, "Loop0StartIdentifier", "-1");
        const auto endId = metadataInt (values, "Loop0EndIdentifier", "-1");
        // The count comes from the file and sizes two vectors, so it is limited first.
        const auto numCues = juce::jlimit (0, 65535, metadataInt (values, "NumCuePoints", "0"));
        int loopStart = 0, loopEnd = 0;

        // One walk over the values: a lookup per marker would be quadratic in the markers.
        std::vector<int> ids ((size_t) numCues, -2), offsets ((size_t) numCues, 0);
        const auto& keys = values.getAllKeys();
        const auto& texts = values.getAllValues();

        for (int k = 0; k < keys.size(); ++k)
        {
            const auto& key = keys[k];
            int* slot = nullptr;

            if (key.startsWith ("CueLabel") && key.endsWith ("Identifier"))
            {
                const auto index = cueIndex (key, 8, 10);
                slot = index >= 0 && index < numCues ? &ids[(size_t) index] : nullptr;
            }
            else if (key.startsWith ("Cue") && key.endsWith ("Offset"))
            {
                const auto index = cueIndex (key, 3, 6);
                slot = index >= 0 && index < numCues ? &offsets[(size_t) index] : nullptr;
            }

            if (slot != nullptr)
                *slot = texts[k].getIntValue();
        }

        // Joins identifiers and offsets by marker index. With start identifier 1, end identifier 2
        // and markers 1 at 1000 and 2 at 50000, a file of 48000 samples loops from 1000 to 48000.
        for (int i = 0; i < numCues; ++i)
        {
            const auto offset = clampToLength (offsets[(size_t) i], length);

            if (ids[(size_t) i] == startId)
                loopStart = offset;
            else if (ids[(size_t) i] == endId)
                loopEnd = offset;
        }

        // Also covers markers that were not found, as both ends are then 0.
        if (loopStart == loopEnd)
            enabled = false;

        object->setProperty (AudioFileMetadataIds::LoopEnabled, enabled);
        object->setProperty (AudioFileMetadataIds::LoopStart, loopStart);
        object->setProperty (AudioFileMetadataIds::LoopEnd, loopEnd);
    }
    else if (source == "WAV")
    {
        // Missing keys give 0, so a WAV file without a loop stays disabled.
        const auto loopStart = clampToLength (metadataInt (values, "Loop0Start", ""), length);
        const auto loopEnd = clampToLength (metadataInt (values, "Loop0End", ""), length);

        object->setProperty (AudioFileMetadataIds::LoopEnabled, loopStart != loopEnd && loopEnd != 0);
        object->setProperty (AudioFileMetadataIds::LoopStart, loopStart);
        object->setProperty (AudioFileMetadataIds::LoopEnd, loopEnd);
    }

    return juce::Result::ok();
}

void setSampleMapMetadata (const juce::ValueTree& map, juce::var& metadata)
{
    auto* object = getOrCreateMetadataObject (metadata);
    object->setProperty ("ID", map["ID"]);
    object->setProperty ("Round Robin Groups", map["RRGroupAmount"]);
    // A map without "SaveMode" reads as 0 and counts as single files.
    object->setProperty ("Sample Mode", (int) map["SaveMode"] == 2 ? "Monolith" : "Single files");
    object->setProperty ("Mic Positions", map["MicPositions"]);
    object->setProperty ("Samples", map.getNumChildren());
}

void setImageMetadata (const juce::Image& image, juce::var* metadata)
{
    if (metadata == nullptr)
        return;

    auto* object = getOrCreateMetadataObject (*metadata);
    const auto w = image.getWidth();
    const auto h = image.getHeight();

    object->setProperty ("Size", juce::String (w) + " px x " + juce::String (h) + " px");

    // An image of 200 x 100 gets 100 x 50 here; one of 201 x 100 has no whole half size and gets
    // no entry.
    if (w % 2 == 0 && h % 2 == 0)
        object->setProperty ("Non-retina size: ", juce::String (w / 2) + " px x " + juce::String (h / 2) + " px");
}

// The image is assigned before it is tested, so after a failure the caller holds an invalid one.
// Only a valid image enters JUCE's process-wide cache, where it can be found again by the hash
// code.
juce::Result loadImageFromStream (juce::InputStream* stream, juce::int64 hashCode, juce::Image& image, juce::var* metadata)
{
    std::unique_ptr<juce::InputStream> owned (stream);

    if (owned == nullptr)
        return juce::Result::fail ("there is no data");

    juce::String problem;
    image = CheckedImageReader::read (*owned, problem);

    if (! image.isValid())
        return juce::Result::fail (problem);

    juce::ImageCache::addImageToCache (image, hashCode);
    setImageMetadata (image, metadata);
    return juce::Result::ok();
}
} // namespace ovra
