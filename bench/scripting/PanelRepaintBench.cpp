// The latency from a script panel's repaint asked for on the audio thread to the start of its
// paint routine on the "Javascript Thread", beside a regular task queued with addJob from the
// message thread (which wakes the thread). The audio thread may not wake the scripting thread (a
// wake-up takes a lock), so its request waits for the thread's next pass; each sample therefore
// starts at a random point of the pass rhythm. Wall time, from the request to the start; the
// "RATIO" line gives median and p99 of both and audio/addJob.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace PanelRepaintBench
{
using namespace ovra;
using Clock = std::chrono::steady_clock;

constexpr int numSamples = 48;
constexpr int maxWaitMs = 5000;

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    return v[(size_t) juce::jlimit (0, (int) v.size() - 1, (int) (p * (double) (v.size() - 1)))];
}

/** Spins (yielding) until the condition holds; false after maxWaitMs. */
bool spinUntil (const std::function<bool()>& condition)
{
    const auto end = Clock::now() + std::chrono::milliseconds (maxWaitMs);

    while (! condition())
    {
        if (Clock::now() > end)
            return false;

        std::this_thread::yield();
    }

    return true;
}

void BM_AudioThreadRepaintLatency (benchmark::State& state)
{
    test::AudioTestController mc;
    auto* p = new JavascriptMidiProcessor (&mc, "Script");
    p->setOwnerSynth (mc.synth);
    mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    p->snippetAt (JavascriptMidiProcessor::onInit)
        ->replaceText ("const var P = Content.addPanel(\"P\", 0, 0);\n"
                       "P.setPaintRoutine(function(g) { g.fillAll(0xFF000000); });\n");

    bool compiled = false;
    p->requestCompile ([&compiled] (const JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); });

    auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (p->getContent()->getComponentWithName ("P"));

    if (! compiled || panel == nullptr)
        bench::failLoudly ("scripting_bench", "the panel script did not compile");

    // From here on audio runs: message-thread work is queued for the scripting thread.
    mc.prepareToPlay (44100.0, 512);
    test::HostAudioThread at (mc);
    at.block (512);

    auto& pool = mc.getJavascriptThreadPool();
    std::vector<double> audioMs, jobMs;
    juce::Random random (7);

    for (auto _ : state)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // A random point of the scripting thread's pass rhythm (its passes are 500 ms apart).
            juce::Thread::sleep (random.nextInt (500));

            const int before = panel->getNumPaintRoutineCalls();
            Clock::time_point requested;
            at.call ([&]
                     {
                         requested = Clock::now();
                         panel->repaint();
                     });

            if (! spinUntil ([&] { return panel->getNumPaintRoutineCalls() > before; }))
                bench::failLoudly ("scripting_bench", "an audio-thread repaint never painted");

            audioMs.push_back (std::chrono::duration<double, std::milli> (Clock::now() - requested).count());

            auto started = std::make_shared<std::atomic<Clock::rep>> (0);
            const auto queued = Clock::now();
            pool.addJob (JavascriptThreadPool::Task::RegularCallback, p,
                         [started] (SuspendableProcessor*)
                         {
                             started->store (Clock::now().time_since_epoch().count());
                             return juce::Result::ok();
                         });

            if (! spinUntil ([&] { return started->load() != 0; }))
                bench::failLoudly ("scripting_bench", "a queued task never ran");

            jobMs.push_back (std::chrono::duration<double, std::milli> (Clock::time_point (Clock::duration (started->load())) - queued).count());
        }

        state.SetIterationTime (bench::median (audioMs) * 1.0e-3);
    }

    const double am = bench::median (audioMs), jm = bench::median (jobMs);
    const double a99 = percentile (audioMs, 0.99), j99 = percentile (jobMs, 0.99);
    state.counters["audio_repaint_median_ms"] = am;
    state.counters["addJob_median_ms"] = jm;
    bench::printPeerConfiguration ("addJob", "a regular task queued from the message thread while audio runs",
                                   "it is the queue the paint task itself goes through, woken at once");
    std::printf ("RATIO panel repaint latency (%d samples) | audio-thread repaint to paint start: median %8.3f ms p99 %8.3f ms | "
                 "addJob to task start: median %8.3f ms p99 %8.3f ms | audio/addJob median %8.1f p99 %8.1f\n",
                 numSamples, am, a99, jm, j99, am / jm, a99 / j99);
}
} // namespace PanelRepaintBench

BENCHMARK (PanelRepaintBench::BM_AudioThreadRepaintLatency)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
