// The zstd wrapper against the zstd command-line tool at level 19 on the same inputs (ratio and
// time, with each kind's dictionary and without), and the cost of constructing a compressor.
//
// The inputs are fresh data of each kind, written by codec/dictionaries/make_inputs.py with a seed
// the dictionaries were not trained on (needs python3), one item per file as the engine stores them.
// The tool's time includes starting one process per kind; every figure is wall-clock time.

#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
const char* const kindNames[] = { "preset", "javascript", "userpreset", "samplemap" };

juce::File sourceDir() { return juce::File (OVRA_BENCH_SOURCE_DIR); }
juce::File dictionaryFile (const juce::String& kind) { return sourceDir().getChildFile ("codec/dictionaries/" + kind + ".dict"); }

struct Inputs
{
    juce::File folder;
    std::map<juce::String, juce::Array<juce::File>> files;
    std::map<juce::String, std::vector<juce::MemoryBlock>> items;
    juce::String error;
};

const Inputs& inputs()
{
    static const Inputs data = []
    {
        Inputs in;
        in.folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovra-zstd-bench-inputs");
        juce::ChildProcess python;
        const juce::StringArray command { "python3", sourceDir().getChildFile ("codec/dictionaries/make_inputs.py").getFullPathName(),
                                          "--out", in.folder.getFullPathName(), "--seed", "benchmark", "--binary" };

        if (! python.start (command) || (python.readAllProcessOutput(), python.getExitCode() != 0))
        {
            in.error = "could not run " + command.joinIntoString (" ");
            return in;
        }

        for (auto* kind : kindNames)
        {
            auto files = in.folder.getChildFile (kind).findChildFiles (juce::File::findFiles, false);
            files.sort();
            in.files[kind] = files;

            for (const auto& f : files)
            {
                juce::MemoryBlock block;
                f.loadFileAsData (block);
                in.items[kind].push_back (std::move (block));
            }
        }

        return in;
    }();

    return data;
}

size_t totalSize (const std::vector<juce::MemoryBlock>& blocks)
{
    size_t total = 0;
    for (const auto& b : blocks)
        total += b.getSize();
    return total;
}

void reportRatio (benchmark::State& state, size_t raw, size_t compressed, size_t items)
{
    state.counters["ratio"] = (double) raw / (double) juce::jmax ((size_t) 1, compressed);
    state.counters["raw_bytes"] = (double) raw;
    state.counters["compressed_bytes"] = (double) compressed;
    state.counters["items"] = (double) items;
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) raw);
}

template <class Provider>
void wrapperCompress (benchmark::State& state, const char* kind)
{
    const auto& in = inputs();
    if (in.error.isNotEmpty())
        return state.SkipWithError (in.error.toRawUTF8());

    const auto& items = in.items.at (kind);
    zstd::ZCompressor<Provider> compressor;
    size_t compressed = 0;

    for (auto _ : state)
    {
        compressed = 0;

        for (const auto& item : items)
        {
            juce::MemoryBlock frame;
            if (compressor.compress (item, frame).failed())
                return state.SkipWithError ("compression failed");
            compressed += frame.getSize();
        }
    }

    reportRatio (state, totalSize (items), compressed, items.size());
}

template <class Provider>
void wrapperExpand (benchmark::State& state, const char* kind)
{
    const auto& in = inputs();
    if (in.error.isNotEmpty())
        return state.SkipWithError (in.error.toRawUTF8());

    const auto& items = in.items.at (kind);
    zstd::ZCompressor<Provider> compressor;
    std::vector<juce::MemoryBlock> frames;

    for (const auto& item : items)
    {
        frames.emplace_back();
        compressor.compress (item, frames.back());
    }

    for (auto _ : state)
    {
        for (const auto& frame : frames)
        {
            juce::MemoryBlock content;
            if (compressor.expand (frame, content).failed())
                return state.SkipWithError ("expansion failed");
            benchmark::DoNotOptimize (content.getData());
        }
    }

    reportRatio (state, totalSize (items), totalSize (frames), items.size());
}

void commandLine (benchmark::State& state, const char* kind, bool withDictionary)
{
    const auto& in = inputs();
    if (in.error.isNotEmpty())
        return state.SkipWithError (in.error.toRawUTF8());

    const auto& files = in.files.at (kind);
    const auto out = in.folder.getChildFile (juce::String ("tool-") + kind);
    size_t compressed = 0;

    juce::StringArray command { "zstd", "-19", "-q", "-f", "--no-progress", "--output-dir-flat", out.getFullPathName() };
    if (withDictionary)
        command.addArray ({ "-D", dictionaryFile (kind).getFullPathName() });
    for (const auto& f : files)
        command.add (f.getFullPathName());

    for (auto _ : state)
    {
        out.deleteRecursively();
        out.createDirectory();
        juce::ChildProcess tool;

        if (! tool.start (command, 0) || ! tool.waitForProcessToFinish (600000) || tool.getExitCode() != 0)
            return state.SkipWithError ("the zstd tool failed");
    }

    for (const auto& f : out.findChildFiles (juce::File::findFiles, false))
        compressed += (size_t) f.getSize();

    reportRatio (state, totalSize (in.items.at (kind)), compressed, files.size());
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
    const juce::String k (kind);
    benchmark::RegisterBenchmark (("Zstd/" + k + "/wrapper_compress/dictionary").toRawUTF8(), wrapperCompress<Provider>, kind)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark (("Zstd/" + k + "/tool_compress/dictionary").toRawUTF8(), commandLine, kind, true)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark (("Zstd/" + k + "/wrapper_compress/none").toRawUTF8(), wrapperCompress<zstd::NoDictionaryProvider<void>>, kind)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark (("Zstd/" + k + "/tool_compress/none").toRawUTF8(), commandLine, kind, false)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark (("Zstd/" + k + "/wrapper_expand/dictionary").toRawUTF8(), wrapperExpand<Provider>, kind)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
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
    return true;
}();
} // namespace
