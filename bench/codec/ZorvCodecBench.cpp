// The lossless codec on real 16-bit instrument recordings (the sample data of a General MIDI
// SoundFont), against libFLAC's stream decoder in this process on the same samples.
//
// Every read path of the codec is timed beside libFLAC decoding the same audio from memory into
// the same kind of buffer: floats, JUCE's 32-bit integers or 16-bit samples. libFLAC is encoded
// here at every level (0 to 8 at their own block sizes, and level 8 at 1152 and 4608 samples); its
// configuration for the comparison is the one that decodes fastest among those whose stream is at
// most as large as ours (at least our compression ratio: equal or better output), or the one
// with the best ratio when none reaches ours. The two alternate, round after round, and each prints the median of its rounds and
// the ratio. Times are CPU time of this thread, so that other work on the machine does not count.
//
//   OVRA_BENCH_SF2=<file.sf2>   SoundFont to take the samples from (default: Debian's FluidR3_GM.sf2)
//   OVRA_BENCH_ROUNDS=<n>       rounds per path (default 7)
//
// A missing SoundFont or a failing peer is an error: the program exits with status 1.
#include "codec/zorv/BitCompressorKernels.h"
#include "codec/zorv/BitCompressors.h"
#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"
#include "codec/zorv/ZorvSubSectionReader.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "tools/samplefixtures/SoundFontSamples.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <functional>

namespace zorvCodecBench
{

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int numSlices = 24;
// At 262144 samples a slice is exactly four reads of readLength. The mono corpus therefore takes
// 96 full reads and the stereo one, with 3145728 samples per channel, takes 48. Changing either
// length may bring a shorter last read, which the read loops handle with jmin.
constexpr int sliceLength = 1 << 18; // 24 slices of 262144 samples: about 2.4 minutes of audio
constexpr int readLength = 65536;    // samples per read call, and the length of every target
// Checked in ZorvSummary against the medians of each read path; a single comparison below it does
// not stop the run.
constexpr double requiredSpeedup = 4.0;

using ovra::bench::rounds;

// Since this never returns, callers go on after a failed check without a fallback value or any
// cleanup of their own.
[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("ZorvCodecBench", why);
}

// An empty variable counts as unset. JUCE expects an absolute path here.
juce::File soundFontFile()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("OVRA_BENCH_SF2", {});
    return env.isNotEmpty() ? juce::File (env) : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

/** Every 16-bit sample point of a SoundFont's "smpl" chunk (empty when it has none). */
std::vector<int16_t> readSoundFontSamples (const juce::File& file)
{
    // A file that does not open gives the same empty result as one without samples; the size check
    // in Corpus turns both into an error.
    ovra::fixtures::SoundFontSamples soundFont;
    return soundFont.open (file) ? soundFont.readAllPoints() : std::vector<int16_t>();
}

//==============================================================================
/** libFLAC in this process: encodes once at a level (and a block size, 0 for the level's own),
    then decodes the whole stream from memory, handing every frame to a sink. */
class FlacPeer
{
public:
    using Sink = std::function<void (const FLAC__int32* const* channels, int numChannels, int numSamples)>;

