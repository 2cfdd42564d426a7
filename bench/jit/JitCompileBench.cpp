// Compile times of the JIT compiler beside g++ -shared compiling the same code as C++ into a
// shared object in a temporary folder: a one-line expression, a 50-line program and a 500-line
// program of 50 functions, each with the optimisations off and on. Ours is the CPU time of the
// benchmarking thread, the peer's the CPU time of the g++ processes (started without a fork of
// this process, whose cost would land on our next compile). Goal: at least 50x faster.
// g++ is tried at -O0, -O1 and -O2: our compile without optimisations is compared with its
// fastest compile of any level, ours with optimisations with its fastest optimising one (-O1 or
// -O2), so that the peer never does more work than the job asks. Both run on one core in turns
// (see OneCore).
#include "bench/jit/CompileTiming.h"
#include "bench/support/GccPeer.h"
#include "bench/support/OneCore.h"
#include "bench/support/PeerComparison.h"
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace jitCompileBench
{

using namespace tumo::jit;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("jit_bench", why);
}

/** One function of about ten lines: branches, a ternary, casts, a class variable and a constant. */
juce::String makeFunction (int index)
{
    const auto n = juce::String (index);
    juce::String s;
    s << "float f" << n << "(float x, int i)\n{\n";
    s << "    float y = x * " << n << ".5f + (float)i;\n";
    s << "    if (y > 10.0f)\n        y = y - Limit;\n    else\n        y = y * 0.5f;\n";
    s << "    state += y;\n";
    s << "    return i > " << n << " ? y : (float)(i * 2) + state;\n}\n";
    return s;
}

juce::String makeProgram (int numFunctions)
{
    juce::String s ("float state = 0.0f;\nstatic const float Limit = 2.0f * 4.0f;\n");

    for (int i = 0; i < numFunctions; ++i)
        s << makeFunction (i);

    return s;
}

/** The same text as C++: the static constant and the functions need no change. */
juce::String asCpp (const juce::String& program)
{
    return "extern \"C\" {\n" + program + "}\n";
}

struct Case
{
    const char* name;
    juce::String program;
};

std::vector<Case> cases()
{
    return { { "one-line expression", "double get(double input){ return input * 2.0 + 1.0;}\n" },
             { "50-line program (5 functions)", makeProgram (5) },
             { "500-line program (50 functions)", makeProgram (50) } };
}

double compileOurs (const juce::String& program, bool optimise)
{
    juce::String error;
    const auto seconds = optimise ? ovra::bench::timeJitCompile (program, { "ConstantFolding", "BinaryOpOptimisation", "DeadCodeElimination", "Inlining" }, error)
                                  : ovra::bench::timeJitCompile (program, {}, error);

    if (error.isNotEmpty())
        failLoudly ("the program does not compile: " + error);

    return seconds;
}

/** g++ started by posix_spawn, not fork: after a fork every page the parent writes is
    write-protected until its first write faults, so our compile, timed right after the peer,
    paid for the peer's start (about 20 page faults and 0.7 ms of a 500-line compile). Its
    output goes to a file, read when it fails. */
bool runGccWithoutFork (const juce::String& level, const juce::File& source, const juce::File& object, juce::String& error)
{
    const auto log = object.getSiblingFile ("g++.log");
    const std::vector<std::string> words { "g++", level.toStdString(), "-shared", "-fPIC", "-o", object.getFullPathName().toStdString(),
                                           source.getFullPathName().toStdString() };
    std::vector<char*> argv;

    for (const auto& w : words)
        argv.push_back (const_cast<char*> (w.c_str()));

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    pid_t pid = 0;
    const auto started = posix_spawnp (&pid, "g++", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (started != 0)
    {
        error = "could not start g++ (scripts/setup installs build-essential)";
        return false;
    }

    int status = 0;

    while (waitpid (pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            error = "lost the g++ process";
            return false;
        }
    }

    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
    {
        error = "g++ " + level + " failed: " + log.loadFileAsString();
        return false;
    }

    return true;
}

double compilePeer (const juce::File& folder, const juce::String& program, const juce::String& level)
{
    const auto source = folder.getChildFile ("program.cpp");
    const auto object = folder.getChildFile ("program.so");
    source.replaceWithText (asCpp (program));

    const auto before = ovra::bench::childSeconds();
    juce::String error;
    if (! runGccWithoutFork (level, source, object, error))
        failLoudly (error);

    return ovra::bench::childSeconds() - before;
}

const char* const gccLevels[] = { "-O0", "-O1", "-O2" };

/** The benchmarking thread, and so each g++ started from it, stays on the core it runs on (see
    ovra::bench::OneCore) for the compile rows. The thread sleeps while every g++ run lasts (about
    100 ms); left free, it wakes on whichever core the scheduler picks, one that stood idle or that
    g++ left, and the compile after that took 3.0-3.4 ms here against 1.9 ms for the same compile
    run warm. On one core the two take turns, as a compile after any other work on that core would. */
void CompileBesideGcc (benchmark::State& state)
{
    const ovra::bench::OneCore oneCore;
    if (oneCore.isPinned())
        std::printf ("compile rows run on core %d, each g++ beside them\n", oneCore.getCore());
    juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();

    for (const auto& c : cases())
    {
        for (const auto optimise : { false, true })
        {
            std::vector<ovra::bench::PeerCandidate> candidates;
            for (auto* level : gccLevels)
                candidates.push_back ({ juce::String ("g++ ") + level + " -shared", 0.0, ! optimise || juce::String (level) != "-O0",
                                        optimise && juce::String (level) == "-O0" ? "does not optimise" : "" });

            std::printf ("\n");
            const int best = ovra::bench::trialPeers (
                juce::String ("g++ for ") + c.name + (optimise ? ", optimised" : ", unoptimised"), candidates,
                [&] (int i) { return compilePeer (folder, c.program, gccLevels[i]); },
                optimise ? "the fastest optimising level" : "the fastest level");
            const auto medians = ovra::bench::alternate ([&] { return compileOurs (c.program, optimise); },
                                                         [&] { return compilePeer (folder, c.program, gccLevels[best]); });
            const double speedup = medians.peer / medians.ours;

            std::printf ("RATIO compile %s, optimisations %s vs %s | ours %8.3f ms | peer %8.1f ms | %6.1fx faster (goal 50x) %s\n",
                         c.name, optimise ? "on " : "off", candidates[(size_t) best].configuration.toRawUTF8(), medians.ours * 1000.0,
                         medians.peer * 1000.0, speedup, speedup >= 50.0 ? "ok" : "BELOW GOAL");
            if (speedup < 50.0)
                ovra::bench::missGoal ("jit_bench", juce::String (c.name) + " compiles only " + juce::String (speedup, 1) + "x faster than "
                                                        + candidates[(size_t) best].configuration);
        }
    }

    folder.deleteRecursively();

    for (auto _ : state)
        benchmark::DoNotOptimize (folder);
}

BENCHMARK (CompileBesideGcc)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace jitCompileBench
