// The HTML export of a documentation costs the same per page whatever its size: every page's
// links are looked up in the table of contents, which a walk of the whole database per link made
// quadratic (1k to 16k pages: 0.43 s to 20.3 s). Each doubling of the pages may take at most 2.3
// times as long. No other program exports this documentation; the reference is the export of half
// as many pages in the same run.

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "tests/docs/export/GeneratedDocumentation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

using namespace ovra;

namespace
{
constexpr double allowedPerDoubling = 2.3;

/** The median CPU seconds of exporting every page of the documentation. */
double exportSeconds (test::docs::GeneratedHolder& holder, int rounds)
{
    const auto site = holder.docsFolder.folder.getSiblingFile (holder.docsFolder.folder.getFileName() + "-site");
    std::vector<double> times;

    for (int r = 0; r < rounds; ++r)
    {
        site.deleteRecursively();
        site.getChildFile ("template").createDirectory();
        times.push_back (bench::timed ([&] { DatabaseCrawler::createHtmlFilesInHtmlFolder (site, holder, nullptr, nullptr); }));
    }

    site.deleteRecursively();
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_ExportIsLinearInThePages (benchmark::State& state)
{
    // Every page is written through a temporary file and synced: on a disk the run would time the
    // disk's queue. The documentation and its site live in memory where the system has it.
    if (juce::File ("/dev/shm").isDirectory())
        setenv ("TMPDIR", "/dev/shm", 1);

    for (auto _ : state)
    {
        double previous = 0.0;
        int previousPages = 0;

        for (const int pages : { 1000, 2000, 4000, 8000, 16000 })
        {
            test::docs::GeneratedHolder holder (pages);

            if (holder.writeCache().failed())
            {
                bench::missGoal ("docs_bench", "the cache of " + juce::String (pages) + " pages could not be written");
                return;
            }

            const auto seconds = exportSeconds (holder, 3);
            std::printf ("EXPORT %d pages: %.3f s, %.1f us per page", pages, seconds, seconds / pages * 1.0e6);

            if (previousPages > 0)
            {
                const auto ratio = seconds / juce::jmax (previous, 1.0e-9);
                std::printf (", %.2f times %d pages (allowed %.1f)", ratio, previousPages, allowedPerDoubling);

                if (ratio > allowedPerDoubling)
                    bench::missGoal ("docs_bench", "exporting " + juce::String (pages) + " pages takes " + juce::String (ratio, 2)
                                                       + " times as long as " + juce::String (previousPages));
            }

            std::printf ("\n");
            std::fflush (stdout);
            previous = seconds;
            previousPages = pages;
        }
    }
}
BENCHMARK (BM_ExportIsLinearInThePages)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
