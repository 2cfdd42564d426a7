// Nanoseconds per event of the script MIDI processor's onNoteOn on the audio thread, beside a C++
// MIDI processor doing the same work, with 512-sample blocks: a transpose by 12 (peer: the
// Transposer), and five Message calls with one Synth.addNoteOn (peer: a C++ processor making the
// same calls on its own Message and Synth objects). Each round times 64 note-ons one by one on the
// host audio thread, then renders a block so the pending buffer empties; the sides alternate
// round after round. The "RATIO" lines give median and p99 per event and script/C++. The run
// fails when a script does not compile or a callback fails.
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_modules/midi_processors/Transposer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace ScriptMidiCallbackBench
{
using namespace ovra;

constexpr int eventsPerRound = 64;
constexpr int numRounds = 200;

/** A C++ MIDI processor with the script's five Message calls and one addNoteOn. */
struct FiveCallsProcessor : public ScriptBaseMidiProcessor
{
    FiveCallsProcessor (MainController* mc, ModulatorSynth* owner) : ScriptBaseMidiProcessor (mc, "cpp")
    {
        setOwnerSynth (owner);
        message = new ScriptingApi::Message (this);
        synth = new ScriptingApi::Synth (this, owner);
    }

    juce::Identifier getType() const override { return "FiveCalls"; }
    juce::String getDescription() const override { return "bench"; }

    void processEvent (OvraEvent& e) override
    {
        ScopedCurrentEvent sce (*this, &e);
        message->bindEvent (e);
        const int n = message->getNoteNumber();
        const int v = message->getVelocity();
        message->setTransposeAmount (12);
        message->setGain (-3);
        message->delayEvent (8);
        synth->addNoteOn (1, n + 7, v, 0);
        message->finishCallback();
    }

    ScriptingApi::Message::Ptr message;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synth;
};

struct Side
{
    Side (const juce::String& onNoteOn, bool fiveCalls)
    {
        mc.prepareToPlay (44100.0, 512);

        if (onNoteOn.isNotEmpty())
        {
            auto* p = new JavascriptMidiProcessor (&mc, "Script");
            p->setOwnerSynth (mc.synth);
            mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
            p->snippetAt (JavascriptMidiProcessor::onNoteOn)->replaceText (onNoteOn);
            bool ok = false;
            p->requestCompile ([&ok] (const JavascriptProcessor::CompileOutcome& o) { ok = o.result.wasOk(); });

            if (! ok)
                bench::failLoudly ("scripting_bench", "the script did not compile");

            processor = p;
            script = p;
        }
        else if (fiveCalls)
        {
            processor = new FiveCallsProcessor (&mc, mc.synth);
            mc.synth->getMidiProcessorChain()->getHandler()->add (processor, nullptr);
        }
        else
        {
            auto* t = new Transposer (&mc, "cpp");
            t->setOwnerSynth (mc.synth);
            t->setAttribute (0, 12.0f, juce::dontSendNotification);
            mc.synth->getMidiProcessorChain()->getHandler()->add (t, nullptr);
            processor = t;
        }

        at.block (512);
    }

    /** One round: the time of each event in nanoseconds appended to times. */
    void round (std::vector<double>& times)
    {
        at.call ([&]
                 {
                     for (int i = 0; i < eventsPerRound; ++i)
                     {
                         OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) (48 + (i & 15)), 100, 1);
                         const auto t0 = std::chrono::steady_clock::now();
                         processor->processEvent (e);
                         const auto t1 = std::chrono::steady_clock::now();
                         times.push_back (std::chrono::duration<double, std::nano> (t1 - t0).count());
                     }
                 });
        at.block (512);
    }

    test::AudioTestController mc;
    test::HostAudioThread at { mc };
    MidiProcessor* processor = nullptr;
    JavascriptMidiProcessor* script = nullptr;
};

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    return v[(size_t) juce::jlimit (0, (int) v.size() - 1, (int) (p * (double) (v.size() - 1)))];
}

void compare (benchmark::State& state, const char* name, const juce::String& onNoteOn, bool fiveCalls)
{
    Side ours (onNoteOn, fiveCalls);
    Side peer ({}, fiveCalls);
    std::vector<double> ourTimes, peerTimes;

    for (auto _ : state)
    {
        for (int r = 0; r < numRounds; ++r)
        {
            if (r % 2 == 0)
            {
                ours.round (ourTimes);
                peer.round (peerTimes);
            }
            else
            {
                peer.round (peerTimes);
                ours.round (ourTimes);
            }
        }

        state.SetIterationTime (bench::median (ourTimes) * 1.0e-9);
    }

    if (ours.script->getLastCompileResult().failed())
        bench::failLoudly ("scripting_bench", "the callback failed: " + ours.script->getLastCompileResult().getErrorMessage());

    const double om = bench::median (ourTimes), pm = bench::median (peerTimes);
    const double o99 = percentile (ourTimes, 0.99), p99 = percentile (peerTimes, 0.99);
    state.counters["script_median_ns"] = om;
    state.counters["cpp_median_ns"] = pm;
    ovra::bench::printPeerConfiguration ("C++ processor", "a compiled MIDI processor making the same calls on the same events",
                                         "compiled code on the same engine calls is the fastest the job can be done");
    std::printf ("RATIO %s | per event: script median %8.0f ns p99 %8.0f ns | C++ median %8.0f ns p99 %8.0f ns | "
                 "script/C++ median %6.1f p99 %6.1f\n",
                 name, om, o99, pm, p99, om / pm, o99 / p99);
}

void BM_TransposeBy12 (benchmark::State& state)
{
    compare (state, "onNoteOn transpose by 12", "function onNoteOn()\n{\n\tMessage.setTransposeAmount(12);\n}\n", false);
}

void BM_FiveMessageCallsAndAddNoteOn (benchmark::State& state)
{
    compare (state, "onNoteOn five Message calls + addNoteOn",
             "function onNoteOn()\n{\n\tlocal n = Message.getNoteNumber();\n\tlocal v = Message.getVelocity();\n"
             "\tMessage.setTransposeAmount(12);\n\tMessage.setGain(-3);\n\tMessage.delayEvent(8);\n"
             "\tSynth.addNoteOn(1, n + 7, v, 0);\n}\n",
             true);
}
} // namespace ScriptMidiCallbackBench

BENCHMARK (ScriptMidiCallbackBench::BM_TransposeBy12)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (ScriptMidiCallbackBench::BM_FiveMessageCallsAndAddNoteOn)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
