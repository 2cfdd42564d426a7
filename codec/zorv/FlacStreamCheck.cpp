/*
 * Decodes a FLAC stream through libFLAC callbacks that share one Client, which holds the byte
 * budget, the frame counts and the first failure. The metadata is read first, and its figures must
 * pass their checks before the sink is started and audio is decoded. Finishing the decoder then
 * yields the MD5 verdict, which is weighed after the frame count. The caller's info is written
 * only on success.
 */
#include "codec/zorv/FlacStreamCheck.h"

#include <FLAC/stream_decoder.h>

#include <memory>

namespace zorv::FlacStreamCheck
{
namespace
{
struct Client
{
    juce::InputStream& input;
    juce::int64 bytesLeft;
    StreamInfo info;
    bool hasStreamInfo = false;
    bool lengthStated = false;
    juce::int64 statedFrames = 0;
    juce::int64 decodedFrames = 0;
    Sink* sink = nullptr;
    juce::String problem;

    // The first reason wins. One fault often sets off others, such as a damaged frame followed by
    // a short count, and the later ones must not hide the cause.
    void fail (const juce::String& reason)
    {
        if (problem.isEmpty())
            problem = reason;
    }
};

FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& c = *static_cast<Client*> (data);
    // The budget keeps the decoder inside the numBytes given to check, even when input holds other
    // data after them.
    const auto wanted = (juce::int64) juce::jmin ((juce::int64) *bytes, c.bytesLeft);

    if (wanted <= 0)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    // The cap of 1 << 20 bytes keeps the cast to int in range; a shorter read is fine, as libFLAC
    // simply asks again.
    const auto got = c.input.read (buffer, (int) juce::jmin (wanted, (juce::int64) 1 << 20));

    if (got <= 0)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    c.bytesLeft -= got;
    *bytes = (size_t) got;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus writeFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const channels[],
                                            void* data)
{
    static_assert (sizeof (FLAC__int32) == sizeof (int), "the sink takes the decoder's arrays as they are");
    auto& c = *static_cast<Client*> (data);
    // Counted before the sink sees the block, so the sink never receives more frames than stated:
    // with 5000 stated and blocks of 4096, the second block brings the count to 8192 and is
    // refused whole.
    c.decodedFrames += frame->header.blocksize;

    if (c.decodedFrames > c.statedFrames)
    {
        c.fail ("the FLAC data holds more frames than the " + juce::String (c.statedFrames) + " its header states");
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    if (c.sink != nullptr)
    {
        // The sink was sized by the header: a frame of other channels cannot go into it.
        if ((int) frame->header.channels != c.info.numChannels)
        {
            // The block is already in decodedFrames, so its size comes off again to name the frame
            // where it starts.
            c.fail ("the FLAC data changes its channel count after frame " + juce::String (c.decodedFrames - frame->header.blocksize));
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        if (! c.sink->frames (reinterpret_cast<const int* const*> (channels), (int) frame->header.blocksize))
        {
            c.fail ("the samples were refused");
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
    }

    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void readMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    auto& c = *static_cast<Client*> (data);

    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;

    const auto& s = metadata->data.stream_info;
    c.hasStreamInfo = true;
    c.info.sampleRate = (double) s.sample_rate;
    c.info.numChannels = (int) s.channels;
    c.info.bitsPerSample = (int) s.bits_per_sample;
    c.statedFrames = (juce::int64) s.total_samples;
    // A total of 0 means "unknown" in FLAC, not an empty stream, so it is kept apart and turned
    // down in check.
    c.lengthStated = s.total_samples > 0;
}

void reportError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
{
    auto& c = *static_cast<Client*> (data);

    // Without a stream header this reason is stored first, and the damage message below is then
    // ignored by fail.
    if (! c.hasStreamInfo)
        c.fail ("it is not FLAC data");

    c.fail ("the FLAC data is damaged after frame " + juce::String (c.decodedFrames) + ": "
            + FLAC__StreamDecoderErrorStatusString[status]);
}

struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete (d); }
};
} // namespace

juce::Result check (juce::InputStream& input, StreamInfo& info, juce::int64 numBytes, Sink* sink)
{
    const auto remaining = input.getNumBytesRemaining();

    // A negative remaining count means the input cannot tell its length. An explicit numBytes is
    // then kept as given, while a negative one stays negative and fails below as empty.
    if (numBytes < 0 || (remaining >= 0 && numBytes > remaining))
        numBytes = remaining;

    if (numBytes <= 0)
        return juce::Result::fail ("the FLAC data is empty");

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());

    if (decoder == nullptr)
        return juce::Result::fail ("the FLAC decoder cannot start");

    Client c { input, numBytes, {} };
    // Has to come before the init call, because libFLAC accepts settings only on an uninitialised
    // decoder.
    FLAC__stream_decoder_set_md5_checking (decoder.get(), true);

    if (FLAC__stream_decoder_init_stream (decoder.get(), readBytes, nullptr, nullptr, nullptr, nullptr, writeFrames,
                                          readMetadata, reportError, &c)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return juce::Result::fail ("the FLAC decoder cannot start");

    const auto totalBytes = numBytes;
    // Stops ahead of the first audio frame, so the header can be judged before any samples are
    // decoded. The return value is not needed: a failure shows in c.problem or in the missing
    // stream info.
    FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());

    if (! c.hasStreamInfo)
        c.fail ("it is not FLAC data");
    else if (c.info.sampleRate <= 0.0 || c.info.numChannels < 1 || c.info.bitsPerSample < 4)
        c.fail ("the FLAC header states no sample rate, channels or bit depth");
    else if (! c.lengthStated)
        c.fail ("the FLAC header does not state its length");
    else if (c.statedFrames > totalBytes * maxFramesPerByte)
        c.fail ("the FLAC header states " + juce::String (c.statedFrames) + " frames, more than "
                + juce::String (totalBytes) + " bytes can hold");

    if (c.problem.isEmpty() && sink != nullptr)
    {
        // c.info.numFrames is still 0 here, so the sink gets a copy that carries the stated
        // length. c.sink is set only once begin has agreed, so frames never arrives without it.
        StreamInfo stated = c.info;
        stated.numFrames = c.statedFrames;

        if (sink->begin (stated))
            c.sink = sink;
        else
            c.fail ("the samples were refused");
    }

    if (c.problem.isEmpty())
        FLAC__stream_decoder_process_until_end_of_stream (decoder.get());

    // finish compares the MD5 signature once every frame was decoded.
    const bool signatureMatches = FLAC__stream_decoder_finish (decoder.get());

    // Comes before the signature test, since missing frames would spoil the signature too and the
    // count says more about what went wrong.
    if (c.problem.isEmpty() && c.decodedFrames != c.statedFrames)
        c.fail ("the FLAC data holds " + juce::String (c.decodedFrames) + " of the " + juce::String (c.statedFrames)
                + " frames its header states");

    if (c.problem.isEmpty() && ! signatureMatches)
        c.fail ("the samples do not match the MD5 signature in the FLAC header");

    if (c.problem.isNotEmpty())
        return juce::Result::fail (c.problem);

    info = c.info;
    info.numFrames = c.decodedFrames;
    return juce::Result::ok();
}
} // namespace zorv::FlacStreamCheck
