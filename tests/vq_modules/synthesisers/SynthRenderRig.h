#pragma once

// Renders sound generators the way the engine does: inside a root container, block by block, with
// note events at sample offsets. Used by the synthesiser tests and benchmarks.

#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <memory>
#include <vector>

namespace ovra::test
{

class SynthRenderRig
{
public:
    explicit SynthRenderRig (double sampleRate = 44100.0, int blockSize = 512) : rate (sampleRate), block (blockSize)
    {
        auto chain = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        root = chain.get();
        mc.root = std::move (chain);
        root->prepareToPlay (rate, block);
    }

    /** Adds a sound generator of type T (with its default gain envelope) to the root. */
    template <class T>
    T& add (const juce::String& id = "synth", int numVoices = 16)
    {
        auto* s = new T (&mc, id, numVoices);
        s->addProcessorsWhenEmpty();
        root->getHandler()->add (s, nullptr);
        root->prepareToPlay (rate, block);
        return *s;
    }

    void noteOn (int note, int offset = 0, int velocity = 127, int channel = 1)
    {
        OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) note, (juce::uint8) velocity, (juce::uint8) channel);
        e.setEventId ((juce::uint16) ++lastEventId);
        e.setTimestamp (offset);
        noteIds[note & 127] = lastEventId;
        pending.addEvent (e);
    }

    void noteOff (int note, int offset = 0, int channel = 1, int releaseVelocity = 0)
    {
        OvraEvent e (OvraEvent::Type::NoteOff, (juce::uint8) note, (juce::uint8) releaseVelocity, (juce::uint8) channel);
        e.setEventId ((juce::uint16) noteIds[note & 127]);
        e.setTimestamp (offset);
        pending.addEvent (e);
    }

    /** Any other event (controllers, pitch bends, aftertouch) for the next render. */
    void addEvent (OvraEvent e, int offset = 0)
    {
        e.setTimestamp (offset);
        pending.addEvent (e);
    }

    /** Renders numSamples samples (pending events go into the first block); returns both channels. */
    std::vector<std::vector<float>> render (int numSamples)
    {
        std::vector<std::vector<float>> out (2);
        juce::AudioSampleBuffer buffer (2, block);

        for (int done = 0; done < numSamples; done += block)
        {
            buffer.clear();
            root->renderNextBlockWithModulators (buffer, pending);
            pending.clear();

            const auto n = juce::jmin (block, numSamples - done);

            for (int c = 0; c < 2; ++c)
                out[(size_t) c].insert (out[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
        }

        return out;
    }

    /** The left channel of a render. */
    std::vector<float> renderLeft (int numSamples) { return render (numSamples)[0]; }

    TestMainController mc;
    ModulatorSynthChain* root = nullptr;
    const double rate;
    const int block;

private:
    OvraEventBuffer pending;
    int lastEventId = 0;
    int noteIds[128] {};
};

/** Root-mean-square of a signal. */
inline double rms (const std::vector<float>& x)
{
    double sum = 0.0;

    for (auto v : x)
        sum += (double) v * v;

    return x.empty() ? 0.0 : std::sqrt (sum / (double) x.size());
}

} // namespace ovra::test
