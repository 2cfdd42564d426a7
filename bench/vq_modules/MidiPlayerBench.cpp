// The MIDI player's block preparation over a sequence of 10,000 notes whose short loop range
// makes the playback wrap every few blocks (ns per block of 512 samples at 48 kHz, 120 bpm), and
// the load of a MIDI file of those notes beside libsmf reading the same bytes: a "RATIO" line with
// the medians of alternating rounds (CPU time of this thread) and ours / libsmf.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_modules/midi_processors/MidiPlayer.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <benchmark/benchmark.h>

#if OVRA_HAVE_LIBSMF
extern "C"
{
#include <smf.h>
}
#endif

namespace midiPlayerBench
{
namespace
{
using namespace ovra;

constexpr int numNotes = 10000;
constexpr int blockSize = 512;

juce::MidiMessageSequence makeNotes()
{
    juce::MidiMessageSequence t;
    juce::Random r (7);

    for (int i = 0; i < numNotes; ++i)
    {
        const auto on = i * 96.0;
        const auto note = 36 + r.nextInt (48);
        t.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), on);
        t.addEvent (juce::MidiMessage::noteOff (1, note), on + 48.0 + r.nextInt (400));
    }

    t.sort();
    t.updateMatchedPairs();
    return t;
}

juce::MemoryBlock makeFileBytes()
{
    juce::MidiFile f;
    f.setTicksPerQuarterNote (960);
    f.addTrack (makeNotes());
    juce::MemoryOutputStream out;
    f.writeTo (out, 1);
    return out.getMemoryBlock();
}

void PreprocessBuffer (benchmark::State& state)
{
    test::SynthRenderRig rig (48000.0, blockSize);
    rig.mc.setBpm (120.0);
    auto& synth = rig.add<SineSynth>();
    auto* player = new MidiPlayer (&rig.mc, "player");
    player->setOwnerSynth (&synth);
    synth.getMidiProcessorChain()->getHandler()->add (player, nullptr);
    player->prepareToPlay (48000.0, blockSize);

    OvraMidiSequence::Ptr s = new OvraMidiSequence();
    s->createEmptyTrack();
    s->swapCurrentSequence (new juce::MidiMessageSequence (makeNotes()));
    player->addSequence (s);

    // A loop of 1000 ticks in the middle: about 49 blocks, ending inside a block.
    player->setAttribute (MidiPlayer::LoopStart, 0.5f, juce::dontSendNotification);
    player->setAttribute (MidiPlayer::LoopEnd, (float) (0.5 + 1000.0 / s->getLength()), juce::dontSendNotification);
    player->play (0);

    auto* chain = synth.getMidiProcessorChain();

    for (auto _ : state)
    {
        OvraEventBuffer buffer;
        chain->renderEventBuffer (buffer, blockSize);
        benchmark::DoNotOptimize (buffer.getNumUsed());
    }

    // One iteration is one block: the reported time per iteration is the time per block.
}

void LoadMidiFile (benchmark::State& state)
{
#if ! OVRA_HAVE_LIBSMF
    bench::failLoudly ("vq_modules_bench", "libsmf (libsmf-dev) is missing: the MIDI-file load has no peer");
#else
    const auto bytes = makeFileBytes();

    auto ours = [&] {
        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile f;
        f.readFrom (in);
        OvraMidiSequence s;
        s.loadFrom (f);
        benchmark::DoNotOptimize (s.getNumTracks());
    };

    auto peer = [&] {
        auto* smf = smf_load_from_memory (bytes.getData(), (int) bytes.getSize());

        if (smf == nullptr)
            bench::failLoudly ("vq_modules_bench", "libsmf could not read the file");

        benchmark::DoNotOptimize (smf->number_of_tracks);
        smf_delete (smf);
    };

    bench::Medians m;

    for (auto _ : state)
    {
        const int repetitions = bench::repetitionsFor (ours);
        m = bench::alternate ([&] { return bench::timed (ours, repetitions); }, [&] { return bench::timed (peer, repetitions); });
    }

    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("libsmf", "smf_load_from_memory on the same bytes",
                                         "reading from memory, as ours does, is its fastest way in (no file to open)");
    std::printf ("RATIO MIDI file load (%d notes) vs libsmf | ours %8.1f us | libsmf %8.1f us | ratio %5.2f\n",
                 numNotes, m.ours * 1.0e6, m.peer * 1.0e6, m.peer > 0.0 ? m.ours / m.peer : 0.0);
#endif
}
} // namespace

BENCHMARK (PreprocessBuffer)->Name ("MidiPlayer/preprocessBuffer/10000notes")->Unit (benchmark::kNanosecond);
BENCHMARK (LoadMidiFile)->Name ("MidiPlayer/loadMidiFile/vsLibsmf")->Iterations (1);
} // namespace midiPlayerBench
