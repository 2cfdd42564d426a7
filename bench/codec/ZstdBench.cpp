// The zstd wrapper against direct libzstd calls at the same level (19) and with the same
// dictionary, on the same inputs: compress (ZSTD_compress_usingCDict / ZSTD_compressCCtx) and
// expand (ZSTD_decompress_usingDDict / ZSTD_decompressDCtx), block to block, every output kept
// between rounds on both sides. The two take turns within each round, in slices of about 2 ms
// (a pass of compressions takes up to a second here, and the machine's speed changes by a fifth
// or more from one second to the next: whole passes in turns gave 1.099 and 1.163 for the same
// library calls); each prints the median of its rounds (CPU time of this thread, per pass), and
// the ratio is the median of the rounds' own ratios wrapper / direct. Also: the cost of constructing a
// compressor.
//
// The inputs are fresh data of each kind, written by codec/dictionaries/make_inputs.py with a seed
// the dictionaries were not trained on (needs python3), one item per file as the engine stores them.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)
//
// Inputs that cannot be made, or a failing call on either side, are an error: exit status 1.

#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace zstdBench
{

namespace
{
const char* const kindNames[] = { "preset", "javascript", "userpreset", "samplemap" };
constexpr double allowedRatio = 1.05;

juce::File sourceDir() { return juce::File (OVRA_BENCH_SOURCE_DIR); }

using ovra::bench::rounds;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("ZstdBench", why);
}

using Items = std::vector<juce::MemoryBlock>;

const std::map<juce::String, Items>& inputs()
{
    static const std::map<juce::String, Items> items = []
    {
        std::map<juce::String, Items> in;
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovra-zstd-bench-inputs");
        juce::ChildProcess python;
        const juce::StringArray command { "python3", sourceDir().getChildFile ("codec/dictionaries/make_inputs.py").getFullPathName(),
                                          "--out", folder.getFullPathName(), "--seed", "benchmark", "--binary" };

        // JUCE answers 0 for a process it has not reaped yet: the code is read after the end.
        if (! python.start (command)
            || (python.readAllProcessOutput(), ! python.waitForProcessToFinish (300000) || python.getExitCode() != 0))
            failLoudly ("could not run " + command.joinIntoString (" "));

        for (auto* kind : kindNames)
        {
            auto files = folder.getChildFile (kind).findChildFiles (juce::File::findFiles, false);
            files.sort();

            for (const auto& f : files)
            {
                juce::MemoryBlock block;
                f.loadFileAsData (block);
                in[kind].push_back (std::move (block));
            }

            if (in[kind].empty())
                failLoudly (juce::String ("no inputs of kind ") + kind);
        }

        return in;
    }();

    return items;
}

size_t totalSize (const Items& blocks)
{
    size_t total = 0;
    for (const auto& b : blocks)
        total += b.getSize();
    return total;
}

/** libzstd called directly, with the dictionary prepared the way the wrapper prepares it. */
struct Direct
{
    explicit Direct (const juce::MemoryBlock& dictionary)
    {
        if (! dictionary.isEmpty())
        {
            cdict = ZSTD_createCDict (dictionary.getData(), dictionary.getSize(), zstd::compressionLevel);
            ddict = ZSTD_createDDict (dictionary.getData(), dictionary.getSize());
        }
    }

    ~Direct()
    {
        ZSTD_freeCDict (cdict);
        ZSTD_freeDDict (ddict);
        ZSTD_freeCCtx (cctx);
        ZSTD_freeDCtx (dctx);
    }

    size_t compress (void* dst, size_t capacity, const juce::MemoryBlock& src) const
    {
        return cdict != nullptr ? ZSTD_compress_usingCDict (cctx, dst, capacity, src.getData(), src.getSize(), cdict)
                                : ZSTD_compressCCtx (cctx, dst, capacity, src.getData(), src.getSize(), zstd::compressionLevel);
    }

    size_t expand (void* dst, size_t capacity, const juce::MemoryBlock& frame) const
    {
        return ddict != nullptr ? ZSTD_decompress_usingDDict (dctx, dst, capacity, frame.getData(), frame.getSize(), ddict)
                                : ZSTD_decompressDCtx (dctx, dst, capacity, frame.getData(), frame.getSize());
    }

    ZSTD_CDict* cdict = nullptr;
    ZSTD_DDict* ddict = nullptr;
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_DCtx* dctx = ZSTD_createDCtx();
};

/** One side's work on the items [begin, end). */
using Work = std::function<void (size_t begin, size_t end)>;

void alternate (benchmark::State& state, const juce::String& name, size_t numItems, size_t rawBytes, const Work& wrapper,
                const Work& direct)
{
    using ovra::bench::timed;

    // Once each first (the outputs get their sizes). Then the two sides take turns in slices of
    // about 2 ms, so that both run through the same changes of the machine's speed: a pass of
    // compressions (up to a second at this level) is cut into slices of its items; a short pass
    // (expanding a few hundred small items takes about a millisecond) repeats, and twenty slices
    // of repeated passes make a round (ten left the rounds' ratios 2% apart).
    wrapper (0, numItems);
    const double pass = timed ([&] { direct (0, numItems); });
    const bool cut = pass > 0.002;
    const int slices = cut ? (int) juce::jmin ((double) numItems, std::round (pass / 0.002)) : 20;
    const int repetitions = cut ? 1 : juce::jlimit (1, 100000, (int) std::round (0.002 / juce::jmax (pass, 1.0e-9)));
    const auto range = [&] (int slice) {
        return cut ? std::make_pair (numItems * (size_t) slice / (size_t) slices, numItems * (size_t) (slice + 1) / (size_t) slices)
                   : std::make_pair ((size_t) 0, numItems);
    };
    ovra::bench::Medians m;

    for (auto _ : state)
        m = ovra::bench::alternateInSlices (
            slices,
            [&] (int slice) { const auto r = range (slice); return timed ([&] { wrapper (r.first, r.second); }, repetitions); },
            [&] (int slice) { const auto r = range (slice); return timed ([&] { direct (r.first, r.second); }, repetitions); });

    // A round's figure is the time of one pass.
    const double perPass = cut ? 1.0 : 1.0 / slices;
    const double w = m.ours * perPass, d = m.peer * perPass, ratio = m.ratio;
    state.counters["wrapper_ms"] = w * 1.0e3;
    state.counters["direct_ms"] = d * 1.0e3;
    state.counters["ratio"] = ratio;
    state.counters["raw_bytes"] = (double) rawBytes;
    state.counters["slices"] = (double) slices;
    ovra::bench::comparisons ("zstd").push_back ({ name, w, d, ratio });
}

template <class Provider>
juce::String label (const char* operation, const char* kind)
{
    return juce::String (operation) + " " + kind + (zstd::ZCompressor<Provider>::hasDictionary ? " / dictionary" : " / none");
}

template <class Provider>
void compareCompress (benchmark::State& state, const char* kind)
{
    const auto& items = inputs().at (kind);
    zstd::ZCompressor<Provider> compressor;
    Direct direct (Provider().createDictionaryData());

    std::vector<juce::MemoryBlock> frames (items.size());
    std::vector<juce::MemoryBlock> directFrames;
    for (const auto& item : items)
        directFrames.emplace_back (ZSTD_compressBound (item.getSize()));

    auto wrapper = [&] (size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (compressor.compress (items[i], frames[i]).failed())
                failLoudly (juce::String ("the wrapper failed to compress ") + kind);
    };
    auto directCalls = [&] (size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (ZSTD_isError (direct.compress (directFrames[i].getData(), directFrames[i].getSize(), items[i])))
                failLoudly (juce::String ("libzstd failed to compress ") + kind);
    };

    alternate (state, label<Provider> ("compress", kind), items.size(), totalSize (items), wrapper, directCalls);
    state.counters["compression_ratio"] = (double) totalSize (items) / (double) juce::jmax ((size_t) 1, totalSize (frames));
}

template <class Provider>
void compareExpand (benchmark::State& state, const char* kind)
{
    const auto& items = inputs().at (kind);
    zstd::ZCompressor<Provider> compressor;
    Direct direct (Provider().createDictionaryData());

    std::vector<juce::MemoryBlock> frames (items.size()), contents (items.size()), directContents;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (compressor.compress (items[i], frames[i]).failed())
            failLoudly (juce::String ("the wrapper failed to compress ") + kind);
        directContents.emplace_back (items[i].getSize());
    }

    auto wrapper = [&] (size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (compressor.expand (frames[i], contents[i]).failed())
                failLoudly (juce::String ("the wrapper failed to expand ") + kind);
    };
    auto directCalls = [&] (size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (ZSTD_isError (direct.expand (directContents[i].getData(), directContents[i].getSize(), frames[i])))
                failLoudly (juce::String ("libzstd failed to expand ") + kind);
    };

    alternate (state, label<Provider> ("expand", kind), frames.size(), totalSize (items), wrapper, directCalls);

    for (size_t i = 0; i < items.size(); ++i)
        if (contents[i] != items[i])
            failLoudly (juce::String ("the wrapper expanded ") + kind + " wrongly");
}

