// Stepping through user presets in a folder of 1,000 presets of 15 KB beside one of 60 MB: after
// the first listing, one step (list the folder, find the next preset, load it) beside loading
// that same preset file directly, which any step must do. The RATIO line gives the step's median
// over the direct load's, and the step's median in milliseconds; a step of 5 ms or more fails
// the run.

#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/ScopedBenchHome.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace presetSteppingBench
{
using namespace ovra;

namespace
{
constexpr int numPresets = 1000;
constexpr int presetBytes = 15 * 1024;
constexpr juce::int64 largeBytes = 60 * 1024 * 1024;
constexpr int stepsPerRound = 20;
constexpr double stepLimitSeconds = 0.005;

/** A preset document of about `bytes` bytes: controls of an interface, and notes that fill up. */
juce::String presetDocument (int index, juce::int64 bytes)
{
    juce::ValueTree preset ("Preset");
    preset.setProperty ("Version", "3.0.0", nullptr);
    preset.setProperty ("Tags", "Pad;Warm;", nullptr);

    juce::ValueTree content ("Content");
    content.setProperty ("Processor", "Interface", nullptr);

    for (int i = 0; i < 64; ++i)
    {
        juce::ValueTree control ("Control");
        control.setProperty ("type", "ScriptSlider", nullptr);
        control.setProperty ("id", "Knob" + juce::String (i), nullptr);
        control.setProperty ("value", (double) ((index + i) % 100) * 0.01, nullptr);
        content.appendChild (control, nullptr);
    }

    preset.appendChild (content, nullptr);
    const auto without = UserPresetFiles::createDocument (preset);
    preset.setProperty ("Notes", juce::String::repeatedString ("x", (int) juce::jmax ((juce::int64) 0, bytes - without.length() - 16)), nullptr);
    return UserPresetFiles::createDocument (preset);
}

void StepAgainstDirectLoad (benchmark::State& state)
{
    bench::ScopedBenchHome home;
    test::AudioTestController mc;
    auto& handler = mc.getUserPresetHandler();
    const auto folder = MainController::UserPresetHandler::getUserPresetRoot().getChildFile ("Bank").getChildFile ("Category");

    if (! folder.createDirectory())
        bench::failLoudly ("frontend_bench", "cannot create " + folder.getFullPathName());

    for (int i = 0; i < numPresets; ++i)
        if (! folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 4) + ".kvx").replaceWithText (presetDocument (i, presetBytes)))
            bench::failLoudly ("frontend_bench", "cannot write the presets");

    if (! folder.getChildFile ("Zz Large.kvx").replaceWithText (presetDocument (0, largeBytes)))
        bench::failLoudly ("frontend_bench", "cannot write the large preset");

    // The first listing reads every file once (the large one too).
    const double firstListing = bench::timed ([&] { handler.incPreset (true, false); });
    const auto first = handler.getCurrentlyLoadedFile();

    if (! first.getFileName().startsWith ("Preset 0000"))
        bench::failLoudly ("frontend_bench", "the first step loaded " + first.getFullPathName());

    bench::Medians m;
    int position = 0;

    for (auto _ : state)
        m = bench::alternate (
            [&] {
                return bench::timed ([&] { handler.incPreset (true, false); ++position; }, stepsPerRound);
            },
            [&] {
                const auto next = folder.getChildFile ("Preset " + juce::String ((position + 1) % numPresets).paddedLeft ('0', 4) + ".kvx");
                return bench::timed ([&] { handler.loadUserPresetFromFile (next); }, stepsPerRound);
            });

    const auto expected = "Preset " + juce::String (position % numPresets).paddedLeft ('0', 4) + ".kvx";
    if (handler.getCurrentlyLoadedFile().getFileName() != expected)
        bench::failLoudly ("frontend_bench", "stepping reached " + handler.getCurrentlyLoadedFile().getFileName() + ", not " + expected);

    state.counters["first_listing_ms"] = firstListing * 1.0e3;
    state.counters["step_ms"] = m.ours * 1.0e3;
    state.counters["load_ms"] = m.peer * 1.0e3;
    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("direct load", "the same preset file loaded directly", "any step must at least load it");
    std::printf ("RATIO preset step vs loading the same file: %d presets of %d KB and one of %d MB | first listing %8.2f ms | step %6.3f ms | load %6.3f ms | ratio %5.3f\n",
                 numPresets, presetBytes / 1024, (int) (largeBytes >> 20), firstListing * 1.0e3, m.ours * 1.0e3,
                 m.peer * 1.0e3, m.ours / m.peer);
    std::fflush (stdout);

    if (m.ours >= stepLimitSeconds)
        bench::failLoudly ("frontend_bench", "a preset step takes " + juce::String (m.ours * 1.0e3, 2) + " ms, not under 5 ms");
}

const bool presetSteppingRegistered = []
{
    benchmark::RegisterBenchmark ("UserPresets/StepAgainstDirectLoad", StepAgainstDirectLoad)->Iterations (1)->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
} // namespace presetSteppingBench
