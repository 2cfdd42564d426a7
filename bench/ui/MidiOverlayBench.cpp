// The MIDI looper's paint after its sequence changed (the notes read from the sequence, drawn
// into its picture, the recorded notes on them looked up), and the viewer's (its timer noticing
// the change, the notes read and drawn with their outlines), for sequences of 1,000 to 100,000
// notes: every doubling of the notes may cost at most 2.3 times the time ("SCALING" lines; a
// rectangle list merged on every add, as JUCE's RectangleList::add does, would cost about four
// times). No other library draws this; the reference is the same paint at half the notes, in the
// same rounds. CPU time of the benchmarking thread, the median of alternating rounds.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "bench/support/RootChainController.h"
#include "ui/floating_tiles/panels/MidiOverlays.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace midiOverlayBench
{
using namespace ovra;

constexpr double allowedGrowth = 2.3;

juce::MidiMessageSequence* makeNotes (int numNotes)
{
    auto* t = new juce::MidiMessageSequence();
    juce::Random r (253);

    for (int i = 0; i < numNotes; ++i)
    {
        const auto note = 36 + r.nextInt (48);
        t->addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), i * 12.0);
        t->addEvent (juce::MidiMessage::noteOff (1, note), i * 12.0 + 6.0 + r.nextInt (200));
    }

    t->sort();
    t->updateMatchedPairs();
    return t;
}

struct Rig
{
    explicit Rig (bool viewer)
    {
        player = new MidiPlayer (&mc, "player");
        player->setOwnerSynth (mc.root.get());
        mc.root->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        player->prepareToPlay (48000.0, 512);

        if (viewer)
            overlay = std::make_unique<SimpleMidiViewer> (player);
        else
            overlay = std::make_unique<MidiLooper> (player);

        overlay->setSize (800, 200);
    }

    /** The sequence's track replaced by one of n notes: the overlay's notes go stale. */
    void load (int numNotes)
    {
        if (player->getCurrentSequence() == nullptr)
        {
            OvraMidiSequence::Ptr s = new OvraMidiSequence();
            s->createEmptyTrack();
            player->addSequence (s, true);
        }

        player->getCurrentSequence()->swapCurrentSequence (makeNotes (numNotes));
    }

    void paint()
    {
        // The viewer notices a change inside the sequence on its timer.
        if (auto* viewer = dynamic_cast<SimpleMidiViewer*> (overlay.get()))
            viewer->timerCallback();

        juce::Image image (juce::Image::ARGB, 800, 200, true);
        juce::Graphics g (image);
        overlay->paintEntireComponent (g, false);
    }

    /** Whether the overlay has read the notes of the last load. */
    bool readTheNotes() const
    {
        if (auto* viewer = dynamic_cast<SimpleMidiViewer*> (overlay.get()))
            return ! viewer->getNoteRectangles().isEmpty();

        return dynamic_cast<MidiLooper&> (*overlay).getNumNoteRebuilds() >= bench::rounds();
    }

    bench::RootChainController mc;
    MidiPlayer* player = nullptr;
    std::unique_ptr<juce::Component> overlay;
};

void checkScaling (const char* name, bool viewer)
{
    for (const int n : { 1000, 2000, 4000, 8000, 16000, 32000, 50000 })
    {
        Rig small (viewer), large (viewer);
        const auto medians = bench::alternate ([&] { large.load (2 * n); return bench::timed ([&] { large.paint(); }); },
                                               [&] { small.load (n); return bench::timed ([&] { small.paint(); }); });
        const auto growth = medians.ours / juce::jmax (medians.peer, 1.0e-12);

        std::printf ("SCALING %s paint after a change: %.3f ms at %d notes, %.3f ms at %d, growth %.2f (allowed %.1f)\n", name,
                     medians.ours * 1.0e3, 2 * n, medians.peer * 1.0e3, n, growth, allowedGrowth);

        if (growth > allowedGrowth)
            bench::missGoal ("ui_bench", juce::String ("the ") + name + "'s paint grows " + juce::String (growth, 2) + " times from "
                                             + juce::String (n) + " to " + juce::String (2 * n) + " notes");

        if (! large.readTheNotes())
            bench::failLoudly ("ui_bench", juce::String ("the ") + name + " did not read the changed notes");
    }
}

void BM_LooperPaintIsLinearInTheNotes (benchmark::State& state)
{
    for (auto _ : state)
        checkScaling ("looper", false);
}
BENCHMARK (BM_LooperPaintIsLinearInTheNotes)->Iterations (1)->Unit (benchmark::kMillisecond);

void BM_ViewerPaintIsLinearInTheNotes (benchmark::State& state)
{
    for (auto _ : state)
        checkScaling ("viewer", true);
}
BENCHMARK (BM_ViewerPaintIsLinearInTheNotes)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace midiOverlayBench