    // Encodes all the audio up front, so decode() can be repeated on the same bytes. There must be
    // at least one channel, and all of them must be as long as the first, whose size sets the
    // length for the whole stream.
    FlacPeer (const std::vector<std::vector<int16_t>>& channels, int level, int blockSize)
    {
        auto* encoder = FLAC__stream_encoder_new();
        if (encoder == nullptr)
            failLoudly ("libFLAC: no encoder");

        const int numChannels = (int) channels.size();
        const int length = (int) channels[0].size();
        // libFLAC accepts settings only before the encoder is initialised, so all of them come
        // ahead of the init call below.
        FLAC__stream_encoder_set_channels (encoder, (unsigned) numChannels);
        FLAC__stream_encoder_set_bits_per_sample (encoder, 16);
        FLAC__stream_encoder_set_sample_rate (encoder, (unsigned) sampleRate);
        FLAC__stream_encoder_set_compression_level (encoder, (unsigned) level);
        if (blockSize > 0)
            FLAC__stream_encoder_set_blocksize (encoder, (unsigned) blockSize);
        // The length is counted per channel, not over all channels. With no seek callback libFLAC
        // cannot go back and correct the stream header at the end, so the number given here is the
        // one that stays in it.
        FLAC__stream_encoder_set_total_samples_estimate (encoder, (FLAC__uint64) length);

        // The null arguments are the seek, tell and metadata callbacks: the output is only ever
        // appended to. Passing this lets the static writeEncoded find the object's stream.
        if (FLAC__stream_encoder_init_stream (encoder, writeEncoded, nullptr, nullptr, nullptr, this)
            != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            failLoudly ("libFLAC: the encoder does not start");

        // The encoder collects blocks of its own size, so feeding 4096 samples at a time does not
        // fix the block size of the stream. In stereo, sample 5 of channel 1 lands at index 5 * 2
        // + 1 = 11.
        std::vector<FLAC__int32> interleaved (4096 * (size_t) numChannels);
        for (int pos = 0; pos < length; pos += 4096)
        {
            const int n = juce::jmin (4096, length - pos);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < numChannels; ++c)
                    interleaved[(size_t) (i * numChannels + c)] = channels[(size_t) c][(size_t) (pos + i)];
            // The count is samples per channel, so a full stereo chunk passes n = 4096 for 8192
            // values.
            if (! FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), (unsigned) n))
                failLoudly ("libFLAC: encoding failed");
        }

        // Finishing writes out the samples still held for the last block through writeEncoded.
        // Before this the stream is incomplete and its size means nothing.
        if (! FLAC__stream_encoder_finish (encoder))
            failLoudly ("libFLAC: finishing the stream failed");
        FLAC__stream_encoder_delete (encoder);

