#pragma once

#include <juce_core/juce_core.h>

namespace zorv
{
/** Checks a whole FLAC stream through libFLAC before anything is built from it: every frame
    decodes (frame checksums, sync), the stream holds exactly the number of frames its header
    states, and the decoded samples match the MD5 signature in its header (when the encoder wrote
    one). JUCE's FLAC reader trusts the header's frame count and fills what is missing with
    silence; a stream that passes here reads back as what was encoded.

    The header's frame count is bounded by the bytes present before decoding starts: a FLAC frame
    takes at least eight bytes and holds at most 65,535 frames.

    Any thread but the audio thread. */
namespace FlacStreamCheck
{
constexpr juce::int64 maxFramesPerByte = 8192;

struct StreamInfo
{
    double sampleRate = 0.0;
    int numChannels = 0;
    int bitsPerSample = 0;
    juce::int64 numFrames = 0;
};

/** Receives the samples of a stream as they are decoded, so that one decoding both checks the
    stream and builds something from it; what it built counts only once check succeeds. */
struct Sink
{
    virtual ~Sink() = default;

    /** The header has passed its checks (rate, channels, depth, a length the bytes can hold);
        false stops the decoding. */
    virtual bool begin (const StreamInfo& info) = 0;

    /** numFrames decoded frames, one array of right-justified values per channel; false stops
        the decoding. */
    virtual bool frames (const int* const* channels, int numFrames) = 0;
};

/** Decodes numBytes of input from its current position (all that is left when negative),
    handing the samples to sink when one is given. Fails with the reason ("the FLAC data is
    damaged at frame 4096: ...", "the FLAC data holds 2000 of the 331192000 frames its header
    states", "the samples do not match the MD5 signature in the FLAC header"), or "the samples
    were refused" when the sink stopped it. */
juce::Result check (juce::InputStream& input, StreamInfo& info, juce::int64 numBytes = -1, Sink* sink = nullptr);
} // namespace FlacStreamCheck
} // namespace zorv
