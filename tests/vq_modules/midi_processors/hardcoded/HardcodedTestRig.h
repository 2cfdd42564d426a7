#pragma once

// A root with a sine synthesiser whose MIDI chain holds one built-in processor made by the MIDI
// processor factory, a host audio thread, and the events the synthesiser rendered, in absolute
// sample time.

#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "scripting/components/ScriptingContent.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/factory/FactoryTypeTables.h"
#include "vq_core/factory/MidiProcessorFactoryType.h"
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptProcessor.h"

#include <gtest/gtest.h>

namespace ovra::test::builtin
{
struct RenderedEvent
{
    juce::int64 time = 0;
    OvraEvent event;
};

struct HardcodedRig
{
    static constexpr int blockSize = 512;
    static constexpr double sampleRate = 44100.0;

    /** maxBlock: the largest block the host announces; `blockLength` may be set up to it. */
    explicit HardcodedRig (int typeIndex, int maxBlock = blockSize) : blockLength (maxBlock)
    {
        // The chain's own factory makes it, as the interface or a restored tree does.
        auto* chain = mc.synth->getMidiProcessorChain();
        processor = dynamic_cast<HardcodedScriptProcessor*> (chain->getFactoryType()->createProcessor (typeIndex, "Built-in"));

        if (processor != nullptr)
            chain->getHandler()->add (processor, nullptr);

        mc.prepareToPlay (sampleRate, maxBlock);
    }

    /** The component of that name. */
    ScriptingApi::Content::ScriptComponent* component (const juce::String& name) const
    {
        return processor->getContent()->getComponentWithName (juce::Identifier (name));
    }

    /** Sets a control the way the host or the interface does (the control callback runs). */
    void set (const juce::String& name, float value)
    {
        processor->setAttribute (processor->getContent()->getComponentIndex (juce::Identifier (name)), value, juce::dontSendNotification);
    }

    /** One block; the MIDI's sample positions count from this block's start. */
    void block (juce::MidiBuffer midi = {})
    {
        at.call ([&] { renderBlock (midi); });
    }

    /** Renders blocks until the absolute time is reached, with the messages at absolute times.
        The whole run is one job of the audio thread: handing every block over to it and waiting
        would cost a thread switch per block, which a loaded machine makes as long as a time slice
        (the ten-minute runs at one sample per block are millions of blocks). The blocks are the
        same, and nothing happens on this thread between them. */
    void renderUntil (juce::int64 endTime, std::vector<std::pair<juce::int64, juce::MidiMessage>> messages = {})
    {
        at.call ([&]
        {
            juce::MidiBuffer midi;

            while (now < endTime)
            {
                midi.clear();

                for (auto& m : messages)
                    if (m.first >= now && m.first < now + blockLength)
                        midi.addEvent (m.second, (int) (m.first - now));

                renderBlock (midi);
            }
        });
    }

    /** The rendered events that match. */
    template <typename Predicate>
    std::vector<RenderedEvent> events (Predicate&& p) const
    {
        std::vector<RenderedEvent> list;

        for (auto& r : rendered)
            if (p (r.event))
                list.push_back (r);

        return list;
    }

    std::vector<RenderedEvent> noteOns() const
    {
        return events ([] (const OvraEvent& e) { return e.isNoteOn(); });
    }

    /** Audio thread: one block, its events kept in absolute time. */
    void renderBlock (juce::MidiBuffer& midi)
    {
        output.setSize (2, blockLength, false, false, true);
        mc.processBlockCommon (output, midi);

        for (auto& e : mc.synth->getEventBuffer())
            if (! e.isIgnored())
                rendered.push_back ({ now + e.getTimestamp(), e });

        now += blockLength;
    }

    int blockLength = blockSize;
    AudioTestController mc;
    juce::AudioSampleBuffer output;
    HardcodedScriptProcessor* processor = nullptr;
    HostAudioThread at { mc };
    juce::int64 now = 0;
    std::vector<RenderedEvent> rendered;
};

inline juce::MidiMessage on (int note, int velocity = 100, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
inline juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64); }
inline juce::MidiMessage cc (int number, int value, int channel = 1) { return juce::MidiMessage::controllerEvent (channel, number, value); }
} // namespace ovra::test::builtin