void ZstdSummary (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    std::printf ("\n");
    ovra::bench::printPeerConfiguration (
        "libzstd", "level " + juce::String (zstd::compressionLevel) + ", the same dictionary digested once (ZSTD_createCDict / "
                   "ZSTD_createDDict), one compression and one decompression context reused for every item",
        "the job is the wrapper's own cost: any other level or dictionary would measure the level, and a context and digested "
        "dictionary made once are libzstd's fastest way through many small items");
    std::printf ("Medians of %d alternating rounds, CPU time of this thread; ratio = the median of the rounds' own wrapper / "
                 "direct libzstd (allowed: at most %.2f)\n", rounds(), allowedRatio);

    int above = 0;
    for (const auto& c : ovra::bench::comparisons ("zstd"))
    {
        const bool ok = c.getRatio() <= allowedRatio;
        above += ok ? 0 : 1;
        std::printf ("RATIO zstd wrapper vs direct libzstd | %-32s | wrapper %9.3f ms | direct %9.3f ms | ratio %5.3f %s\n",
                     c.name.toRawUTF8(), c.ours * 1.0e3, c.peer * 1.0e3, c.getRatio(), ok ? "ok" : "ABOVE LIMIT");
    }
    std::fflush (stdout);

    if (above > 0)
        ovra::bench::missGoal ("ZstdBench", juce::String (above) + " comparisons are above the allowed ratio of " + juce::String (allowedRatio, 2));
}

