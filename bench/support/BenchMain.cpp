// Google Benchmark main with JUCE initialised on the benchmark thread; exits with 1 when a
// benchmark missed a goal against its peer (ovra::bench::missGoal), and refuses to run a program
// older than what it is built from.
#include "bench/support/PeerConfiguration.h"
#include "frontend/AllModules.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace
{
juce::String runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};

    auto text = process.readAllProcessOutput();
    return process.waitForProcessToFinish (30000) && process.getExitCode() == 0 ? text : juce::String();
}

/** The newest file this program is built from that is newer than the program, or none. The
    benchmarks are not part of the default build: a program left over from an earlier build runs
    as well as a fresh one and measures old code. The build tool knows every input: the objects
    and libraries of the program, and the sources and headers each object was compiled from. */
juce::File newerInputOf (const juce::File& program, const juce::File& buildFolder, const juce::String& ninja)
{
    const auto target = program.getRelativePathFrom (buildFolder);
    const auto inputs = juce::StringArray::fromLines (runTool ({ ninja, "-C", buildFolder.getFullPathName(), "-t", "inputs", target }));
    const auto deps = juce::StringArray::fromLines (runTool ({ ninja, "-C", buildFolder.getFullPathName(), "-t", "deps" }));

    const std::set<juce::String> objects (inputs.begin(), inputs.end());
    juce::StringArray files (inputs);
    bool inObject = false;

    for (const auto& line : deps)
    {
        if (line.isEmpty())
            continue;

        if (! line.startsWithChar (' '))
            inObject = objects.count (line.upToLastOccurrenceOf (": #deps", false, false)) > 0;
        else if (inObject)
            files.add (line.trim());
    }

    const auto built = program.getLastModificationTime();
    juce::File newest;

    for (auto name : files)
    {
        name = name.unquoted();
        const auto f = juce::File::isAbsolutePath (name) ? juce::File (name) : buildFolder.getChildFile (name);

        if (f.existsAsFile() && f.getLastModificationTime() > built
            && (newest == juce::File() || f.getLastModificationTime() > newest.getLastModificationTime()))
            newest = f;
    }

    return newest;
}

/** False (with the reason on the console) when this program is older than one of its inputs.
    OVRA_BENCH_ALLOW_STALE=1 runs it anyway, to time an earlier build on purpose. */
bool programIsCurrent()
{
    const juce::String ninja (OVRA_BENCH_NINJA);
    const juce::File buildFolder (OVRA_BENCH_BUILD_DIR);
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    // Only the build folder's own program can be checked against it (not a copy kept elsewhere).
    if (ninja.isEmpty() || program.getParentDirectory() != buildFolder.getChildFile ("bench"))
        return true;

    const auto newer = newerInputOf (program, buildFolder, ninja);

    if (newer == juce::File())
        return true;

    std::fprintf (stderr, "\nSTALE PROGRAM: %s is older than %s: build it first (scripts/bench does, or scripts/build --target %s)%s\n",
                  program.getFullPathName().toRawUTF8(), newer.getFullPathName().toRawUTF8(), program.getFileName().toRawUTF8(),
                  juce::SystemStats::getEnvironmentVariable ("OVRA_BENCH_ALLOW_STALE", {}) == "1" ? "; run anyway (OVRA_BENCH_ALLOW_STALE=1)"
                                                                                                    : "; OVRA_BENCH_ALLOW_STALE=1 runs it anyway");
    return juce::SystemStats::getEnvironmentVariable ("OVRA_BENCH_ALLOW_STALE", {}) == "1";
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    if (! programIsCurrent())
        return 1;

    ovra::registerAllModules();
    ::benchmark::Initialize (&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();

    // A goal missed against a peer fails the program once everything has printed.
    if (ovra::bench::missedGoals() > 0)
    {
        std::fprintf (stderr, "\n%d goal(s) missed: see GOAL MISSED above\n", ovra::bench::missedGoals());
        return 1;
    }
    return 0;
}
