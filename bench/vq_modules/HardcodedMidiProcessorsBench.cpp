// Nanoseconds per event of each built-in MIDI processor in a sound generator's MIDI chain, beside
// the Transposer as the plain C++ baseline, in 512-sample blocks of dense notes and controllers:
// per block 16 note-ons, 16 note-offs, 16 controllers, 4 pitch bends and 2 timer events for the
// first timer slot (which the arpeggiator runs on). Each round renders 32 blocks through the
// chain on the host audio thread, timing the chain alone; the two sides alternate round after
// round. The "RATIO" lines give the median of the rounds per event and built-in/Transposer.
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/factory/FactoryTypeTables.h"
#include "vq_core/factory/MidiProcessorFactoryType.h"
#include "vq_modules/midi_processors/Transposer.h"
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace HardcodedMidiProcessorsBench
{
using namespace ovra;

constexpr int blockSize = 512;
constexpr int blocksPerRound = 32;
constexpr int numRounds = 60;

/** The block's events, different in every block of a round. */
OvraEventBuffer makeBlock (int block)
{
    OvraEventBuffer b;

    for (int i = 0; i < 16; ++i)
    {
        const int t = i * 32;
        const int note = 36 + (block * 5 + i * 7) % 48;
        OvraEvent on (OvraEvent::Type::NoteOn, (juce::uint8) note, (juce::uint8) (40 + i * 5), 1);
        on.setTimestamp (t);
        b.addEvent (on);

        OvraEvent controller (OvraEvent::Type::Controller, (juce::uint8) (1 + i % 12), (juce::uint8) ((block + i) % 128), 1);
        controller.setTimestamp (t + 8);
        b.addEvent (controller);

        OvraEvent off (OvraEvent::Type::NoteOff, (juce::uint8) (36 + (block * 5 + (i + 8) * 7) % 48), 64, 1);
        off.setTimestamp (t + 16);
        b.addEvent (off);

        if (i % 4 == 0)
        {
            OvraEvent bend (OvraEvent::Type::PitchBend, 0, (juce::uint8) (32 + i), 1);
            bend.setTimestamp (t + 24);
            b.addEvent (bend);
        }
    }

    for (int t : { 128, 384 })
    {
        auto timer = OvraEvent::createTimerEvent (0, t);
        timer.setTimestamp (t);
        b.addEvent (timer);
    }

    b.sortTimestamps();
    return b;
}

struct Side
{
    /** typeIndex: the MIDI processor factory's index; -1 for the Transposer. */
    explicit Side (int typeIndex)
    {
        if (typeIndex < 0)
        {
            auto* t = new Transposer (&mc, "Transposer");
            t->setOwnerSynth (mc.synth);
            t->setAttribute (0, 12.0f, juce::dontSendNotification);
            processor = t;
        }
        else
        {
            MidiProcessorFactoryType factory (mc.synth);
            processor = dynamic_cast<MidiProcessor*> (factory.createProcessor (typeIndex, "Built-in"));

            if (dynamic_cast<HardcodedScriptProcessor*> (processor) == nullptr)
                bench::failLoudly ("vq_modules_bench", "the factory made no built-in processor at index " + juce::String (typeIndex));
        }

        mc.synth->getMidiProcessorChain()->getHandler()->add (processor, nullptr);
        mc.prepareToPlay (44100.0, blockSize);

        for (int i = 0; i < blocksPerRound; ++i)
        {
            blocks.push_back (makeBlock (i));
            numEvents += blocks.back().getNumUsed();
        }

        at.block (blockSize);
    }

    /** One round; the nanoseconds per event. */
    double round()
    {
        double ns = 0.0;
        auto* chain = mc.synth->getMidiProcessorChain();

        at.call ([&]
                 {
                     for (auto& b : blocks)
                     {
                         buffer = b;
                         const auto t0 = std::chrono::steady_clock::now();
                         chain->renderEventBuffer (buffer, blockSize);
                         const auto t1 = std::chrono::steady_clock::now();
                         ns += std::chrono::duration<double, std::nano> (t1 - t0).count();
                     }
                 });

        return ns / (double) numEvents;
    }

    test::AudioTestController mc;
    test::HostAudioThread at { mc };
    MidiProcessor* processor = nullptr;
    std::vector<OvraEventBuffer> blocks;
    OvraEventBuffer buffer;
    int numEvents = 0;
};

void compare (benchmark::State& state, int typeIndex)
{
    Side ours (typeIndex);
    Side peer (-1);
    std::vector<double> ourTimes, peerTimes;

    for (auto _ : state)
    {
        for (int r = 0; r < numRounds; ++r)
        {
            if (r % 2 == 0)
            {
                ourTimes.push_back (ours.round());
                peerTimes.push_back (peer.round());
            }
            else
            {
                peerTimes.push_back (peer.round());
                ourTimes.push_back (ours.round());
            }
        }

        state.SetIterationTime (bench::median (ourTimes) * 1.0e-9);
    }

    const double om = bench::median (ourTimes), pm = bench::median (peerTimes);
    const auto name = ours.processor->getType().toString();
    state.counters["ns_per_event"] = om;
    state.counters["transposer_ns_per_event"] = pm;
    static const bool said = []
    {
        ovra::bench::printPeerConfiguration ("Transposer", "the built-in transposer in the same MIDI chain on the same events",
                                             "it is the plainest C++ processor: the chain's own cost per event");
        return true;
    }();
    juce::ignoreUnused (said);
    std::printf ("RATIO %-20s | per event through the chain: %7.1f ns | Transposer %7.1f ns | built-in/Transposer %6.2f\n",
                 name.toRawUTF8(), om, pm, om / pm);
}

void BM_BuiltInMidiProcessor (benchmark::State& state) { compare (state, (int) state.range (0)); }
} // namespace HardcodedMidiProcessorsBench

BENCHMARK (HardcodedMidiProcessorsBench::BM_BuiltInMidiProcessor)
    ->DenseRange (ovra::FactoryTypeTables::firstHardcodedScriptIndex, ovra::FactoryTypeTables::firstHardcodedScriptIndex + 7)
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