template <class Provider>
void construct (benchmark::State& state)
{
    for (auto _ : state)
    {
        zstd::ZCompressor<Provider> compressor;
        benchmark::DoNotOptimize (&compressor);
    }
}

template <class Provider>
void registerKind (const char* kind)
{
    using None = zstd::NoDictionaryProvider<void>;
    const juce::String k (kind);
    benchmark::RegisterBenchmark (("Zstd/" + k + "/compress/dictionary").toRawUTF8(), compareCompress<Provider>, kind)->Iterations (1)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (("Zstd/" + k + "/compress/none").toRawUTF8(), compareCompress<None>, kind)->Iterations (1)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (("Zstd/" + k + "/expand/dictionary").toRawUTF8(), compareExpand<Provider>, kind)->Iterations (1)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (("Zstd/" + k + "/expand/none").toRawUTF8(), compareExpand<None>, kind)->Iterations (1)->Unit (benchmark::kMillisecond);
}

const bool registered = []
{
    registerKind<ovra::PresetDictionaryProvider> (kindNames[0]);
    registerKind<ovra::JavascriptDictionaryProvider> (kindNames[1]);
    registerKind<ovra::UserPresetDictionaryProvider> (kindNames[2]);
    registerKind<ovra::SampleMapDictionaryProvider> (kindNames[3]);

    benchmark::RegisterBenchmark ("Zstd/construct/none", construct<zstd::NoDictionaryProvider<void>>)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("Zstd/construct/preset", construct<ovra::PresetDictionaryProvider>)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("Zstd/construct/javascript", construct<ovra::JavascriptDictionaryProvider>)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("Zstd/construct/userpreset", construct<ovra::UserPresetDictionaryProvider>)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("Zstd/construct/samplemap", construct<ovra::SampleMapDictionaryProvider>)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("Zstd/summary", ZstdSummary)->Iterations (1);
    return true;
}();
} // namespace
} // namespace zstdBench