        // One decoder serves every later decode() call and lives as long as the object, so
        // creating it is not part of the timed work.
        decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr)
            failLoudly ("libFLAC: no decoder");
    }

    ~FlacPeer() { FLAC__stream_decoder_delete (decoder); }

    // Counts all the bytes the encoder wrote, stream header included; choosePeer() compares this
    // with the size of the codec's stream.
    size_t getStreamSize() const noexcept { return stream.getSize(); }

    /** Decodes the whole stream; false when libFLAC reports an error. */
    bool decode (const Sink& frameSink)
    {
        // Only the address is kept, so the sink has to live until this call returns. Position and
        // error flag are reset as well, otherwise a second decode would start at the end of the
        // stream or inherit an old failure.
        sink = &frameSink;
        readPosition = 0;
        failed = false;

        // Of the optional callbacks only the error callback is given; without seek and length the
        // decoder simply reads forward from the first byte.
        if (FLAC__stream_decoder_init_stream (decoder, readStream, nullptr, nullptr, nullptr, nullptr, writeDecoded,
                                              nullptr, onError, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;

        // libFLAC can report a damaged frame through onError and still carry on to the end of the
        // stream, so this result alone does not prove a good decode; the failed flag is needed
        // too.
        const bool ok = FLAC__stream_decoder_process_until_end_of_stream (decoder) != 0;
        // Returns the decoder to its uninitialised state, which the init call of the next decode()
        // requires.
        FLAC__stream_decoder_finish (decoder);
        return ok && ! failed;
    }

private:
    static FLAC__StreamEncoderWriteStatus writeEncoded (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                        unsigned, unsigned, void* client)
    {
        static_cast<FlacPeer*> (client)->stream.append (buffer, bytes);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    // Hands out the stream in pieces of the size libFLAC asks for. With 10000 bytes stored and
    // requests of 8192, the calls deliver 8192, then 1808, then 0, and only the empty one signals
    // the end.
    static FLAC__StreamDecoderReadStatus readStream (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        auto& self = *static_cast<FlacPeer*> (client);
        const size_t n = juce::jmin (*bytes, self.stream.getSize() - self.readPosition);
        std::memcpy (buffer, self.stream.begin() + self.readPosition, n);
        self.readPosition += n;
        *bytes = n;
        return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    // Runs inside the decode call once per frame, so the cost of the sink counts in the measured
    // time. The block size is samples per channel, and the buffers belong to libFLAC, so the sink
    // must copy what it wants to keep.
    static FLAC__StreamDecoderWriteStatus writeDecoded (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                        const FLAC__int32* const buffer[], void* client)
    {
        (*static_cast<FlacPeer*> (client)->sink) (buffer, (int) frame->header.channels, (int) frame->header.blocksize);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
    {
        // Only notes the error, as the callback has no way to stop the decoder; decode() reports
        // it afterwards.
        static_cast<FlacPeer*> (client)->failed = true;
    }

    // Filled by the encoder during construction and only read from then on.
    juce::MemoryBlock stream;
    FLAC__StreamDecoder* decoder = nullptr;
    // Points at the caller's sink of the latest decode() and is used only while that call runs.
    const Sink* sink = nullptr;
    size_t readPosition = 0;
    bool failed = false;
};

//==============================================================================
/** The corpus in one or two channels: slices spread over the whole sample chunk, so many
    instruments are represented; the stereo form pairs the first half with the second. */
struct Corpus
{
    // The steps build on each other: the 16-bit channels give the floats, the floats give the
    // codec stream, the stream gives the monolith file, and choosePeer() needs both the channels
    // and the finished stream.
    explicit Corpus (int numChannels)
    {
        const auto file = soundFontFile();
        if (! file.existsAsFile())
            failLoudly ("SoundFont " + file.getFullPathName() + " not found (scripts/setup installs fluid-soundfont-gm; or set OVRA_BENCH_SF2)");

        const auto all = readSoundFontSamples (file);
        // This minimum also makes the stride below at least sliceLength, so slices cannot overlap
        // or run past the end.
        if (all.size() < (size_t) numSlices * sliceLength)
            failLoudly ("no usable smpl chunk in " + file.getFullPathName());

        std::vector<int16_t> pcm;
        // With 60000000 points, for example, the stride is 2500000, and the last slice covers
        // 57500000 up to 57762144.
        const size_t stride = all.size() / numSlices;
        for (int s = 0; s < numSlices; ++s)
            pcm.insert (pcm.end(), all.begin() + (long) (s * stride), all.begin() + (long) (s * stride + sliceLength));

        // For mono this is all 6291456 samples. For stereo it is 3145728, so channel 1 starts with
        // slice 12.
        const size_t perChannel = pcm.size() / (size_t) numChannels;
        for (int c = 0; c < numChannels; ++c)
            channels.emplace_back (pcm.begin() + (long) (perChannel * (size_t) c), pcm.begin() + (long) (perChannel * (size_t) (c + 1)));

        floats.setSize (numChannels, (int) perChannel);
        for (int c = 0; c < numChannels; ++c)
            for (size_t i = 0; i < perChannel; ++i)
                floats.setSample (c, (int) i, (float) channels[(size_t) c][i] / 32767.0f);

        zorv::OvraLosslessAudioFormat format;
        // The writer owns the memory stream. Resetting it after the write destroys both, which
        // completes the data and trims zorvStream to its real size; the steps below rely on that
        // size.
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (zorvStream, false),
                                                                            sampleRate, (unsigned) numChannels, 16, {}, 0));
        w->writeFromAudioSampleBuffer (floats, 0, floats.getNumSamples());
        w.reset();

        // Holds the same bytes as zorvStream, so the mapped and the stream readers decode
        // identical data. The temporary file is deleted with its object, which is why the corpus
        // keeps it for as long as readers may map it.
        monolith = std::make_unique<juce::TemporaryFile> (".pfv1");
        monolith->getFile().replaceWithData (zorvStream.getData(), zorvStream.getSize());
        choosePeer();
    }

    /** Encodes with every libFLAC configuration, times a whole decode of each and keeps the best
        for the job (see the top of the file). */
    void choosePeer();

    int numChannels() const { return (int) channels.size(); }
    // Samples per channel, not the total over the channels.
    int length() const { return floats.getNumSamples(); }
    // Both layouts give the same figure: 2 * 6291456 * 1 for mono and 2 * 3145728 * 2 for stereo
    // are each 12582912 bytes.
    double pcmBytes() const { return 2.0 * (double) length() * numChannels(); }

    // The 16-bit source that libFLAC encodes; floats below holds the same audio scaled for the
    // codec's writer.
    std::vector<std::vector<int16_t>> channels;
    juce::AudioBuffer<float> floats;
    juce::MemoryBlock zorvStream;
    std::unique_ptr<juce::TemporaryFile> monolith;
    // The configuration picked by choosePeer(), used by each libFLAC side of the read comparisons.
    std::unique_ptr<FlacPeer> flac;
    juce::String flacConfiguration;
};

// Each layout is built at its first request and then shared until the program ends. Building
// includes encoding with all libFLAC configurations, so benchmarks fetch the corpus before they
// start timing. Any count other than 1 gives the stereo corpus.
Corpus& corpus (int numChannels)
{
    if (numChannels == 1)
    {
        static Corpus mono (1);
        return mono;
    }

    static Corpus stereo (2);
    return stereo;
}

// Peers, candidates and sizes are filled in the same order, so one index means the same
// configuration in all three. The trial decodes to floats only, and its winner is then the peer
// for the integer targets as well.
void Corpus::choosePeer()
{
    struct Configuration
    {
        int level, blockSize;
    };
    const Configuration configurations[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 },
                                             { 6, 0 }, { 7, 0 }, { 8, 0 }, { 8, 1152 }, { 8, 4608 } };
    const double ourRatio = pcmBytes() / (double) zorvStream.getSize();
    std::vector<std::unique_ptr<FlacPeer>> peers;
    std::vector<ovra::bench::PeerCandidate> candidates;
    auto out = std::make_shared<juce::AudioBuffer<float>> (numChannels(), readLength);
    // Each frame overwrites the start of the same buffer: the conversion is paid for as in the
    // real comparison, but the audio is not kept. FLAC blocks hold at most 65535 samples, so they
    // fit into readLength.
    const FlacPeer::Sink sink = [out] (const FLAC__int32* const* in, int channels, int n) {
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::convertFixedToFloat (out->getWritePointer (ch), in[ch], 1.0f / 32768.0f, juce::jmin (n, readLength));
    };

    for (const auto& c : configurations)
    {
        peers.push_back (std::make_unique<FlacPeer> (channels, c.level, c.blockSize));
        // Both ratios share the same PCM size, so a ratio at least as high means a stream no
        // larger than ours. If ours took 6291456 bytes (ratio 2.0), a stream of 6000000 bytes
        // (2.097) would qualify and one of 7000000 (1.798) would not.
        const double ratio = pcmBytes() / (double) peers.back()->getStreamSize();
        candidates.push_back ({ "level " + juce::String (c.level) + (c.blockSize > 0 ? ", block size " + juce::String (c.blockSize) : juce::String()),
                                0.0, ratio >= ourRatio,
                                "compression ratio " + juce::String (ratio, 3) + " (ours " + juce::String (ourRatio, 3) + ")" });
    }

    std::vector<double> sizes;
    for (const auto& p : peers)
        sizes.push_back ((double) p->getStreamSize());
    const auto means = ovra::bench::smallestStandsIn (candidates, sizes, "the fastest decode among the streams at least as small as ours");

    std::printf ("\n%s corpus:\n", numChannels() == 1 ? "mono" : "stereo");
    const int best = ovra::bench::trialPeers (
        "libFLAC", candidates,
        [&] (int i) {
            return ovra::bench::timed ([&] {
                if (! peers[(size_t) i]->decode (sink))
                    failLoudly ("libFLAC fails to decode its " + candidates[(size_t) i].configuration + " stream");
            });
        },
        means, rounds());
    // Takes the winner out of the list; the other peers, with their streams and decoders, are
    // freed when this function returns.
    flac = std::move (peers[(size_t) best]);
    flacConfiguration = candidates[(size_t) best].configuration;
}

//==============================================================================
/** The three targets a read fills, each readLength samples per channel, written cyclically. */
enum class Target
{
    floats,     // float samples
    fixedPoint, // JUCE's 32-bit integers (16-bit value in the upper half)
    int16       // 16-bit samples
};

// The name becomes part of the label that compare() stores and ZorvSummary prints.
const char* targetName (Target t)
{
    return t == Target::floats ? "float" : t == Target::fixedPoint ? "int32" : "int16";
}

/** libFLAC decoding the corpus into a target of the given kind. */
std::function<bool()> flacInto (Corpus& c, Target target)
{
    // All three buffers are created whatever the target is, and the sink fills just one of them.
    // They are shared pointers because the sink and the returned function each hold a copy and
    // must mean the same memory.
    auto floats = std::make_shared<juce::AudioBuffer<float>> (c.numChannels(), readLength);
    auto ints = std::make_shared<std::vector<std::vector<int>>> ((size_t) c.numChannels(), std::vector<int> (readLength));
    auto shorts = std::make_shared<std::vector<std::vector<int16_t>>> ((size_t) c.numChannels(), std::vector<int16_t> (readLength));
    // Shared for the same reason: the returned function sets it back to 0 and the sink must see
    // that. It counts all samples since the start of the decode, not a place in the buffer.
    auto position = std::make_shared<int> (0);

    auto sink = std::make_shared<FlacPeer::Sink> ([=] (const FLAC__int32* const* in, int channels, int n) {
        // Splits a frame that crosses the end of the buffer. With blocks of 4608 samples, 14
        // frames reach position 64512; the next one writes 1024 samples there, wraps, and writes
        // the other 3584 from index 0.
        for (int done = 0; done < n;)
        {
            const int at = *position % readLength;
            const int k = juce::jmin (n - done, readLength - at);

            for (int ch = 0; ch < channels; ++ch)
            {
                const FLAC__int32* src = in[ch] + done;

                // In the fixed-point branch the value is shifted as unsigned, because shifting a
                // negative signed integer left was undefined before C++20. A sample of -2 becomes
                // 0xFFFE0000, which is -131072 or -2 * 65536.
                if (target == Target::floats)
                    juce::FloatVectorOperations::convertFixedToFloat (floats->getWritePointer (ch, at), src, 1.0f / 32768.0f, k);
                else if (target == Target::fixedPoint)
                    for (int i = 0; i < k; ++i)
                        (*ints)[(size_t) ch][(size_t) (at + i)] = (int) ((uint32_t) src[i] << 16);
                else
                    for (int i = 0; i < k; ++i)
                        (*shorts)[(size_t) ch][(size_t) (at + i)] = (int16_t) src[i];
            }

            *position += k;
            done += k;
        }
    });

    // Captures the corpus by reference, which holds because corpora are static. The DoNotOptimize
    // calls keep the compiler from dropping writes to buffers that nobody reads.
    return [&c, sink, position, floats, ints, shorts] {
        *position = 0;
        const bool ok = c.flac->decode (*sink);
        benchmark::DoNotOptimize (floats->getReadPointer (0));
        benchmark::DoNotOptimize ((*ints)[0].data());
        benchmark::DoNotOptimize ((*shorts)[0].data());
        return ok;
    };
}

/** Reads the whole corpus through a JUCE reader interface into floats or JUCE's integers. */
std::function<bool()> readerInto (Corpus& c, juce::AudioFormatReader& reader, Target target)
{
    // The reader is captured by reference and has to outlive the returned function. Its data type
    // must already be set to match the target, since the function only passes on pointers.
    auto floats = std::make_shared<juce::AudioBuffer<float>> (c.numChannels(), readLength);
    auto ints = std::make_shared<std::vector<std::vector<int>>> ((size_t) c.numChannels(), std::vector<int> (readLength));

    return [&c, &reader, target, floats, ints] {
        bool ok = true;
        // Room for two channels and a closing null pointer, as JUCE's read interface takes them.
        // Float targets travel through the same int pointers, which is how JUCE readers deliver
        // floating-point data.
        int* dest[3] = { nullptr, nullptr, nullptr };

        for (int ch = 0; ch < c.numChannels(); ++ch)
            dest[ch] = target == Target::floats ? reinterpret_cast<int*> (floats->getWritePointer (ch)) : (*ints)[(size_t) ch].data();

        // The read stands before "&& ok" so that every chunk is still read after a failure; with
        // the operands swapped, the rest would be skipped. Each call fills the buffers from their
        // start.
        for (int pos = 0; pos < c.length(); pos += readLength)
            ok = reader.read (dest, c.numChannels(), pos, juce::jmin (readLength, c.length() - pos), false) && ok;

        benchmark::DoNotOptimize (dest[0]);
        return ok;
    };
}

/** Alternates ours and the peer for the configured rounds and reports both medians. */
void compare (benchmark::State& state, const juce::String& name, Corpus& c, const std::function<bool()>& ours,
              const std::function<bool()>& peer)
{
    // The rounds happen inside alternate(), and the benchmarks are registered with one iteration.
    // The framework's own time therefore covers all rounds of both sides; the counters carry the
    // actual results.
    ovra::bench::Medians m;

    for (auto _ : state)
    {
        // Wraps a read so that it returns its seconds. The result is checked after the timed part,
        // and a failed read ends the program instead of entering the median.
        const auto measure = [&name] (const std::function<bool()>* read, const char* what) {
            return [&name, read, what] {
                bool ok = true;
                const double seconds = ovra::bench::timed ([&] { ok = (*read)(); });
                if (! ok)
                    failLoudly (name + ": " + what + " failed");
                return seconds;
            };
        };

        m = ovra::bench::alternate (measure (&ours, "the codec's read"), measure (&peer, "libFLAC's decode"));
    }

    // Both are in seconds. Ours at 2 ms against 9 ms gives a speedup of 4.5 and about 6291 MB/s,
    // with 1 MB as 10^6 bytes.
    const double o = m.ours, p = m.peer;
    state.counters["ours_ms"] = o * 1.0e3;
    state.counters["libFLAC_ms"] = p * 1.0e3;
    state.counters["speedup"] = p / o;
    state.counters["ours_MB/s"] = c.pcmBytes() / 1.0e6 / o;
    // ZorvSummary reads the list under this same key, so the two strings must match.
    ovra::bench::comparisons ("codec").push_back ({ name, o, p });
}

// The path numbers follow the order of pathNames at the registration below: 0 and 1 stream reader,
// 2 and 3 mapped reader, 4 sub-section. A change to one needs the same change in the other.
void ReadPath (benchmark::State& state, int numChannels, int path)
{
    auto& c = corpus (numChannels);
    zorv::OvraLosslessAudioFormat format;
    const juce::String layout = numChannels == 1 ? "mono" : "stereo";

    switch (path)
    {
        case 0: case 1:
        {
            // The stream reader over the codec stream in memory.
            std::unique_ptr<zorv::OvraLosslessAudioFormatReader> reader (static_cast<zorv::OvraLosslessAudioFormatReader*> (
                format.createReaderFor (new juce::MemoryInputStream (c.zorvStream, false), true)));
            const auto target = path == 0 ? Target::floats : Target::fixedPoint;
            // Must come before the first read: readerInto() chooses float or integer memory by the
            // same target, and a mismatch would leave the wrong kind of bits in the buffers.
            reader->setTargetAudioDataType (target == Target::floats);
            compare (state, "stream reader, " + juce::String (targetName (target)) + ", " + layout, c,
                     readerInto (c, *reader, target), flacInto (c, target));
            break;
        }
        case 2: case 3:
        {
            // The memory-mapped reader over a monolith file.
            std::unique_ptr<zorv::ZorvMemoryMappedAudioFormatReader> mapped (
                static_cast<zorv::ZorvMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (c.monolith->getFile())));
            // The null test comes first so that mapping is not tried on a missing reader. JUCE's
            // mapped readers can only read ranges that are already mapped, hence the whole file
            // here.
            if (mapped == nullptr || ! mapped->mapEntireFile())
                failLoudly ("the monolith could not be mapped");
            const auto target = path == 2 ? Target::floats : Target::fixedPoint;
            mapped->setTargetAudioDataType (target == Target::floats);
            compare (state, "memory-mapped reader, " + juce::String (targetName (target)) + ", " + layout, c,
                     readerInto (c, *mapped, target), flacInto (c, target));
            break;
        }
        default:
        {
            // The streaming path: a sub-section of a mapped monolith filling a 16-bit sample buffer.
            std::unique_ptr<zorv::ZorvMemoryMappedAudioFormatReader> mapped (
                static_cast<zorv::ZorvMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (c.monolith->getFile())));
            if (mapped == nullptr || ! mapped->mapEntireFile())
                failLoudly ("the monolith could not be mapped");
            // Selects integer output, since this path ends in 16-bit samples.
            mapped->setTargetAudioDataType (false);
            // Gets a plain pointer while the unique_ptr above keeps ownership. The mapped reader
            // must therefore stay in scope until compare() has returned.
            auto section = std::make_shared<zorv::ZorvSubSectionReader> (mapped.get(), 0, c.length());
            auto buffer = std::make_shared<zorv::CodecSampleBuffer> (false, c.numChannels(), readLength);
            auto ours = [&c, section, buffer] {
                bool ok = true;
                for (int pos = 0; pos < c.length(); pos += readLength)
                    ok = section->readIntoSampleBuffer (*buffer, 0, juce::jmin (readLength, c.length() - pos), pos) && ok;
                benchmark::DoNotOptimize (buffer->getReadPointer (0));
                return ok;
            };
            compare (state, "sub-section into sample buffer, int16, " + layout, c, ours, flacInto (c, Target::int16));
            break;
        }
    }
}

