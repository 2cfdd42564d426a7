#include "pools/PoolLoaders.h"

#include "pools/CheckedImageReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <limits>

namespace ovra
{
namespace
{
/** A negative value becomes 0, one above length becomes length. */
int clampToLength (int value, int length) noexcept
{
    return juce::jlimit (0, length, value);
}

int metadataInt (const juce::StringPairArray& values, const juce::String& key, const juce::String& fallback)
{
    return values.getValue (key, fallback).getIntValue();
}

/** AIFF play modes of the sustain loop: 0 no looping, 1 forward, 2 forward/backward. */
bool isLoopingAiffPlayMode (const juce::String& type)
{
    const auto t = type.trim();
    return t == "1" || t == "2";
}
} // namespace

juce::DynamicObject* getOrCreateMetadataObject (juce::var& metadata)
{
    if (auto* existing = metadata.getDynamicObject())
        return existing;

    auto* created = new juce::DynamicObject();
    metadata = juce::var (created);
    return created;
}

juce::Result checkAudioFileHeader (const juce::AudioFormatReader& reader, juce::int64 bytesPresent)
{
    if (reader.numChannels < 1 || reader.numChannels > (unsigned int) maxAudioFileChannels)
        return juce::Result::fail ("the header claims " + juce::String (reader.numChannels) + " channels (1 to "
                                   + juce::String (maxAudioFileChannels) + " are read)");

    if (! std::isfinite (reader.sampleRate) || ! (reader.sampleRate > 0.0))
        return juce::Result::fail ("the header claims the sample rate " + juce::String (reader.sampleRate));

    const auto length = reader.lengthInSamples;

    if (length < 0)
        return juce::Result::fail ("the header claims a negative length");

    const auto format = reader.getFormatName();
    const bool uncompressed = format.startsWithIgnoreCase ("WAV") || format.startsWithIgnoreCase ("AIFF");
    const auto available = juce::jmax ((juce::int64) 0, bytesPresent);

    juce::int64 mostSamples;

    if (uncompressed)
    {
        const auto frameBytes = (juce::int64) reader.numChannels * (juce::int64) juce::jmax (1u, reader.bitsPerSample / 8u);
        mostSamples = available / frameBytes;
    }
    else
    {
        mostSamples = available > std::numeric_limits<juce::int64>::max() / 8192 ? std::numeric_limits<juce::int64>::max()
                                                                                 : available * 8192;
    }

    if (length > mostSamples || length > (juce::int64) std::numeric_limits<int>::max())
        return juce::Result::fail ("the header claims " + juce::String (length) + " samples, but the file holds "
                                   + juce::String (available) + " bytes");

    return juce::Result::ok();
}

juce::Result loadAudioFileWithMetadata (juce::AudioFormatManager& formats, juce::InputStream* stream, juce::int64,
                                        juce::AudioBuffer<float>& buffer, juce::var* metadata)
{
    if (stream == nullptr)
        return juce::Result::fail ("there is no file");

    const auto bytesPresent = stream->getTotalLength();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::unique_ptr<juce::InputStream> (stream)));

    if (reader == nullptr)
        return juce::Result::fail ("no audio format reads the file");

    if (auto r = checkAudioFileHeader (*reader, bytesPresent); r.failed())
        return r;

    const auto length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), reader->lengthInSamples);
    const auto numChannels = (int) reader->numChannels;

    buffer.setSize (numChannels, length);
    buffer.clear();
    reader->read (&buffer, 0, length, 0, true, true);

    juce::var local;
    auto& target = metadata != nullptr ? *metadata : local;
    auto* object = getOrCreateMetadataObject (target);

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
        const auto numCues = metadataInt (values, "NumCuePoints", "0");
        int loopStart = 0, loopEnd = 0;

        for (int i = 0; i < numCues; ++i)
        {
            const auto id = metadataInt (values, "CueLabel" + juce::String (i) + "Identifier", "-2");
            const auto offset = clampToLength (metadataInt (values, "Cue" + juce::String (i) + "Offset", ""), length);

            if (id == startId)
                loopStart = offset;
            else if (id == endId)
                loopEnd = offset;
        }

        if (loopStart == loopEnd)
            enabled = false;

        object->setProperty (AudioFileMetadataIds::LoopEnabled, enabled);
        object->setProperty (AudioFileMetadataIds::LoopStart, loopStart);
        object->setProperty (AudioFileMetadataIds::LoopEnd, loopEnd);
    }
    else if (source == "WAV")
    {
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

    if (w % 2 == 0 && h % 2 == 0)
        object->setProperty ("Non-retina size: ", juce::String (w / 2) + " px x " + juce::String (h / 2) + " px");
}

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
