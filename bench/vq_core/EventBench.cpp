// Events: converting one block of host MIDI into events and stamping ids.
#include "vq_core/events/EventIdHandler.h"

#include <benchmark/benchmark.h>

namespace
{
/** 256 messages: 128 note-ons, then their note-offs, as one host block. */
juce::MidiBuffer makeBlock()
{
    juce::MidiBuffer midi;
    // Channels run from 1 to 16: note 17 goes to channel 2, at sample 17.
    for (int i = 0; i < 128; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + (i % 16), i, (juce::uint8) 100), i);
    // Repeats the channel formula so each note-off matches its note-on; note 17 ends at sample
    // 145. No note stays held when the same block is sent again.
    for (int i = 0; i < 128; ++i)
        midi.addEvent (juce::MidiMessage::noteOff (1 + (i % 16), i), 128 + i);
    return midi;
}

void BM_EventBufferAddEvents256 (benchmark::State& state)
{
    const auto midi = makeBlock();
    ovra::OvraEventBuffer buffer;

    for (auto _ : state)
    {
        buffer.addEvents (midi);
        benchmark::DoNotOptimize (buffer.getNumUsed());
    }

    state.SetItemsProcessed (state.iterations() * 256);
}
BENCHMARK (BM_EventBufferAddEvents256);

void BM_HandleEventIds256 (benchmark::State& state)
{
    const auto midi = makeBlock();
    ovra::OvraEventBuffer master;
    // Bound to this buffer for good, so the events must be in master before handleEventIds runs.
    ovra::EventIdHandler handler (master);

    for (auto _ : state)
    {
        // The conversion is timed too; BM_EventBufferAddEvents256 gives its share.
        master.addEvents (midi);
        handler.handleEventIds();
        benchmark::DoNotOptimize (master.getEvent (255).getEventId());
    }

    state.SetItemsProcessed (state.iterations() * 256);
}
BENCHMARK (BM_HandleEventIds256);
} // namespace
