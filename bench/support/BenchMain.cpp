// Google Benchmark main with JUCE initialised on the benchmark thread; exits with 1 when a
// benchmark missed a goal against its peer (ovra::bench::missGoal).
#include "bench/support/PeerConfiguration.h"
#include "frontend/AllModules.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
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
