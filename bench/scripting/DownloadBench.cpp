// A script download of a 64 MB file from a loopback HTTP server, against the curl command line
// fetching the same address from the same server. A download is I/O on threads of its own, so
// both sides are timed in wall-clock seconds, alternating round after round; the ratio is ours /
// curl (below 1: ours is faster). The benchmark fails when curl is missing or either side does
// not deliver the whole file.
#include "bench/support/CommandPeer.h"
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "scripting/api/ScriptDownloadObject.h"
#include "tests/scripting/api/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace DownloadBench
{
// 67,108,864 bytes. LoopbackDownload divides this by 1024 * 1024, so the rates it prints count 64
// MB.
constexpr size_t fileSize = (size_t) 64 * 1024 * 1024;

// Everything both sides share for one run: the expected bytes, the server that hands them out and
// the folder the downloads land in. The server's handler captures this, so a Setup has to stay at
// one address while the server lives.
struct Setup
{
    Setup()
    {
        auto block = std::make_shared<juce::MemoryBlock> (fileSize);
        // The fixed seed gives the same bytes in every run; nextInt (256) yields 0 to 255, so each
        // byte value can occur.
        juce::Random r (69);

        for (size_t i = 0; i < fileSize; ++i)
            static_cast<juce::uint8*> (block->getData())[i] = (juce::uint8) r.nextInt (256);

        // Set before the server exists, because the handler reads resource when a request arrives.
        resource = block;
        server = std::make_unique<ovra::test::LoopbackHttpServer> ([this] (const ovra::test::LoopbackHttpServer::Request&)
                                                                   {
                                                                       ovra::test::LoopbackHttpServer::Answer a;
                                                                       a.data = resource;
                                                                       return a;
                                                                   });
        url = server->getBaseURL() + "/big.bin";
    }

    ~Setup() { folder.deleteRecursively(); }

    // Compares size and content with the served block. The callers run it after their clock has
    // stopped, so reading the file back does not count as download time.
    void check (const juce::File& f, const char* who) const
    {
        juce::MemoryBlock m;

        if (! f.loadFileAsData (m) || m != *resource)
            ovra::bench::failLoudly ("scripting_bench", juce::String (who) + " did not deliver the whole file");
    }

    std::shared_ptr<const juce::MemoryBlock> resource;
    // Declared after resource and therefore destroyed before it, so the handler's data outlives
    // the server.
    std::unique_ptr<ovra::test::LoopbackHttpServer> server;
    juce::String url;
    // createTempFile only picks an unused name; the directory appears when LoopbackDownload
    // creates it.
    const juce::File folder = juce::File::createTempFile ("download-bench");
};

// The counter is in milliseconds, hence the factor: 250 ms come back as 0.25.
double wallSeconds (const std::function<void()>& work)
{
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    work();
    return (juce::Time::getMillisecondCounterHiRes() - t0) * 0.001;
}

double ours (const Setup& s)
{
    const auto target = s.folder.getChildFile ("ours.bin");
    // A file left by the previous round would already hold the right bytes and let a failed
    // download pass the check.
    target.deleteFile();

    ovra::ScriptingObjects::ScriptDownloadObject::Ptr d (
        new ovra::ScriptingObjects::ScriptDownloadObject (nullptr, juce::URL (s.url), target, {}));

    const double seconds = wallSeconds ([&]
                                        {
                                            d->start();

                                            // Sleeping between polls leaves the processor to the
                                            // download; the end can be noticed about a millisecond
                                            // late.
                                            while (! d->isFinished())
                                                juce::Thread::sleep (1);
                                        });

    // Being finished does not count as success here: the progress must also have reached exactly
    // 1.0.
    if (d->getProgress() != 1.0)
        ovra::bench::failLoudly ("scripting_bench", "the download failed (" + juce::String (target.getSize()) + " bytes)");

    s.check (target, "the download");
    return seconds;
}

// The measured time includes starting the curl process and waiting for its exit.
double curl (const Setup& s)
{
    const auto target = s.folder.getChildFile ("curl.bin");
    target.deleteFile();

    juce::ChildProcess process;
    juce::String output;
    bool finished = false;

    const double seconds = wallSeconds ([&]
                                        {
                                            // -s hides the progress meter while -S keeps error
                                            // messages, so the captured stderr holds just what the
                                            // failure report needs.
                                            if (! process.start (juce::StringArray { "curl", "-s", "-S", "-o", target.getFullPathName(), s.url },
                                                                 juce::ChildProcess::wantStdErr))
                                                ovra::bench::failLoudly ("scripting_bench", "could not start curl (install it with apt-get)");

                                            // Reads until curl closes its output, so a full pipe
                                            // cannot block it; the wait of at most two minutes
                                            // then only has to see the exit.
                                            output = process.readAllProcessOutput();
                                            finished = process.waitForProcessToFinish (120000);
                                        });

    // A curl still running would answer 0 as its exit code (JUCE has not reaped it).
    if (! finished || process.getExitCode() != 0)
        ovra::bench::failLoudly ("scripting_bench", "curl failed: " + output);

    s.check (target, "curl");
    return seconds;
}

void LoopbackDownload (benchmark::State& state)
{
    ovra::bench::requireCommand ("scripting_bench", "curl", "curl");
    Setup s;
    // Must come before the first round, as both sides write into this folder.
    s.folder.createDirectory();

    const auto medians = ovra::bench::alternate ([&] { return ours (s); }, [&] { return curl (s); });
    const double megabytes = (double) fileSize / (1024.0 * 1024.0);

    std::printf ("\nloopback download of %.0f MB\n", megabytes);
    ovra::bench::printPeerConfiguration ("curl", "curl -s -S -o <file> <address>: one connection, written straight to a file",
                                         "that is its plain fastest way to fetch one file; it has no setting that speeds up one "
                                         "download from a loopback server");
    // The download may take at most this much longer than curl.
    constexpr double allowedRatio = 1.3;
    // Written as a negated comparison so that NaN is caught as well as zero; a NaN ratio would
    // otherwise slip past the goal test below.
    if (! (medians.ours > 0.0) || ! (medians.peer > 0.0))
        ovra::bench::failLoudly ("scripting_bench", "no time measured for the download or for curl");
    std::printf ("RATIO loopback download vs curl | ours %8.1f ms | peer %8.1f ms | time ratio %5.2f | goal <= %.2f\n",
                 medians.ours * 1000.0, medians.peer * 1000.0, medians.ours / medians.peer, allowedRatio);
    // With curl at 200 ms, 240 ms gives 1.2 and passes, while 300 ms gives 1.5 and misses the
    // goal.
    if (medians.ours / medians.peer > allowedRatio)
        ovra::bench::missGoal ("scripting_bench", "the download takes " + juce::String (medians.ours / medians.peer, 2)
                                                      + " times curl's (goal at most " + juce::String (allowedRatio, 2) + ")");
    std::printf ("  ours %.0f MB/s; curl %.0f MB/s\n", megabytes / medians.ours, megabytes / medians.peer);

    // The rounds have already run above; this loop only satisfies the benchmark library, so the
    // result is in the counters, not in the time it reports.
    for (auto _ : state)
        benchmark::DoNotOptimize (medians.ours);

    state.counters["time_ratio"] = medians.ours / medians.peer;
    state.counters["MB_per_s"] = megabytes / medians.ours;
}

BENCHMARK (LoopbackDownload)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace DownloadBench