// Each iteration includes creating the writer, growing a fresh memory block and closing the
// writer.
void ZorvEncode (benchmark::State& state)
{
    auto& c = corpus (1);
    for (auto _ : state)
    {
        juce::MemoryBlock out;
        zorv::OvraLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (out, false), sampleRate, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer (c.floats, 0, c.floats.getNumSamples());
        w.reset();
        benchmark::DoNotOptimize (out.getData());
    }
    // Both ratios come from the streams stored in the corpus, not from the output of this loop.
    // The libFLAC figure belongs to the chosen peer, which need not be its smallest stream.
    state.counters["ratio"] = c.pcmBytes() / (double) c.zorvStream.getSize();
    state.counters["libFLAC_ratio"] = c.pcmBytes() / (double) c.flac->getStreamSize();
}

//==============================================================================
/** Unpacking throughput of the packers with their scalar and vector forms. */
void Unpack (benchmark::State& state)
{
    // The first argument is the bit width and the second selects the scalar (0) or vector (1)
    // form. Width 14 is handled by the default case, so a new width needs its own case.
    const int width = (int) state.range (0);
    const bool vector = state.range (1) != 0;
    using Fn = void (*) (int16_t*, const uint8_t*, int32_t) noexcept;
    namespace k = zorv::BitCompressors::kernels;
    Fn fn = nullptr;
    switch (width)
    {
        case 6: fn = vector ? k::decompressSixBitVector : k::decompressSixBitScalar; break;
        case 10: fn = vector ? k::decompressTenBitVector : k::decompressTenBitScalar; break;
        case 12: fn = vector ? k::decompressTwelveBitVector : k::decompressTwelveBitScalar; break;
        default: fn = vector ? k::decompressFourteenBitVector : k::decompressFourteenBitScalar; break;
    }
    // 1024 values of 14 bits take 1792 bytes, so one buffer is ample for every width.
    std::vector<uint8_t> bytes (8192);
    // The fixed seed gives each run and both forms the same input.
    juce::Random r (1);
    for (auto& b : bytes)
        b = (uint8_t) r.nextInt (256);
    std::vector<int16_t> out (1024);
    for (auto _ : state)
    {
        fn (out.data(), bytes.data(), 1024);
        benchmark::DoNotOptimize (out.data());
    }
    // An item is one unpacked sample, 1024 per call.
    state.SetItemsProcessed (state.iterations() * 1024);
}

