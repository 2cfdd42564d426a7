// A synth group with unison 8 over two sine children against 16 plain sine generators: both
// trees hold 8 notes with 16 sine voices each (128 voices), render 512-sample blocks at 44.1 kHz
// through a root container, and alternate round after round in the same run. The RATIO line gives
// the group's time over the plain sines': what the group's voice (detune, pan, mixing, the
// children's modulation per voice) costs on top of the oscillators.

#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace synthGroupBench
{

using namespace ovra;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numNotes = 8;
// Serves both trees: it is the number of plain generators, and it must equal the unison amount
// times the number of children in the group (8 x 2). If one changes alone, the voice count checks
// fail.
constexpr int voicesPerNote = 16;
// One timed measurement covers 64 x 512 = 32768 samples, about 0.74 s of audio.
constexpr int blocksPerMeasurement = 64;

struct Tree
{
    // Leaves the tree with its notes held and its voice count checked, so that renderBlocks times
    // steady sound and no setup.
    explicit Tree (bool grouped)
    {
        if (grouped)
        {
            auto& group = rig.add<ModulatorSynthGroup> ("group", 64);

            for (int i = 0; i < 2; ++i)
            {
                auto* s = new SineSynth (&rig.mc, "sine " + juce::String (i), 256);
                s->addProcessorsWhenEmpty();
                group.getHandler()->add (s, nullptr);
            }

            group.setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, 8.0f, juce::dontSendNotification);
            group.setAttribute (ModulatorSynthGroup::UnisonoDetune, 0.2f, juce::dontSendNotification);
            sounding = [&group] { return group.getNumActiveVoices(); };
        }
        else
        {
            juce::Array<SineSynth*> sines;

            for (int i = 0; i < voicesPerNote; ++i)
                sines.add (&rig.add<SineSynth> ("sine " + juce::String (i), 64));

            // The array is captured by copy because the local one ends with this branch. Each
            // generator plays every note once, so the sum is 16 x 8 = 128, the same total the
            // group has to report.
            sounding = [sines] {
                int n = 0;
                for (auto* s : sines)
                    n += s->getNumActiveVoices();
                return n;
            };
        }

        rig.root->prepareToPlay (sampleRate, blockSize);

        // Eight different notes, 48 to 69 in steps of three, so no note is struck twice.
        for (int i = 0; i < numNotes; ++i)
            rig.noteOn (48 + 3 * i, 0, 100);

        // 4096 samples, about 93 ms, pass before voices are counted or anything is timed.
        rig.render (blockSize * 8);

        if (sounding() != numNotes * voicesPerNote)
            bench::failLoudly ("vq_modules_bench", juce::String (grouped ? "the group" : "the plain sines") + " sound "
                                                       + juce::String (sounding()) + " voices, not "
                                                       + juce::String (numNotes * voicesPerNote));
    }

    void renderBlocks (int n)
    {
        for (int b = 0; b < n; ++b)
        {
            // Every block starts from silence, so no output builds up from block to block; both
            // trees pay for the clearing alike.
            out.clear();
            rig.root->renderNextBlockWithModulators (out, noEvents);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
    }

    test::SynthRenderRig rig { sampleRate, blockSize };
    // Refers to synths made through rig; being declared after it, this is destroyed first.
    std::function<int()> sounding;
    juce::AudioSampleBuffer out { 2, blockSize };
    OvraEventBuffer noEvents;
};

void GroupAgainstPlainSines (benchmark::State& state)
{
    Tree group (true), plain (false);
    bench::Medians m;

    // The body runs once, as the registration fixes one iteration; the repeated rounds happen
    // inside alternate, and m keeps only the last result.
    for (auto _ : state)
        m = bench::alternate ([&] { return bench::timed ([&] { group.renderBlocks (blocksPerMeasurement); }); },
                              [&] { return bench::timed ([&] { plain.renderBlocks (blocksPerMeasurement); }); });

    // Voices that ended during the rounds would make their tree cheaper and distort the ratio, so
    // the count is checked again before any result is reported.
    if (group.sounding() != numNotes * voicesPerNote || plain.sounding() != numNotes * voicesPerNote)
        bench::failLoudly ("vq_modules_bench", "a tree lost voices while it was measured");

    // Times are for a whole measurement of 64 blocks, not for one block. With 12 ms against 10 ms
    // the ratio is 1.2: the group costs 20 percent more.
    state.counters["group_ms"] = m.ours * 1.0e3;
    state.counters["plain_ms"] = m.peer * 1.0e3;
    state.counters["ratio"] = m.ours / m.peer;

    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("plain sine generators", "16 sine generators holding the same notes",
                                         "they make the same voices with no group in between");
    std::printf ("RATIO synth group, unison 8 over 2 sines vs 16 plain sine generators | %d notes, %d voices each | %d blocks of %d samples | group %8.2f ms | plain %8.2f ms | ratio %5.3f\n",
                 numNotes, voicesPerNote, blocksPerMeasurement, blockSize, m.ours * 1.0e3, m.peer * 1.0e3, m.ours / m.peer);
    std::fflush (stdout);
}

// Initialising this constant is what registers the benchmark, ahead of the library's run.
const bool synthGroupRegistered = [] {
    benchmark::RegisterBenchmark ("SynthGroup/Unison8AgainstPlainSines", GroupAgainstPlainSines)->Iterations (1)->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace

} // namespace synthGroupBench
