#pragma once

// The C++ peer of the compiled-code benchmarks: `extern "C" void process (float*, int)` compiled
// by g++ -O2 into a shared object at benchmark time (g++ missing or failing stops the run), and
// the block loops that both sides are timed over.
#include "bench/support/PeerComparison.h"
#include "jit/types/Block.h"

#include <vector>

namespace ovra::bench::jit
{

struct GccPeer
{
    GccPeer (const juce::File& folder, const juce::String& name, const char* cpp)
    {
        const auto source = folder.getChildFile (name + ".cpp");
        const auto object = folder.getChildFile (name + ".so");
        source.replaceWithText (cpp);

        juce::ChildProcess gcc;
        const juce::StringArray command { "g++", "-O2", "-shared", "-fPIC", "-o", object.getFullPathName(), source.getFullPathName() };

        if (! gcc.start (command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
            failLoudly ("jit_bench", "could not start g++");

        const auto output = gcc.readAllProcessOutput();

        if (! gcc.waitForProcessToFinish (120000) || gcc.getExitCode() != 0)
            failLoudly ("jit_bench", "g++ failed: " + output);

        if (! library.open (object.getFullPathName()))
            failLoudly ("jit_bench", "could not load " + object.getFullPathName());

        process = reinterpret_cast<void (*) (float*, int)> (library.getFunction ("process"));

        if (process == nullptr)
            failLoudly ("jit_bench", "the shared object has no process function");
    }

    juce::DynamicLibrary library;
    void (*process) (float*, int) = nullptr;
};

/** The time of a compiled processChannel over the samples in blocks of that size. */
inline double timeCompiledBlocks (void (*processChannel) (void*, int), std::vector<float>& samples, int blockSize)
{
    return timed ([&] {
        for (size_t i = 0; i + static_cast<size_t> (blockSize) <= samples.size(); i += static_cast<size_t> (blockSize))
        {
            tumo::TypedValue record (tumo::block (samples.data() + i, blockSize));
            processChannel (&record, 0);
        }
    });
}

/** The time of the peer over the samples in blocks of that size. */
inline double timePeerBlocks (const GccPeer& peer, std::vector<float>& samples, int blockSize)
{
    return timed ([&] {
        for (size_t i = 0; i + static_cast<size_t> (blockSize) <= samples.size(); i += static_cast<size_t> (blockSize))
            peer.process (samples.data() + i, blockSize);
    });
}

} // namespace ovra::bench::jit