/** Prints every read path beside libFLAC, as ratio lines (runs last). */
void ZorvSummary (benchmark::State& state)
{
    // Google Benchmark requires the state loop to run to its end, even when there is nothing to
    // time.
    for (auto _ : state)
    {
    }

    // Builds a corpus that no earlier benchmark has asked for, for example when a filter left the
    // read paths out. The list of comparisons is then empty and no path counts as below the
    // target.
    const auto& mono = corpus (1);
    std::printf ("\nCorpus: %d slices of the SoundFont's sample data, %d samples (%.1f MB of 16-bit audio), "
                 "as mono and as stereo; compression ratio %.3f (libFLAC %s: %.3f)\n",
                 numSlices, mono.length(), mono.pcmBytes() / 1.0e6, mono.pcmBytes() / (double) mono.zorvStream.getSize(),
                 mono.flacConfiguration.toRawUTF8(), mono.pcmBytes() / (double) mono.flac->getStreamSize());
    ovra::bench::printPeerConfiguration ("libFLAC", "mono " + mono.flacConfiguration + ", stereo " + corpus (2).flacConfiguration,
                                         "each is the fastest decoder at equal or better compression than ours (see PEER CANDIDATE)");
    std::printf ("Medians of %d alternating rounds, CPU time of this thread; speedup = libFLAC time / codec time "
                 "(required: at least %.0f)\n", rounds(), requiredSpeedup);

    int below = 0;
    for (const auto& r : ovra::bench::comparisons ("codec"))
    {
        // A path passes at exactly the required value: 8.0 ms against 2.0 ms is 4.0 and ok, 7.9 ms
        // gives 3.95 and is counted as below.
        const bool ok = r.peer / r.ours >= requiredSpeedup;
        below += ok ? 0 : 1;
        std::printf ("RATIO codec read vs libFLAC in-process | %-44s | codec %8.2f ms | libFLAC %8.2f ms | speedup %5.2f %s\n",
                     r.name.toRawUTF8(), r.ours * 1.0e3, r.peer * 1.0e3, r.peer / r.ours, ok ? "ok" : "BELOW TARGET");
    }
    // Gets the printed table out before a missed goal is reported.
    std::fflush (stdout);

    if (below > 0)
        ovra::bench::missGoal ("ZorvCodecBench", juce::String (below) + " read paths are below the required speedup of " + juce::String (requiredSpeedup, 1));
}

