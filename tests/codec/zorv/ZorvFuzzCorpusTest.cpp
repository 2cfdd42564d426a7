// The codec fuzz target's corpus (tests/fuzz/corpus/ZorvStream): real streams and damaged ones.
// With OVRA_WRITE_FUZZ_CORPUS=1 the test writes the corpus; always it checks that the committed
// valid streams decode, so the corpus stays a real starting point for the fuzzer.
#include "tests/codec/zorv/ZorvTestHelpers.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <tuple>

using namespace zorv::test;

namespace
{
std::map<juce::String, juce::MemoryBlock> corpus()
{
    std::map<juce::String, juce::MemoryBlock> files;
    const auto stereo = encodeWithWriter (makeSignal (2, 3000));
    const auto mono = encodeWithWriter (makeSignal (1, 1500, 7), 48000.0, {}, { 700, 800 });

    files["valid-stereo.zorv"] = stereo;
    files["valid-mono-two-writes.zorv"] = mono;
    files["truncated-half.zorv"] = juce::MemoryBlock (stereo.getData(), stereo.getSize() / 2);
    files["header-only.zorv"] = juce::MemoryBlock (stereo.getData(), juce::jmin ((size_t) 16, stereo.getSize()));

    // Header fields claiming the impossible: a huge block count, then damaged block words.
    auto claims = stereo;
    for (size_t i = 7; i < 11 && i < claims.getSize(); ++i)
        claims[i] = (char) 0xff;
    files["claims-2e32-blocks.zorv"] = claims;

    auto damaged = stereo;
    for (size_t i = 16; i < damaged.getSize(); i += 97)
        damaged[i] = (char) (damaged[i] ^ 0x5a);
    files["damaged-blocks.zorv"] = damaged;
    return files;
}
} // namespace

TEST (ZorvFuzzCorpus, CommittedValidStreamsDecode)
{
    const auto folder = ovra::test::sourceDir().getChildFile ("tests/fuzz/corpus/ZorvStream");
    const auto files = corpus();

    if (std::getenv ("OVRA_WRITE_FUZZ_CORPUS") != nullptr)
    {
        folder.createDirectory();
        for (const auto& [name, bytes] : files)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // The stream header differs from one encoding to the next, so the committed streams are
    // checked by what they decode to: the signal they were made from.
    for (const auto& [name, samples, channels, seed] :
         { std::tuple<const char*, int, int, int> { "valid-stereo.zorv", 3000, 2, 1 }, { "valid-mono-two-writes.zorv", 1500, 1, 7 } })
    {
        juce::MemoryBlock committed;
        ASSERT_TRUE (folder.getChildFile (name).loadFileAsData (committed)) << name;
        auto reader = makeReader (committed);
        ASSERT_NE (reader, nullptr) << name;
        ASSERT_EQ ((int) reader->numChannels, channels);
        const auto signal = makeSignal (channels, samples, seed);
        const auto values = readInt16 (*reader, 0, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; i += 97)
                ASSERT_EQ (values[(size_t) c][(size_t) i], (int) std::lround (signal.getSample (c, i) * 32767.0f)) << name;
    }

    for (const auto& entry : files)
        EXPECT_TRUE (folder.getChildFile (entry.first).existsAsFile()) << entry.first;
}
