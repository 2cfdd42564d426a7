#pragma once

// g++ as the peer of compiled code: the same functions written as C++, compiled into a shared
// object at benchmark time and opened in this process. Its best configuration for running code is
// the fastest of the optimisation settings below whose output agrees with ours (the caller says
// what agreeing is: the very same samples, or within a tolerance).

#include "bench/support/PeerConfiguration.h"

#include <functional>
#include <memory>

namespace ovra::bench
{
/** The optimisation settings tried: the two usual levels for any x86-64, and both for this
    machine's own instruction set (as a JIT compiler targets it), with and without fused
    multiply-adds (which change results in the last bit). */
inline juce::StringArray gccOptimisations()
{
    return { "-O2", "-O3", "-O2 -march=native -ffp-contract=off", "-O3 -march=native -ffp-contract=off", "-O3 -march=native" };
}

/** Runs g++ with the flags (split at spaces) on source, writing object; false with its messages. */
inline bool runGcc (const juce::String& flags, const juce::File& source, const juce::File& object, juce::String& error)
{
    juce::StringArray command { "g++" };
    command.addTokens (flags, " ", "");
    command.addArray ({ "-shared", "-fPIC", "-o", object.getFullPathName(), source.getFullPathName() });
    juce::ChildProcess gcc;

    if (! gcc.start (command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
    {
        error = "could not start g++ (scripts/setup installs build-essential)";
        return false;
    }

    const auto output = gcc.readAllProcessOutput();
    if (! gcc.waitForProcessToFinish (120000) || gcc.getExitCode() != 0)
    {
        error = command.joinIntoString (" ") + " failed: " + output;
        return false;
    }
    return true;
}

/** A C++ function `extern "C" void process (float*, int)` compiled by g++ and opened. */
struct GccProcess
{
    GccProcess (const juce::File& folder, const juce::String& name, const juce::String& cpp, const juce::String& flags,
                const char* program)
    {
        const auto source = folder.getChildFile (name + ".cpp");
        const auto object = folder.getChildFile (name + ".so");
        source.replaceWithText (cpp);
        juce::String error;

        if (! runGcc (flags, source, object, error))
            failLoudly (program, error);
        if (! library.open (object.getFullPathName()))
            failLoudly (program, "could not load " + object.getFullPathName());

        process = reinterpret_cast<void (*) (float*, int)> (library.getFunction ("process"));
        if (process == nullptr)
            failLoudly (program, "the shared object has no process function");
    }

    juce::DynamicLibrary library;
    void (*process) (float*, int) = nullptr;
};

/** Compiles cpp with every setting of gccOptimisations, keeps those whose output agrees (checked
    once), times each a few runs and returns the fastest with its flags. Fails loudly when none
    agrees. */
inline std::unique_ptr<GccProcess> bestGccProcess (const juce::File& folder, const juce::String& name, const juce::String& cpp,
                                                   const std::function<bool (GccProcess&)>& agrees,
                                                   const std::function<double (GccProcess&)>& time, const juce::String& agreeing,
                                                   const char* program, juce::String& chosenFlags)
{
    std::vector<std::unique_ptr<GccProcess>> compiled;
    std::vector<PeerCandidate> candidates;
    const auto flagSets = gccOptimisations();

    for (int i = 0; i < flagSets.size(); ++i)
    {
        compiled.push_back (std::make_unique<GccProcess> (folder, name + "_" + juce::String (i), cpp, flagSets[i], program));
        const bool ok = agrees (*compiled.back());
        candidates.push_back ({ "g++ " + flagSets[i], 0.0, ok, ok ? "" : "output differs from ours" });
    }

    const int best = trialPeers ("g++ for " + name, candidates, [&] (int i) { return time (*compiled[(size_t) i]); },
                                 "the fastest whose output is " + agreeing);
    chosenFlags = flagSets[best];
    return std::move (compiled[(size_t) best]);
}
} // namespace ovra::bench
