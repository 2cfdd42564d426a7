// What host MIDI costs the audio thread when it passes the on-screen keyboard state: a block of 64
// channel messages (notes, pitch wheels, slides, pressures) with an MPE keyboard listening, beside
// the same block with nobody listening. The keyboard drains its queue outside the timed part, as
// the message thread does.
#include "bench/support/RootChainController.h"
#include "ui/widgets/MPEKeyboard.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace mpeKeyboardBench
{
using namespace ovra;

constexpr int numMessages = 64;

juce::MidiBuffer hostBlock()
{
    juce::MidiBuffer b;

    for (int i = 0; i < numMessages / 4; ++i)
    {
        const int channel = 2 + i % 15;
        b.addEvent (juce::MidiMessage::noteOn (channel, 48 + i, (juce::uint8) 100), i * 8);
        b.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + 100 * i), i * 8 + 1);
        b.addEvent (juce::MidiMessage::controllerEvent (channel, 74, 64 + i), i * 8 + 2);
        b.addEvent (juce::MidiMessage::noteOff (channel, 48 + i), i * 8 + 3);
    }

    return b;
}

void passHostMidi (benchmark::State& s, bool withKeyboard)
{
    bench::RootChainController mc;
    std::unique_ptr<MPEKeyboard> keyboard;

    if (withKeyboard)
    {
        keyboard = std::make_unique<MPEKeyboard> (&mc);
        keyboard->setBounds (0, 0, 480, 100);
    }

    auto& state = mc.getKeyboardState();
    const auto block = hostBlock();
    juce::MidiBuffer work;
    work.ensureSize (8192);

    for (auto _ : s)
    {
        s.PauseTiming();
        work = block;

        if (keyboard != nullptr)
            keyboard->handleUpdateNowIfNeeded();

        s.ResumeTiming();
        state.processNextMidiBuffer (work, 0, 512, true);
        benchmark::DoNotOptimize (work.data.getRawDataPointer());
    }

    s.SetItemsProcessed (s.iterations() * numMessages);

    if (keyboard != nullptr && keyboard->getNumDroppedMessages() != 0)
        s.SkipWithError ("the keyboard dropped messages");
}

BENCHMARK_CAPTURE (passHostMidi, withMpeKeyboard, true);
BENCHMARK_CAPTURE (passHostMidi, withoutListener, false);
} // namespace mpeKeyboardBench
