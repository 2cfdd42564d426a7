// A code node against an independent reference: its program compiled by g++ as C++ (the text
// is valid C++ as it is) and run with the callbacks in the order the node calls them. State
// written on one path of a branch (a gate envelope, setters that store only above a threshold)
// and a ternary that keeps its state are the shapes that once stored garbage; comparing a node
// with the same text through the same compiler cannot see that.
#include <gtest/gtest.h>

#include "tests/jit/support/CppReference.h"
#include "tests/vq_modules/nodes/jit/JitTestPrograms.h"

#include <cstring>
#include <map>

namespace JitNodeCppReferenceTest
{
using namespace vennet;
using namespace vennet::jittest;

const char* const gatedProgram = "float env = 0.0f;\n"
                                 "float state = 0.25f;\n"
                                 "int mode = 3;\n"
                                 "float gain = 1.0f;\n"
                                 "void setMode(double v) { if (v > 0.5) mode = 1; }\n"
                                 "void setGain(double v) { if (v > 0.1) gain = (float) v; }\n"
                                 "float processSample(float x) {\n"
                                 "  if (x > 0.5f) env = 1.0f;\n"
                                 "  env *= 0.5f;\n"
                                 "  state = (x > 0.0f) ? state * 0.75f + x * 0.25f : state;\n"
                                 "  return env + state * gain + (float) mode * 0.125f;\n"
                                 "}\n";

// One threshold is not reached by its stored value (its variable keeps the initial value), the
// other is.
constexpr double storedMode = 0.25, storedGain = 0.75;

/** The bits of every sample, channel by channel, as the reference prints them. */
std::vector<uint32_t> bitsOf (const Signal& y)
{
    std::vector<uint32_t> bits;

    for (const auto& channel : y)
        for (auto v : channel)
        {
            uint32_t b;
            std::memcpy (&b, &v, 4);
            bits.push_back (b);
        }

    return bits;
}

/** The program compiled by g++, fed the signal from a file and rendered in blocks of every
    size, sample by sample, channel after channel within a block, as the node's sample mode
    calls it: per block size the bits of the output. */
juce::String renderWithCpp (const Signal& x, std::map<int, std::vector<uint32_t>>& results)
{
    const auto dir = juce::File::createTempFile ("jitnoderef");
    dir.createDirectory();
    const auto input = dir.getChildFile ("input.raw");
    const auto source = dir.getChildFile ("reference.cpp");
    const auto binary = dir.getChildFile ("reference");

    {
        juce::FileOutputStream out (input);

        for (const auto& channel : x)
            out.write (channel.data(), channel.size() * sizeof (float));
    }

    const int numChannels = (int) x.size(), numSamples = (int) x[0].size();
    juce::String main;
    main << "int main (int, char** argv)\n{\n"
         << "    static float x[" << numChannels << "][" << numSamples << "];\n"
         << "    FILE* f = std::fopen (argv[1], \"rb\");\n"
         << "    if (f == nullptr || std::fread (x, sizeof (x), 1, f) != 1) return 1;\n"
         << "    std::fclose (f);\n"
         << "    const int sizes[] = { 1, 7, 64, 512 };\n"
         << "    for (int bs : sizes)\n    {\n"
         << "        p::env = 0.0f; p::state = 0.25f; p::mode = 3; p::gain = 1.0f;\n"
         << "        p::setMode (" << storedMode << "); p::setGain (" << storedGain << ");\n"
         << "        static float y[" << numChannels << "][" << numSamples << "];\n"
         << "        std::memcpy (y, x, sizeof (x));\n"
         << "        for (int start = 0; start < " << numSamples << "; start += bs)\n"
         << "            for (int c = 0; c < " << numChannels << "; ++c)\n"
         << "                for (int i = start; i < start + bs && i < " << numSamples << "; ++i)\n"
         << "                    y[c][i] = p::processSample (y[c][i]);\n"
         << "        std::printf (\"block %d\\n\", bs);\n"
         << "        for (int c = 0; c < " << numChannels << "; ++c)\n"
         << "            for (int i = 0; i < " << numSamples << "; ++i) { uint32_t b; std::memcpy (&b, &y[c][i], 4); std::printf (\"%08x\\n\", (unsigned) b); }\n"
         << "    }\n    return 0;\n}\n";

    source.replaceWithText (juce::String (tumo::jit::test::cppReferencePrelude()) + "namespace p {\n" + gatedProgram + "}\n" + main);

    juce::String output;
    const auto built = tumo::jit::test::runShell ("g++ -std=c++17 -O0 -ffp-contract=off -fwrapv -w -o " + binary.getFullPathName().quoted() + " "
                                                      + source.getFullPathName().quoted(),
                                                  output);

    if (built != 0)
    {
        dir.deleteRecursively();
        return "g++ failed: " + output.substring (0, 2000);
    }

    const auto ran = tumo::jit::test::runShell (binary.getFullPathName().quoted() + " " + input.getFullPathName().quoted(), output);
    dir.deleteRecursively();

    if (ran != 0)
        return "the reference failed: " + output.substring (0, 2000);

    juce::StringArray lines;
    lines.addLines (output);
    int current = -1;

    for (const auto& l : lines)
    {
        if (l.startsWith ("block "))
            current = l.substring (6).getIntValue();
        else if (l.isNotEmpty() && current > 0)
            results[current].push_back ((uint32_t) l.getHexValue64());
    }

    return {};
}

TEST (JitNodeCppReference, GatedStateRendersAsItsCppTranslation)
{
    const auto x = testSignal (2, 700);
    std::map<int, std::vector<uint32_t>> expected;
    ASSERT_EQ (renderWithCpp (x, expected), "");

    for (const bool polyphonic : { false, true })
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (polyphonic ? "256 voices" : "mono") + ", blocks of " + juce::String (blockSize));
            ASSERT_EQ (expected[blockSize].size(), x.size() * x[0].size());

            Rig rig (polyphonic);
            auto* node = rig.add (withParameters (jitTree ("code", gatedProgram), { { "Mode", storedMode, 0.0, 1.0 }, { "Gain", storedGain, 0.0, 1.0 } }));
            ASSERT_NE (node, nullptr);
            ASSERT_EQ (node->getNumParameters(), 2);
            rig.network.prepareToPlay (sampleRate, blockSize);

            const auto got = bitsOf (rig.render (x, blockSize));
            size_t firstDifference = 0;

            while (firstDifference < got.size() && got[firstDifference] == expected[blockSize][firstDifference])
                ++firstDifference;

            EXPECT_EQ (firstDifference, got.size()) << "first different sample: channel " << firstDifference / x[0].size() << ", sample "
                                                    << firstDifference % x[0].size();
        }
    }
}

} // namespace JitNodeCppReferenceTest