// Registers the benchmarks while static objects are initialised, before main() starts. A function
// call is needed here because the read paths are registered in a loop.
const bool registered = []
{
    const char* const pathNames[] = { "StreamFloat", "StreamInt32", "MappedFloat", "MappedInt32", "SubSectionInt16" };

    // Gives ten benchmarks with names such as "ZorvRead/MappedFloat/stereo".
    for (int channels = 1; channels <= 2; ++channels)
        for (int path = 0; path < 5; ++path)
            benchmark::RegisterBenchmark ((juce::String ("ZorvRead/") + pathNames[path] + (channels == 1 ? "/mono" : "/stereo")).toRawUTF8(),
                                          ReadPath, channels, path)
                ->Iterations (1)->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("ZorvEncode", ZorvEncode)->Iterations (2)->Unit (benchmark::kMillisecond);
    // Combines four widths with two forms, eight runs in all.
    benchmark::RegisterBenchmark ("Unpack", Unpack)->ArgsProduct ({ { 6, 10, 12, 14 }, { 0, 1 } });
    // Has to stay behind the read paths, because it prints what their compare() calls have stored.
    benchmark::RegisterBenchmark ("ZorvSummary", ZorvSummary)->Iterations (1);
    return true;
}();
} // namespace
} // namespace zorvCodecBench
